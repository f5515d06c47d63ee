// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "forms/formwindow.h"
#include "forms/pushbutton.h"
#include "forms/textbox.h"

// The intro window, the program's main window.
class TForm2 : public forms::FormWindow {
  public:
    TForm2();

    forms::TextBox* Memo1;
    forms::PushButton* Button1;

    void FormShow();
    void Button1Click();
};

extern TForm2* Form2;
