// SPDX-License-Identifier: GPL-3.0-or-later
#include "unit3.h"

#include "forms/display.h"
#include "unit2.h"

TForm3* Form3 = nullptr;

TForm3::TForm3() : FormWindow(QStringLiteral("Form3"), 323, 180, 208, 110) {
    Label1 = new forms::TextLabel(this, QRect(40, 41, 87, 16), forms::FormFont(13), Qt::red);
    Label1->setText(QStringLiteral("Ваша оценка:"));
    Label1->adjustSize();
    Label2 = new forms::TextLabel(this, QRect(152, 33, 11, 37), forms::FormFont(32, true), Qt::red);
    onClose = [this] { FormClose(); };
}

void TForm3::FormClose() {
    Form2->closeForm();
}
