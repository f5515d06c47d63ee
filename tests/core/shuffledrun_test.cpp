// SPDX-License-Identifier: GPL-3.0-or-later
#include "cp1251text.h"
#include "exampletests.h"
#include "tempdir.h"
#include "testfile.h"
#include "testrun.h"

#include <gtest/gtest.h>
#include <tuple>

namespace examora {
namespace {

using test::Cp1251;

const test::ExampleTest& arithmetic() {
    static const test::ExampleTest t = test::ExampleTests()[1];
    return t;
}

struct ShuffledRunTest : ::testing::TestWithParam<std::uint64_t> {
    test::TempDir dir;
    std::string path = dir.Write("arithmetic.exm", "");
    void SetUp() override {
        ASSERT_FALSE(WriteTestFile(path, test::ExampleTestText(arithmetic())));
    }
};

// The pupil sees questions numbered by their place and answers by their buttons; the list of
// wrong answers shows them so, and every fact names the file's question and answer.
TEST_P(ShuffledRunTest, ShowsTheDrawnOrderAndMapsEveryAnswerBack) {
    const std::string before = test::ReadBytes(path);
    TestRun run;
    ASSERT_FALSE(run.OpenTest(path, "arithmetic.exm", {true, true, GetParam()}));
    ASSERT_TRUE(run.order.ShufflesQuestions());
    const int count = static_cast<int>(arithmetic().questions.size());
    std::vector<std::string> wrongList;
    std::vector<AnswerFact> facts;
    for (int p = 0; p < count; ++p) {
        const int block = run.order.BlockAt(p);
        const test::ExampleQuestion& q = arithmetic().questions[static_cast<std::size_t>(block)];
        const std::array<int, 4> from = run.order.AnswersOf(block);
        EXPECT_EQ(run.infoText, Cp1251(q.info));
        EXPECT_EQ(run.questionText, std::to_string(p + 1) + ". " + Cp1251(q.question));
        std::string shown;
        int rightButton = -1;
        for (int b = 0; b < 4; ++b) {
            const int answer = from[static_cast<std::size_t>(b)];
            shown += std::to_string(b + 1) + ". " +
                     Cp1251(q.answers[static_cast<std::size_t>(answer)]) + "\r\n\r\n";
            if (answer == q.right) {
                rightButton = b;
            }
        }
        EXPECT_EQ(run.answersText, shown) << "position " << p;
        // Right at even places, the button after the right one at odd places.
        const int press = p % 2 == 0 ? rightButton : (rightButton + 1) % 4;
        facts.push_back(
            {block + 1, from[static_cast<std::size_t>(press)] + 1, press == rightButton});
        if (press != rightButton) {
            std::string filled = "(";
            filled += std::to_string(rightButton + 1);
            filled += ") ";
            filled += Cp1251(q.answers[static_cast<std::size_t>(q.right)]);
            std::string entry = run.questionText;
            const std::size_t gap = entry.find("...");
            if (gap == std::string::npos) {
                entry += filled;
            } else {
                entry.replace(gap, 3, filled);
            }
            wrongList.push_back(entry);
        }
        ASSERT_EQ(run.RecordAnswer(press, run.questionText), AnswerOutcome::Accepted);
    }
    EXPECT_TRUE(run.IsOver());
    EXPECT_EQ(run.answerFacts, facts);
    EXPECT_EQ(run.wrongAnswers, wrongList);
    const auto result = run.MakeResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->correctCount, 3);
    EXPECT_EQ(result->mark, 12);
    EXPECT_EQ(test::ReadBytes(path), before) << "a run never writes its test";

