// SPDX-License-Identifier: GPL-3.0-or-later
#include "playerfixture.h"

#include "unit1.h"
#include "unit2.h"
#include "unit3.h"

#include <QRadioButton>
#include <QTest>

PlayerFixture::~PlayerFixture() = default;

void PlayerFixture::start() {
    app = std::make_unique<forms::FormApp>(&sink);
    app->setModalHook([this](forms::FormWindow& form) {
        ++modalShows;
        modal.form3Visible = &form == Form3 && Form3->isVisible();
        modal.form1Visible = Form1->isVisible();
        modal.nextEnabled = Form1->Button1->isEnabled();
        modal.mark = Form3->Label2->text();
        modal.question = Form1->Memo1->toPlainText();
    });
    app->createForm(Form2);
    app->createForm(Form1);
    app->createForm(Form3);
    app->showMainForm();
}

void PlayerFixture::startQuiz() {
    start();
    click(Form2->Button1);
}

void PlayerFixture::choose(int option) {
    click(Form1->RadioGroup1->button(option));
}

void PlayerFixture::next() {
    click(Form1->Button1);
}

void PlayerFixture::click(QAbstractButton* button) {
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
}
