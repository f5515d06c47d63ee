// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "forms/formwindow.h"
#include "forms/textlabel.h"

// The mark window, shown modally at the end of the quiz.
class TForm3 : public forms::FormWindow {
  public:
    TForm3();

    forms::TextLabel* Label1;
    forms::TextLabel* Label2;

    void FormClose();
};

extern TForm3* Form3;
