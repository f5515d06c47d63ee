// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace player {

// What the quiz needs of the question window and the mark window.
class QuizScreen {
  public:
    virtual ~QuizScreen() = default;

    virtual void setQuestionText(const std::string& text) = 0;
    virtual void clearOptions() = 0;
    virtual void addOption(const std::string& text) = 0;
    // -1 when no option is chosen.
    virtual int chosenOption() const = 0;
    virtual void disableNext() = 0;
    virtual void setMark(const std::string& mark) = 0;
    // Modal in the program: returns when the mark window is closed.
    virtual void showMark() = 0;
};

} // namespace player