    // The same seed shows the same run.
    TestRun again;
    ASSERT_FALSE(again.OpenTest(path, "arithmetic.exm", {true, true, GetParam()}));
    for (int p = 0; p < count; ++p) {
        EXPECT_EQ(again.order.BlockAt(p), run.order.BlockAt(p));
    }
    EXPECT_EQ(
        again.questionText,
        std::to_string(1) + ". " +
            Cp1251(
                arithmetic().questions[static_cast<std::size_t>(run.order.BlockAt(0))].question));
}

INSTANTIATE_TEST_SUITE_P(Seeds, ShuffledRunTest,
                         ::testing::Values(0ULL, 1ULL, 7ULL, 20261224ULL, ~0ULL));

TEST(ShuffledRun, AnswersAloneKeepTheQuestionsAndTheirNumbers) {
    test::TempDir dir;
    const std::string path = dir.Write("t.exm", "");
    ASSERT_FALSE(WriteTestFile(path, test::ExampleTestText(arithmetic())));
    TestRun run;
    ASSERT_FALSE(run.OpenTest(path, "t.exm", {false, true, 3}));
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(run.questionText,
                  std::to_string(p + 1) + ". " +
                      Cp1251(arithmetic().questions[static_cast<std::size_t>(p)].question));
        ASSERT_EQ(run.RecordAnswer(0, run.questionText), AnswerOutcome::Accepted);
        EXPECT_EQ(run.answerFacts.back().questionNumber, p + 1);
        EXPECT_EQ(run.answerFacts.back().button, run.order.AnswersOf(p)[0] + 1);
    }
    // Past the last question the run shows what it always shows.
    EXPECT_EQ(run.infoText, Cp1251("Тест завершен!"));
    EXPECT_EQ(run.questionText, "");
}

TEST(ShuffledRun, ACutShortRunCountsWhatWasNotAnsweredAsWrong) {
    test::TempDir dir;
    const std::string path = dir.Write("t.exm", "");
    ASSERT_FALSE(WriteTestFile(path, test::ExampleTestText(arithmetic())));
    TestRun run;
    ASSERT_FALSE(run.OpenTest(path, "t.exm"));
    ASSERT_EQ(run.RecordAnswer(2, run.questionText), AnswerOutcome::Accepted); // right
    ASSERT_EQ(run.RecordAnswer(0, run.questionText), AnswerOutcome::Accepted); // wrong
    EXPECT_FALSE(run.MakeResult());
    const RunResult cut = run.MakeCutShortResult();
    EXPECT_EQ(cut.correctCount, 1);
    EXPECT_EQ(cut.questionCount, 5);
    EXPECT_EQ(cut.mark, 4);
    EXPECT_EQ(cut.wrongListText, Cp1251("2. Чему равно произведение чисел 6 и 7?(2) 42\r\n"));

    // Ended now, it takes no more answers and its result is the cut-short one.
    run.EndNow();
    EXPECT_TRUE(run.IsOver());
    EXPECT_EQ(run.RecordAnswer(1, run.questionText), AnswerOutcome::TestOver);
    const auto result = run.MakeResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(std::tie(result->correctCount, result->mark, result->wrongListText),
              std::tie(cut.correctCount, cut.mark, cut.wrongListText));
    EXPECT_EQ(run.answerFacts.size(), 2u);
}

TEST(ShuffledRun, ATestTooLongToShuffleIsRefusedAndTheRunKept) {
    test::TempDir dir;
    std::string bytes;
    const int lines = (kMaxShuffledQuestions + 1) * BlockLines;
    bytes.reserve(static_cast<std::size_t>(lines) * 3 + 1);
    for (int i = 0; i < lines; ++i) {
        bytes += "a\r\n";
    }
    bytes += "~";
    const std::string longPath = dir.Write("long.exm", bytes);
    const std::string shortPath = dir.Write("short.exm", "");
    ASSERT_FALSE(WriteTestFile(shortPath, test::ExampleTestText(arithmetic())));
    TestRun run;
    ASSERT_FALSE(run.OpenTest(shortPath, "short.exm", {true, true, 1}));
    const auto error = run.OpenTest(longPath, "long.exm", {true, false, 1});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->cause, FileError::Cause::TooManyToShuffle);
    EXPECT_EQ(run.testFileName, "short.exm");
    // Its answers alone may be shuffled.
    EXPECT_FALSE(run.OpenTest(longPath, "long.exm", {false, true, 1}));
}

} // namespace
} // namespace examora
