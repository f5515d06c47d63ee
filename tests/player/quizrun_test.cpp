// SPDX-License-Identifier: GPL-3.0-or-later
#include "logic/formerror.h"
#include "logic/linereader.h"
#include "logic/quizrun.h"
#include "logic/quizscreen.h"
#include "printbytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using player::FormError;
using player::LineList;
using player::QuizRun;
using testing::ElementsAre;

namespace {

// Records what the quiz shows; `chosen` is the option the pupil has picked.
class FakeScreen : public player::QuizScreen {
  public:
    void setQuestionText(const std::string& text) override { question = text; }
    void clearOptions() override {
        options.clear();
        chosen = -1;
    }
    void addOption(const std::string& text) override { options.push_back(text); }
    int chosenOption() const override { return chosen; }
    void disableNext() override { nextEnabled = false; }
    void setMark(const std::string& text) override { mark = text; }
    void showMark() override { ++markShown; }

    std::string question;
    std::vector<std::string> options;
    int chosen = -1;
    bool nextEnabled = true;
    std::string mark;
    int markShown = 0;
};

std::string item(int n, const std::string& key) {
    const std::string q = std::to_string(n);
    return "Q" + q + "\r\nA" + q + "\r\nB" + q + "\r\nC" + q + "\r\n" + key + "\r\n";
}

// A quiz of `count` items whose right option is always 2.
std::string quiz(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += item(i, "2");
    return text;
}

class Quiz : public testing::Test {
  protected:
    void load(const std::string& text) {
        lines = player::SplitLines(text);
        run.create();
        run.loadFirstQuestion(lines, screen);
    }
    // Presses "Далее >>" with the option (-1 for none) chosen; true while the quiz goes on.
    bool press(int option) {
        screen.chosen = option;
        run.next(lines, screen);
        return screen.nextEnabled;
    }
    // Answers every question with `option` until the quiz ends; returns the presses made.
    int answerAll(int option, int limit = 1000) {
        int presses = 0;
        while (presses < limit && press(option))
            ++presses;
        return presses + 1;
    }

