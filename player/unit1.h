// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "forms/formwindow.h"
#include "forms/optiongroup.h"
#include "forms/pushbutton.h"
#include "forms/textbox.h"
#include "logic/quizrun.h"
#include "logic/quizscreen.h"

// The question window; it owns the run state.
class TForm1 : public forms::FormWindow, private player::QuizScreen {
  public:
    TForm1();

    forms::OptionGroup* RadioGroup1;
    forms::TextBox* Memo1;
    forms::PushButton* Button1;
    // Never shown: holds the question file for the whole run.
    forms::TextBox* Memo2;

    player::QuizRun run;

    void FormCreate();
    void FormShow();
    void FormClose();
    void Button1Click();

  private:
    void setQuestionText(const std::string& text) override;
    void clearOptions() override;
    void addOption(const std::string& text) override;
    int chosenOption() const override;
    void disableNext() override;
    void setMark(const std::string& mark) override;
    void showMark() override;
};

extern TForm1* Form1;
