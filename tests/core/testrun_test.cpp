// SPDX-License-Identifier: GPL-3.0-or-later
#include "atomicfile.h"
#include "cp1251text.h"
#include "tempdir.h"
#include "testfile.h"
#include "testrun.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <tuple>
#include <vector>

namespace examora {
namespace {

namespace fs = std::filesystem;
using test::Cp1251;
using test::FsPath;
using test::TempDir;
using test::TestFileBytes;

const std::string kEnd(EndLine);
const std::string kTestOver = Cp1251("Тест завершен!");

auto state(const TestRun& r) {
    return std::tie(r.testPath, r.testFileName, r.walk.lineCount, r.questionCount, r.remainingCount,
                    r.correctCount, r.walk.readPos, r.infoText, r.questionText, r.answerLines,
                    r.answersText, r.wrongCount, r.wrongAnswers, r.answerFacts);
}
using RunState = std::decay_t<decltype(std::tuple_cat(state(std::declval<TestRun>())))>;

RunState copy(const TestRun& r) {
    return RunState(state(r));
}

const std::vector<std::string>& CapitalsLines = test::TwoQuestionExampleLines();

std::string answers(const std::vector<std::string>& utf8) {
    std::string text;
    for (const auto& a : utf8) {
        text += Cp1251(a) + "\r\n\r\n";
    }
    return text;
}

class TestRunTest : public ::testing::Test {
  protected:
    std::string Write(const std::vector<std::string>& lines, const char* name = "t.exm") {
        return dir.Write(name, TestFileBytes(lines));
    }
    TempDir dir;
    TestRun run;
};

TEST_F(TestRunTest, TwoQuestionExampleFromStartToResult) {
    // Before any test: both refusals, and nothing changes.
    const RunState start = copy(run);
    EXPECT_EQ(run.RecordAnswer(0, ""), AnswerOutcome::NoTest);
    EXPECT_FALSE(run.MakeResult());
    EXPECT_EQ(copy(run), start);

    const std::string path = Write(CapitalsLines, "capitals.exm");
    ASSERT_FALSE(run.OpenTest(path, "capitals.exm"));
    EXPECT_EQ(run.testPath, path);
    EXPECT_EQ(run.testFileName, "capitals.exm");
    EXPECT_EQ(run.walk.lineCount, 12);
    EXPECT_EQ(run.questionCount, 2);
    EXPECT_EQ(run.remainingCount, 1);
    EXPECT_EQ(run.walk.readPos, 7);
    EXPECT_EQ(run.infoText, Cp1251("Выберите одно слово."));
    EXPECT_EQ(run.questionText, Cp1251("1. Столица Франции — ..."));
    EXPECT_EQ(run.answerLines[1], Cp1251("`2. Париж"));
    EXPECT_EQ(run.answersText, answers({"1. Лион", "2. Париж", "3. Марсель", "4. Ницца"}));
    EXPECT_FALSE(run.MakeResult());
    EXPECT_FALSE(run.IsOver());

    // "Лион" is wrong: listed with the right answer written into the gap.
    ASSERT_EQ(run.RecordAnswer(0, run.questionText), AnswerOutcome::Accepted);
    EXPECT_EQ(run.correctCount, 0);
    EXPECT_EQ(run.wrongCount, 1);
    EXPECT_EQ(run.remainingCount, 0);
    EXPECT_EQ(run.walk.readPos, 13);
    EXPECT_EQ(run.infoText, Cp1251("Сосчитайте."));
    EXPECT_EQ(run.questionText, Cp1251("2. Сколько будет два плюс два?"));
    EXPECT_EQ(run.answersText, answers({"1. Три", "2. Пять", "3. Шесть", "4. Четыре"}));
    EXPECT_FALSE(run.MakeResult());

    ASSERT_EQ(run.RecordAnswer(3, run.questionText), AnswerOutcome::Accepted);
    EXPECT_EQ(run.correctCount, 1);
    EXPECT_EQ(run.wrongCount, 1);
    EXPECT_EQ(run.remainingCount, 0);
    EXPECT_EQ(run.infoText, kTestOver);
    EXPECT_EQ(run.answersText, kTestOver);
    EXPECT_EQ(run.questionText, "");
    EXPECT_EQ(run.answerLines, (std::array<std::string, 4>{}));
    EXPECT_TRUE(run.IsOver());

    // Further answers are refused and record nothing.
    const RunState over = copy(run);
    EXPECT_EQ(run.RecordAnswer(1, ""), AnswerOutcome::TestOver);
    EXPECT_EQ(run.RecordAnswer(3, ""), AnswerOutcome::TestOver);
    EXPECT_EQ(copy(run), over);

    const auto result = run.MakeResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->correctCount, 1);
    EXPECT_EQ(result->questionCount, 2);
    EXPECT_EQ(result->mark, 10);
    EXPECT_EQ(result->maxMark, 20);
    EXPECT_EQ(result->wrongListText, Cp1251("1. Столица Франции — (2) ПАРИЖ\r\n"));
    // The report as the results dialog saves it: these bytes on every system.
    const std::string report = dir.Path("report.txt");
    ASSERT_FALSE(WriteFileAtomically(report, result->wrongListText));
    EXPECT_EQ(test::ReadBytes(report), Cp1251("1. Столица Франции — (2) ПАРИЖ\r\n"));

