// SPDX-License-Identifier: GPL-3.0-or-later
#include "quizrun.h"

#include "scoring.h"
#include "wholenumber.h"

namespace player {

namespace {
constexpr std::size_t kTableSize = 101; // question numbers 1..100 without growing
}

QuizRun::QuizRun() : Answers(kTableSize, 0), Keys(kTableSize, 0) {}

void QuizRun::create() {
    QuestionNo = 0;
}

void QuizRun::loadFirstQuestion(const LineList& lines, QuizScreen& screen) {
    screen.setQuestionText(lines.line(0));
    screen.addOption(lines.line(1));
    screen.addOption(lines.line(2));
    screen.addOption(lines.line(3));
    LinePos = 0;
    ++QuestionNo;
    setEntry(Keys, QuestionNo, ReadWholeNumber(lines.line(4)));
}

void QuizRun::next(const LineList& lines, QuizScreen& screen) {
    const std::int32_t choice = screen.chosenOption() + 1;
    // Before any question was loaded there is no entry to hold the choice.
    if (QuestionNo > 0)
        setEntry(Answers, QuestionNo, choice);

    // At least two lines after the current item make a further item.
    if (lines.count() - 1 > LinePos + 5) {
        screen.setQuestionText(lines.line(LinePos + 5));
        screen.clearOptions();
        screen.addOption(lines.line(LinePos + 6));
        screen.addOption(lines.line(LinePos + 7));
        screen.addOption(lines.line(LinePos + 8));
        ++QuestionNo;
        setEntry(Keys, QuestionNo, ReadWholeNumber(lines.line(LinePos + 9)));
        LinePos += 5;
        return;
    }

    screen.disableNext();
    std::int32_t right = 0;
    for (std::int32_t i = 1; i <= QuestionNo; ++i) {
        if (answer(i) == key(i))
            ++right;
    }
    RightCount = right;
    Percent = PercentOf(RightCount, QuestionNo);
    screen.setMark(MarkFor(RoundHalfEven(Percent)));
    screen.showMark();
}

std::int32_t QuizRun::entry(const std::vector<std::int32_t>& table, std::int32_t questionNo) {
    if (questionNo < 0 || static_cast<std::size_t>(questionNo) >= table.size())
        return 0;
    return table[static_cast<std::size_t>(questionNo)];
}

void QuizRun::setEntry(std::vector<std::int32_t>& table, std::int32_t questionNo,
                       std::int32_t value) {
    const auto index = static_cast<std::size_t>(questionNo);
    if (index >= table.size())
        table.resize(index + 1, 0);
    table[index] = value;
}

} // namespace player
