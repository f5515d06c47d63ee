// SPDX-License-Identifier: GPL-3.0-or-later
#include "unit2.h"

#include "unit1.h"

TForm2* Form2 = nullptr;

TForm2::TForm2() : FormWindow(QStringLiteral("Form2"), 171, 119, 546, 388) {
    Memo1 = new forms::TextBox(this, QRect(0, 0, 537, 321), forms::TextBox::ScrollBars::None, true);
    Button1 = new forms::PushButton(this, QRect(224, 328, 75, 25), QStringLiteral("Начать тест"));
    onShow = [this] { FormShow(); };
    Button1->onClick = [this] { Button1Click(); };
}

void TForm2::FormShow() {
    Memo1->loadFromFile("text.txt");
}

void TForm2::Button1Click() {
    // Form1's show event runs, and reports its own failure, before the intro is hidden.
    Form1->show();
    hide();
}