    // Asking again changes nothing and gives the same figures.
    const auto again = run.MakeResult();
    ASSERT_TRUE(again);
    EXPECT_EQ(
        std::tie(again->correctCount, again->questionCount, again->mark, again->wrongListText),
        std::tie(result->correctCount, result->questionCount, result->mark, result->wrongListText));
    EXPECT_EQ(copy(run), over);
}

TEST_F(TestRunTest, TheTypedQuestionTextIsWhatTheListShows) {
    ASSERT_FALSE(run.OpenTest(Write(CapitalsLines), "t.exm"));
    ASSERT_EQ(run.RecordAnswer(2, Cp1251("Главный город Франции — ...?")), AnswerOutcome::Accepted);
    ASSERT_EQ(run.RecordAnswer(0, Cp1251("Два и два")), AnswerOutcome::Accepted);
    const auto result = run.MakeResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->mark, 0);
    EXPECT_EQ(result->wrongListText,
              Cp1251("Главный город Франции — (2) ПАРИЖ?\r\nДва и два(4) ЧЕТЫРЕ\r\n"));
}

// ---- Odd shapes of file, walked answer by answer ---------------------------------------------

struct WalkCase {
    const char* name;
    std::vector<std::string> lines; // before the EndLine
    std::vector<int> choices;
    std::vector<AnswerOutcome> outcomes;
    int lineCount;
    int questionCount;
    int remainingAfterOpen;
    int remainingAtEnd;
    int correctCount;
    int mark;
    std::string wrongList; // UTF-8, lines joined with "|"
};

void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << c.name;
}

class Walks : public ::testing::TestWithParam<WalkCase> {
  protected:
    TempDir dir;
};

std::vector<std::string> blockLines(const std::string& info, const std::string& question,
                                    const std::vector<std::string>& answers) {
    std::vector<std::string> lines = {info, question};
    lines.insert(lines.end(), answers.begin(), answers.end());
    return lines;
}

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

const auto kQ1 = blockLines("i1", "1. q1", {"1. a", "`2. b", "3. c", "4. d"});
const auto kQ2 = blockLines("i2", "2. q2", {"`1. a", "2. b", "3. c", "4. d"});

constexpr auto kOk = AnswerOutcome::Accepted;
constexpr auto kOver = AnswerOutcome::TestOver;