    LineList lines;
    QuizRun run;
    FakeScreen screen;
};

TEST_F(Quiz, ShowsEachItemInTurnAndEndsWithTheMark) {
    load(item(1, "1") + item(2, "3") + item(3, "2"));
    EXPECT_EQ(screen.question, "Q1");
    EXPECT_THAT(screen.options, ElementsAre("A1", "B1", "C1"));
    EXPECT_EQ(run.QuestionNo, 1);
    EXPECT_EQ(run.key(1), 1);

    EXPECT_TRUE(press(0));
    EXPECT_EQ(screen.question, "Q2");
    EXPECT_THAT(screen.options, ElementsAre("A2", "B2", "C2"));
    EXPECT_EQ(run.LinePos, 5);
    EXPECT_TRUE(press(1));
    EXPECT_EQ(run.LinePos, 10);
    EXPECT_FALSE(press(1));

    EXPECT_EQ(run.QuestionNo, 3);
    EXPECT_EQ(run.answer(1), 1);
    EXPECT_EQ(run.answer(2), 2);
    EXPECT_EQ(run.answer(3), 2);
    EXPECT_EQ(run.RightCount, 2);
    EXPECT_DOUBLE_EQ(run.Percent, 200.0 / 3);
    EXPECT_EQ(screen.mark, "3");
    EXPECT_EQ(screen.markShown, 1);
    // The last question stays on screen behind the mark.
    EXPECT_EQ(screen.question, "Q3");
}

struct LengthCase {
    const char* name;
    std::string text;
    int questions;
};

void PrintTo(const LengthCase& c, std::ostream* os) {
    *os << c.name;
}

class QuizLength : public Quiz, public testing::WithParamInterface<LengthCase> {};

// The quiz ends by counting lines: fewer than two lines after an item end it.
TEST_P(QuizLength, CountsItemsByLines) {
    load(GetParam().text);
    EXPECT_EQ(answerAll(1), GetParam().questions);
    EXPECT_EQ(run.QuestionNo, GetParam().questions);
    EXPECT_EQ(run.RightCount, GetParam().questions);
    EXPECT_EQ(screen.mark, "5");
}

INSTANTIATE_TEST_SUITE_P(Lines, QuizLength,
                         testing::Values(LengthCase{"fiveTimesN", quiz(3), 3},
                                         LengthCase{"noFinalBreak",
                                                    quiz(3).substr(0, quiz(3).size() - 2), 3},
                                         LengthCase{"oneExtraLine", quiz(3) + "\r\n", 3},
                                         LengthCase{"oneExtraText", quiz(3) + "stray", 3},
                                         LengthCase{"oneItem", quiz(1), 1},
                                         LengthCase{"overOneHundred", quiz(150), 150}),
                         [](const auto& info) { return std::string(info.param.name); });

struct KeyCase {
    const char* key;
    int option;
    const char* mark;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << "key ";
    PrintBytes(c.key, os);
    *os << ", option " << c.option;
}

class QuizKey : public Quiz, public testing::WithParamInterface<KeyCase> {};

// One question: its key decides between 100 % and 0 %.
TEST_P(QuizKey, MatchesTheChoiceAgainstTheKey) {
    load(item(1, GetParam().key));
    EXPECT_FALSE(press(GetParam().option));
    EXPECT_EQ(screen.mark, GetParam().mark) << "key " << GetParam().key;
}

INSTANTIATE_TEST_SUITE_P(Keys, QuizKey,
                         testing::Values(KeyCase{"1", 0, "5"}, KeyCase{"3", 2, "5"},
                                         KeyCase{"1", 1, "2"}, KeyCase{"1", -1, "2"},
                                         KeyCase{"0", -1, "5"}, KeyCase{"0", 0, "2"},
                                         KeyCase{"4", 2, "2"}, KeyCase{" $2", 1, "5"},
                                         KeyCase{"+3", 2, "5"}));

TEST_F(Quiz, KeepsEveryAnswerOfAQuizOverOneHundredQuestions) {
    load(quiz(130));
    for (int i = 1; i < 130; ++i)
        press(i % 3);
    press(1);
    EXPECT_EQ(run.QuestionNo, 130);
    EXPECT_EQ(run.answer(130), 2);
    EXPECT_EQ(run.key(130), 2);
    // Option 2 (index 1) on questions 1, 4, 7, ..., 127 and on 130.
    EXPECT_EQ(run.RightCount, 44);
    EXPECT_EQ(screen.mark, "2");
}

// A broken fifth line keeps the quiz on that item; presses past question 100 stay safe.
TEST_F(Quiz, StaysOnABrokenItemForAnyNumberOfPresses) {
    load(item(1, "1") + item(2, "two") + item(3, "1"));
    for (int i = 0; i < 150; ++i) {
        screen.chosen = 0;
        EXPECT_THROW(run.next(lines, screen), FormError);
    }
    EXPECT_EQ(run.LinePos, 0);
    EXPECT_EQ(run.QuestionNo, 151);
    EXPECT_EQ(run.key(151), 0);
    EXPECT_EQ(run.answer(150), 1);
    EXPECT_EQ(screen.question, "Q2");
    EXPECT_TRUE(screen.nextEnabled);
    EXPECT_EQ(screen.markShown, 0);
}

// Without a loaded question the choice has no entry and is dropped; 0 of 0 cannot be scored.
TEST_F(Quiz, DropsTheChoiceWhenNoQuestionWasLoaded) {
    run.create();
    screen.chosen = 2;
    EXPECT_THROW(run.next(lines, screen), FormError);
    EXPECT_FALSE(screen.nextEnabled);
    EXPECT_EQ(run.QuestionNo, 0);
    EXPECT_EQ(run.answer(0), 0);
    EXPECT_EQ(run.RightCount, 0);
    EXPECT_EQ(run.Percent, 0);
    EXPECT_EQ(screen.markShown, 0);
}

} // namespace
