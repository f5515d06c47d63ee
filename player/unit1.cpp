// SPDX-License-Identifier: GPL-3.0-or-later
#include "unit1.h"

#include "unit2.h"
#include "unit3.h"

TForm1* Form1 = nullptr;

TForm1::TForm1() : FormWindow(QStringLiteral("Form1"), 184, 113, 547, 396) {
    // Created in tab order.
    RadioGroup1 = new forms::OptionGroup(this, QRect(16, 88, 513, 241));
    Memo1 =
        new forms::TextBox(this, QRect(16, 8, 497, 73), forms::TextBox::ScrollBars::Vertical, true);
    Button1 = new forms::PushButton(this, QRect(392, 336, 75, 25), QStringLiteral("Далее >>"));
    Memo2 = new forms::TextBox(this, QRect(333, 96, 185, 89),
                               forms::TextBox::ScrollBars::Horizontal, false);
    Memo2->hide();
    onCreate = [this] { FormCreate(); };
    onShow = [this] { FormShow(); };
    onClose = [this] { FormClose(); };
    Button1->onClick = [this] { Button1Click(); };
}

void TForm1::FormCreate() {
    run.create();
}

void TForm1::FormShow() {
    Memo2->loadFromFile("questions.txt");
    run.loadFirstQuestion(Memo2->lines(), *this);
}

void TForm1::FormClose() {
    Form2->closeForm();
}

void TForm1::Button1Click() {
    run.next(Memo2->lines(), *this);
}

void TForm1::setQuestionText(const std::string& text) {
    Memo1->setText(text);
}

void TForm1::clearOptions() {
    RadioGroup1->clearItems();
}

void TForm1::addOption(const std::string& text) {
    RadioGroup1->addItem(text);
}

int TForm1::chosenOption() const {
    return RadioGroup1->itemIndex();
}

void TForm1::disableNext() {
    Button1->setEnabled(false);
}

void TForm1::setMark(const std::string& mark) {
    Form3->Label2->setCaption(mark);
}

void TForm1::showMark() {
    Form3->showModal();
}