TEST_P(Walks, EndWithTheseFigures) {
    const WalkCase& c = GetParam();
    TestRun run;
    ASSERT_FALSE(run.OpenTest(dir.Write("t.exm", TestFileBytes(c.lines)), "t.exm"));
    EXPECT_EQ(run.walk.lineCount, c.lineCount);
    EXPECT_EQ(run.questionCount, c.questionCount);
    EXPECT_EQ(run.remainingCount, c.remainingAfterOpen);
    ASSERT_EQ(c.choices.size(), c.outcomes.size());
    for (std::size_t i = 0; i < c.choices.size(); ++i) {
        EXPECT_EQ(run.RecordAnswer(c.choices[i], run.questionText), c.outcomes[i])
            << "answer " << i;
    }
    EXPECT_EQ(run.remainingCount, c.remainingAtEnd);
    EXPECT_EQ(run.correctCount, c.correctCount);
    const auto result = run.MakeResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->mark, c.mark);
    std::string expected;
    for (std::size_t start = 0; start < c.wrongList.size();) {
        const std::size_t bar = std::min(c.wrongList.find('|', start), c.wrongList.size());
        expected += Cp1251(c.wrongList.substr(start, bar - start)) + "\r\n";
        start = bar + 1;
    }
    EXPECT_EQ(result->wrongListText, expected);
}

