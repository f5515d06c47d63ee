// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "linelist.h"
#include "quizscreen.h"

#include <cstdint>
#include <vector>

namespace player {

// The run state of the question window and its steps. Each step runs in order and may throw
// FormError; whatever ran before the throw stays done, as the default error report expects.
class QuizRun {
  public:
    QuizRun();

    // On creation of the question window.
    void create();
    // The question window is shown: `lines` is the question file just loaded.
    void loadFirstQuestion(const LineList& lines, QuizScreen& screen);
    // "Далее >>": records the choice, then shows the next item or ends the quiz.
    void next(const LineList& lines, QuizScreen& screen);

    // Table entries by question number; 0 for a number never written.
    std::int32_t answer(std::int32_t questionNo) const { return entry(Answers, questionNo); }
    std::int32_t key(std::int32_t questionNo) const { return entry(Keys, questionNo); }

    std::int32_t LinePos = 0;
    std::int32_t QuestionNo = 0;
    // Indexed by question number from 1; they grow past 100 entries when a quiz needs it.
    std::vector<std::int32_t> Answers;
    std::vector<std::int32_t> Keys;
    std::int32_t RightCount = 0;
    double Percent = 0;

  private:
    static std::int32_t entry(const std::vector<std::int32_t>& table, std::int32_t questionNo);
    static void setEntry(std::vector<std::int32_t>& table, std::int32_t questionNo,
                         std::int32_t value);
};

} // namespace player