INSTANTIATE_TEST_SUITE_P(
    TestRun, Walks,
    ::testing::Values(
        // Two stray lines after two blocks: a third block of them, the EndLine and empties.
        WalkCase{"FourteenLinesGiveAPartialThirdBlock",
                 concat({kQ1, kQ2, {"stray info", "3. stray ..."}}),
                 {1, 0, 2, 0},
                 {kOk, kOk, kOk, kOver},
                 14,
                 2,
                 1,
                 0,
                 2,
                 20,
                 "3. stray ..."},
        // With 6N+1 lines the EndLine is the last block's question line: answers are refused.
        WalkCase{"SixNPlusOneShowsABlockButRefusesIt",
                 concat({kQ1, kQ2, {"stray"}}),
                 {1, 0, 0},
                 {kOk, kOk, kOver},
                 13,
                 2,
                 1,
                 0,
                 2,
                 20,
                 ""},
        // A tilde inside question 2 ends the test there; block 2 is shown, its answer refused.
        WalkCase{"TildeInsideTheSecondQuestion",
                 concat({kQ1, blockLines("i2", "2. q~2", {"`1. a", "2. b", "3. c", "4. d"})}),
                 {1, 0},
                 {kOk, kOver},
                 7,
                 1,
                 0,
                 0,
                 1,
                 20,
                 ""},
        // A partial block with a marked answer line is answered right: more right answers than
        // questions, and the mark stays at 20.
        WalkCase{"MarkIsCappedAtTheMaximum",
                 concat({kQ1, {"extra", "2. extra", "`1. yes"}}),
                 {1, 0, 0},
                 {kOk, kOk, kOver},
                 9,
                 1,
                 0,
                 0,
                 2,
                 20,
                 ""},
        WalkCase{"EveryFullStopOfTheAnswerChanges",
                 blockLines("i", "1. Кто это?", {"1. Dr. No", "`2. Mr. Smith", "3. c", "4. d"}),
                 {0},
                 {kOk},
                 6,
                 1,
                 0,
                 0,
                 0,
                 0,
                 "1. Кто это?(2) MR) SMITH"},
        WalkCase{"EveryGapIsFilled",
                 blockLines("i", "1. ... и ... и ....", {"1. a", "2. b", "`3. ёжик", "4. d"}),
                 {0},
                 {kOk},
                 6,
                 1,
                 0,
                 0,
                 0,
                 0,
                 "1. (3) ЁЖИК и (3) ЁЖИК и (3) ЁЖИК."},
        // Either marked answer is right; a wrong one lists the first in the gap, the second after.
        WalkCase{"TwoMarkedAnswers",
                 concat({blockLines("i", "1. x ... y", {"`1. a", "2. b", "`3. c", "4. d"}),
                         blockLines("i", "2. x ... y", {"`1. a", "2. b", "`3. c", "4. d"}),
                         blockLines("i", "3. x ... y", {"`1. a", "2. b", "`3. c", "4. d"})}),
                 {0, 2, 1},
                 {kOk, kOk, kOk},
                 18,
                 3,
                 2,
                 0,
                 2,
                 13,
                 "3. x (1) A y(3) C"},
        WalkCase{"BackquoteAnywhereInTheAnswerLineMarksIt",
                 blockLines("i", "1. q", {"1. a", "2. b", "3. c`c", "4. d"}),
                 {2},
                 {kOk},
                 6,
                 1,
                 0,
                 0,
                 1,
                 20,
                 ""},
        // Fewer than six lines: no question counted, but the lines are shown and answered.
        WalkCase{"FewerThanSixLines",
                 {"i", "1. q", "`1. a"},
                 {0, 0},
                 {kOk, kOver},
                 3,
                 0,
                 -1,
                 -2,
                 1,
                 0,
                 ""},
        WalkCase{"EndLineOnlyIsOverAtOnce", {}, {0}, {kOver}, 0, 0, -1, -1, 0, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// After the last full question, the lines that follow are shown as one more question, with the
// EndLine and empty lines for what the file does not hold.
TEST_F(TestRunTest, LinesAfterTheLastFullQuestionAreShownAsABlock) {
    struct Case {
        const char* name;
        std::vector<std::string> lines; // before the EndLine
        int answersBefore;
        std::vector<std::string> shown; // info, question, four answer lines; UTF-8
    };
    const std::string endLine = "~Окay!";
    const Case cases[] = {
        {"six N plus one: the EndLine is the question",
         concat({kQ1, kQ2, {"stray"}}),
         2,
         {"stray", endLine, "", "", "", ""}},
        {"a tilde in question 2 ends the test, question 2 is still shown",
         concat({kQ1, blockLines("i2", "2. q~2", {"`1. a", "2. b", "3. c", "4. d"})}),
         1,
         {"i2", "2. q~2", "`1. a", "2. b", "3. c", "4. d"}},
        {"two stray lines: the EndLine is the first answer",
         concat({kQ1, kQ2, {"stray info", "3. stray ..."}}),
         2,
         {"stray info", "3. stray ...", endLine, "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(run.OpenTest(Write(c.lines), "t.exm"));
        for (int n = 0; n < c.answersBefore; ++n) {
            ASSERT_EQ(run.RecordAnswer(1, run.questionText), kOk);
        }
        EXPECT_EQ(run.infoText, Cp1251(c.shown[0]));
        EXPECT_EQ(run.questionText, Cp1251(c.shown[1]));
        std::string answersText;
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(run.answerLines[k], Cp1251(c.shown[k + 2])) << "answer " << k;
            answersText += c.shown[k + 2] + "\r\n\r\n";
        }
        std::erase(answersText, '`');
        EXPECT_EQ(run.answersText, Cp1251(answersText));
    }
}

// ---- The mark --------------------------------------------------------------------------------

TEST_F(TestRunTest, MarkIsTwentyTimesTheShareTruncated) {
    struct Case {
        int right;
        int questions;
        int mark;
    };
    for (const Case& c : {Case{7, 10, 14}, Case{2, 3, 13}, Case{1, 3, 6}, Case{0, 5, 0},
                          Case{10, 10, 20}, Case{1, 1, 20}, Case{33, 49, 13}}) {
        std::vector<std::string> lines;
        for (int n = 1; n <= c.questions; ++n) {
            const auto block =
                blockLines("i", std::to_string(n) + ". q", {"`1. right", "2. a", "3. b", "4. c"});
            lines.insert(lines.end(), block.begin(), block.end());
        }
        ASSERT_FALSE(run.OpenTest(Write(lines), "t.exm"));
        for (int n = 0; n < c.questions; ++n) {
            ASSERT_EQ(run.RecordAnswer(n < c.right ? 0 : 1, run.questionText), kOk);
        }
        const auto result = run.MakeResult();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->correctCount, c.right);
        EXPECT_EQ(result->questionCount, c.questions);
        EXPECT_EQ(result->mark, c.mark) << c.right << " of " << c.questions;
    }
}

// ---- The file changes under a running test ---------------------------------------------------

// The file is opened before anything else is looked at, and read before anything is recorded.
TEST_F(TestRunTest, FileGoneDuringTheRunChangesNothing) {
    struct Case {
        const char* name;
        int code;
        std::function<void(const std::string&)> takeAway;
    };
    const Case cases[] = {
        {"deleted", ENOENT, [](const std::string& p) { ASSERT_TRUE(fs::remove(FsPath(p))); }},
        // Refused at the opening, before the end of the test is looked at.
        {"replaced by a folder", EISDIR,
         [](const std::string& p) {
             ASSERT_TRUE(fs::remove(FsPath(p)));
             ASSERT_TRUE(fs::create_directory(FsPath(p)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(CapitalsLines);
        ASSERT_FALSE(run.OpenTest(path, "t.exm"));
        ASSERT_EQ(run.RecordAnswer(0, run.questionText), kOk);
        const RunState before = copy(run);

        c.takeAway(path);
        FileError error;
        EXPECT_EQ(run.RecordAnswer(3, Cp1251("typed"), &error), AnswerOutcome::FileError);
        EXPECT_EQ(error.action, FileError::Action::Open);
        EXPECT_EQ(error.path, path);
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(copy(run), before);
        EXPECT_EQ(run.RecordAnswer(3, run.questionText), AnswerOutcome::FileError);

        // Put back, the run goes on where it was.
        std::error_code ignored;
        fs::remove(FsPath(path), ignored); // the folder, where there is one
        Write(CapitalsLines);
        EXPECT_EQ(run.RecordAnswer(3, run.questionText), kOk);
        EXPECT_EQ(run.correctCount, 1);
        ASSERT_TRUE(run.IsOver());
    }

    // Once over, a missing file is still reported as such, not as the end of the test.
    ASSERT_TRUE(fs::remove(FsPath(run.testPath)));
    const RunState over = copy(run);
    FileError error;
    EXPECT_EQ(run.RecordAnswer(0, run.questionText, &error), AnswerOutcome::FileError);
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_EQ(copy(run), over);
}

TEST_F(TestRunTest, EachAcceptedAnswerIsKeptWithItsQuestionAndButton) {
    // Two full blocks and a partial third: its answer lines are empty, so never right.
    ASSERT_FALSE(run.OpenTest(Write(concat({kQ1, kQ2, {"stray info", "3. stray ..."}})), "t.exm"));
    EXPECT_EQ(run.RecordAnswer(1, run.questionText), kOk);
    EXPECT_EQ(run.RecordAnswer(2, run.questionText), kOk);
    EXPECT_EQ(run.RecordAnswer(0, run.questionText), kOk);
    EXPECT_EQ(run.RecordAnswer(3, run.questionText), kOver);
    const std::vector<AnswerFact> expected = {{1, 2, true}, {2, 3, false}, {3, 1, false}};
    EXPECT_EQ(run.answerFacts, expected);
    EXPECT_EQ(run.correctCount, 1);

    ASSERT_FALSE(run.OpenTest(Write(CapitalsLines), "t.exm"));
    EXPECT_TRUE(run.answerFacts.empty()) << "a new run starts without answers";
}

TEST_F(TestRunTest, FileEmptiedDuringTheRunReadsAsEmptyLines) {
    const std::string path = Write(CapitalsLines);
    ASSERT_FALSE(run.OpenTest(path, "t.exm"));
    dir.Write("t.exm", "");
    ASSERT_EQ(run.RecordAnswer(1, run.questionText), kOk);
    EXPECT_EQ(run.correctCount, 1);
    EXPECT_EQ(run.infoText, "");
    EXPECT_EQ(run.questionText, "");
    EXPECT_EQ(run.answersText, "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    // The counts stay those of the opening; the next answer finds no marked line.
    ASSERT_EQ(run.RecordAnswer(0, run.questionText), kOk);
    EXPECT_TRUE(run.IsOver());
    EXPECT_EQ(run.infoText, kTestOver);
    EXPECT_EQ(run.MakeResult()->mark, 10);
}

TEST_F(TestRunTest, ChangeBetweenAnswersIsSeen) {
    const std::string path = Write(CapitalsLines);
    ASSERT_FALSE(run.OpenTest(path, "t.exm"));
    auto changed = CapitalsLines;
    changed[7] = "2. Сколько будет три плюс три?";
    changed[10] = "`3. Шесть";
    changed[11] = "4. Четыре";
    Write(changed);
    ASSERT_EQ(run.RecordAnswer(1, run.questionText), kOk);
    EXPECT_EQ(run.questionText, Cp1251("2. Сколько будет три плюс три?"));
    ASSERT_EQ(run.RecordAnswer(2, run.questionText), kOk);
    EXPECT_EQ(run.correctCount, 2);
}

TEST_F(TestRunTest, FailedOpenLeavesTheRunAsItWas) {
    ASSERT_FALSE(run.OpenTest(Write(CapitalsLines), "t.exm"));
    ASSERT_EQ(run.RecordAnswer(0, run.questionText), kOk);
    const RunState before = copy(run);
    for (const std::string& bad : {dir.Path("missing.exm"), dir.Path("")}) {
        const auto error = run.OpenTest(bad, "missing.exm");
        ASSERT_TRUE(error) << bad;
        EXPECT_EQ(error->path, bad);
        EXPECT_EQ(copy(run), before) << bad;
    }
}

TEST_F(TestRunTest, OpeningAnotherTestStartsAfresh) {
    ASSERT_FALSE(run.OpenTest(Write(CapitalsLines), "t.exm"));
    ASSERT_EQ(run.RecordAnswer(0, run.questionText), kOk);
    ASSERT_EQ(run.RecordAnswer(3, run.questionText), kOk);
    ASSERT_FALSE(run.OpenTest(Write(kQ1, "other.exm"), "other.exm"));
    EXPECT_EQ(run.testFileName, "other.exm");
    EXPECT_EQ(std::tie(run.questionCount, run.remainingCount, run.correctCount, run.wrongCount),
              std::tuple(1, 0, 0, 0));
    EXPECT_TRUE(run.wrongAnswers.empty());
    EXPECT_EQ(run.walk.readPos, 7);
    EXPECT_EQ(run.infoText, "i1");
    ASSERT_EQ(run.RecordAnswer(0, run.questionText), kOk);
    EXPECT_EQ(run.MakeResult()->wrongListText, "1. q1(2) B\r\n");
}

TEST_F(TestRunTest, EveryWrongAnswerIsKept) {
    constexpr int kQuestions = 250; // more than the 199 a fixed table could hold
    std::vector<std::string> lines;
    for (int n = 1; n <= kQuestions; ++n) {
        const auto block =
            blockLines("i", std::to_string(n) + ". q", {"`1. a", "2. b", "3. c", "4. d"});
        lines.insert(lines.end(), block.begin(), block.end());
    }
    ASSERT_FALSE(run.OpenTest(Write(lines), "t.exm"));
    while (run.RecordAnswer(3, run.questionText) == kOk) {
    }
    ASSERT_EQ(run.wrongCount, kQuestions);
    ASSERT_EQ(run.wrongAnswers.size(), static_cast<std::size_t>(kQuestions));
    EXPECT_EQ(run.wrongAnswers.front(), "1. q(1) A");
    EXPECT_EQ(run.wrongAnswers.back(), std::to_string(kQuestions) + ". q(1) A");
}

TEST(TestRunFill, FillInRightAnswersChangesTheMarkedLines) {
    TestRun run;
    run.answerLines = {"1. a.b", "`2. x", "3. c", "`4. " + Cp1251("ёж") + "`"};
    run.wrongAnswers = {"Q", "A ... B"};
    run.wrongCount = 2;
    run.FillInRightAnswers(2);
    EXPECT_EQ(run.wrongAnswers[1], "A (2) X B" + Cp1251("(4) ЁЖ("));
    EXPECT_EQ(run.wrongAnswers[0], "Q");
    // The marked lines themselves are changed; the unmarked ones are left alone.
    EXPECT_EQ(run.answerLines[0], "1. a.b");
    EXPECT_EQ(run.answerLines[1], "(2) X");
}

// Every "..." replaced in place, left to right, the way that is easy to see is right.
std::string modelFill(std::string text, const std::string& line) {
    bool filled = false;
    for (std::size_t at = text.find("..."); at != std::string::npos;
         at = text.find("...", at + line.size())) {
        text.replace(at, 3, line);
        filled = true;
    }
    return filled ? text : text + line;
}

TEST(TestRunFill, GapsAreFilledAsByReplacingEachInTurn) {
    const std::string shortTexts[] = {"",       "..",        "...",     "....",    ".....",
                                      "......", "a...b...c", "... ...", ".. . ..", "x......."};
    std::vector<std::string> texts(std::begin(shortTexts), std::end(shortTexts));
    std::mt19937 random(11);
    for (int i = 0; i < 300; ++i) {
        std::string text(random() % 24, ' ');
        for (char& c : text) {
            c = ".a`"[random() % 3];
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        for (const bool secondMarked : {false, true}) {
            TestRun run;
            run.answerLines = {"`1. a.", "2. b", secondMarked ? "`3. ..." : "3. c", "4. d"};
            run.wrongAnswers = {text};
            run.FillInRightAnswers(1);
            const std::string expected = secondMarked
                                             ? modelFill(modelFill(text, "(1) A)"), "(3) )))")
                                             : modelFill(text, "(1) A)");
            EXPECT_EQ(run.wrongAnswers[0], expected) << '"' << text << '"';
        }
    }
}

struct BoundedFillCase {
    const char* name;
    std::string text;
    std::string answer;
    std::size_t maxLength;
    std::string filled;
};

class BoundedFill : public ::testing::TestWithParam<BoundedFillCase> {};

TEST_P(BoundedFill, GapsPastTheBoundStayAsTheyAre) {
    const BoundedFillCase& c = GetParam();
    const std::string filled = FillGaps(c.text, c.answer, c.maxLength);
    EXPECT_EQ(filled, c.filled);
    EXPECT_LE(filled.size(), std::max(c.maxLength, c.text.size()));
}

INSTANTIATE_TEST_SUITE_P(
    TestRunFill, BoundedFill,
    ::testing::Values(BoundedFillCase{"RoomForAll", "a...b...c", "12345", 13, "a12345b12345c"},
                      BoundedFillCase{"RoomForOne", "a...b...c", "12345", 12, "a12345b...c"},
                      BoundedFillCase{"RoomForNone", "a...b", "12345", 6, "a...b"},
                      // A right answer no longer than the gap never grows the text.
                      BoundedFillCase{"ShortAnswerAlwaysFits", "......", "x", 0, "xx"},
                      BoundedFillCase{"NoGap", "abc", "12345", 0, "abc"}),
    [](const auto& info) { return std::string(info.param.name); });

// Ten thousand gaps and a right answer of a megabyte would ask for ten gigabytes.
TEST(TestRunFill, ManyGapsAndALongAnswerStayWithinTheBound) {
    const std::string text(30000, '.');
    const std::string answer(std::size_t{1} << 20, 'a');
    const std::string filled = FillGaps(text, answer);
    EXPECT_LE(filled.size(), kMaxFilledLength);
    EXPECT_GE(filled.size(), kMaxFilledLength - answer.size());
    EXPECT_TRUE(filled.ends_with("..."));
}

} // namespace
} // namespace examora
