// SPDX-License-Identifier: GPL-3.0-or-later
#include "cp1251text.h"
#include "filecases.h"
#include "linereader.h"
#include "tempdir.h"
#include "testfile.h"
#include "testrun.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace examora {
namespace {

using test::Cp1251;
using test::ReadBytes;
using test::TempDir;
using test::TestFileBytes;

const std::string kEnd(EndLine);

// The lines of a file by the text-mode rules, written the slow and obvious way: an oracle for
// inputs too large or too random to spell out.
std::vector<std::string> modelLines(std::string bytes) {
    bytes = bytes.substr(0, bytes.find('\x1A'));
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t lf = bytes.find('\n', start);
        std::string line = bytes.substr(start, lf == std::string::npos ? lf : lf - start);
        if (lf != std::string::npos && !line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
        start = lf == std::string::npos ? bytes.size() : lf + 1;
    }
    return lines;
}

int modelLineCount(const std::vector<std::string>& lines) {
    int count = 0;
    while (count < static_cast<int>(lines.size()) &&
           lines[static_cast<std::size_t>(count)].find('~') == std::string::npos) {
        ++count;
    }
    return count;
}

std::vector<std::string> blockAsVector(const QuestionBlockLines& block) {
    return {block.info,       block.question,   block.answers[0],
            block.answers[1], block.answers[2], block.answers[3]};
}

std::vector<std::string> modelBlock(const std::vector<std::string>& lines, int readPos) {
    std::vector<std::string> block;
    for (int i = readPos - 1; i <= readPos + 4; ++i) {
        block.push_back(i >= 0 && i < static_cast<int>(lines.size())
                            ? lines[static_cast<std::size_t>(i)]
                            : std::string());
    }
    return block;
}

// ---- Reading rules -------------------------------------------------------------------------

struct ReadCase {
    const char* name;
    std::string bytes;
    int lineCount;
    int readPos;
    std::vector<std::string> block; // info, question, four answers
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadingRules : public ::testing::TestWithParam<ReadCase> {
  protected:
    TempDir dir;
};

TEST_P(ReadingRules, CountAndBlockFollowTheTextModeRules) {
    const ReadCase& c = GetParam();
    const std::string path = dir.Write("t.exm", c.bytes);

    int lines = -1;
    ASSERT_FALSE(CountTestLines(path, lines));
    EXPECT_EQ(lines, c.lineCount);

    QuestionBlockLines block;
    ASSERT_FALSE(ReadQuestionBlock(path, c.readPos, block));
    EXPECT_EQ(blockAsVector(block), c.block);

    // The one-pass reading of OpenTest gives the same count and the same first block.
    QuestionBlockLines first;
    QuestionBlockLines firstAlone;
    int together = -1;
    ASSERT_FALSE(CountTestLinesAndReadFirstBlock(path, together, first));
    ASSERT_FALSE(ReadQuestionBlock(path, 1, firstAlone));
    EXPECT_EQ(together, c.lineCount);
    EXPECT_EQ(blockAsVector(first), blockAsVector(firstAlone));
}

const std::string kTwoQuestions = TestFileBytes(test::TwoQuestionExampleLines());

std::string lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += "line" + std::to_string(i) + "\r\n";
    }
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    TestFile, ReadingRules,
    ::testing::Values(
        ReadCase{"TwoQuestionsSecondBlock",
                 kTwoQuestions,
                 12,
                 7,
                 {Cp1251("Сосчитайте."), Cp1251("2. Сколько будет два плюс два?"), Cp1251("1. Три"),
                  Cp1251("2. Пять"), Cp1251("3. Шесть"), Cp1251("`4. Четыре")}},
        ReadCase{"TwoQuestionsBlockPastTheEnd", kTwoQuestions, 12, 13, {kEnd, "", "", "", "", ""}},
        ReadCase{"EmptyFile", "", 0, 1, {"", "", "", "", "", ""}},
        ReadCase{"EndLineOnly", kEnd, 0, 1, {kEnd, "", "", "", "", ""}},
        ReadCase{"NoTildeCountsEveryLine", "a\r\nb\r\nc", 3, 1, {"a", "b", "c", "", "", ""}},
        ReadCase{"NoTildeFinalLineFeedAddsNoLine", "a\r\nb\r\n", 2, 1, {"a", "b", "", "", "", ""}},
        ReadCase{
            "TildeAloneEndsTheTest", "a\r\n~\r\nb\r\n" + kEnd, 1, 1, {"a", "~", "b", kEnd, "", ""}},
        ReadCase{"TildeInsideAQuestionOnLineEight",
                 lines(7) + "2. What ~ is\r\nx\r\n" + kEnd,
                 7,
                 7,
                 {"line6", "2. What ~ is", "x", kEnd, "", ""}},
        ReadCase{
            "BlockReadGoesPastTheEndLine", "~\r\nafter\r\n", 0, 1, {"~", "after", "", "", "", ""}},
        ReadCase{"Byte1AEndsTheFile",
                 "a\r\nb\x1A"
                 "c\r\n~\r\n",
                 2,
                 1,
                 {"a", "b", "", "", "", ""}},
        ReadCase{"Byte1AAtLineStart", "a\r\n\x1A~\r\n", 1, 1, {"a", "", "", "", "", ""}},
        ReadCase{"CrWithoutLfStays", "a\rb\r\nc\r", 2, 1, {"a\rb", "c\r", "", "", "", ""}},
        ReadCase{"OnlyTheCrBeforeLfIsDropped", "a\r\r\nb\n", 2, 1, {"a\r", "b", "", "", "", ""}},
        ReadCase{"BareLfEndsALine", "a\nb\n~", 2, 1, {"a", "b", "~", "", "", ""}},
        ReadCase{"EmptyLinesCount", "\r\n\r\n\r\n" + kEnd, 3, 1, {"", "", "", kEnd, "", ""}},
        ReadCase{"NulBytesAreKept",
                 std::string("a\0b\r\n\0\r\n", 8) + kEnd,
                 2,
                 1,
                 {std::string("a\0b", 3), std::string(1, '\0'), kEnd, "", "", ""}},
        ReadCase{"ReadPositionBeforeTheFile", "a\r\nb\r\n", 2, -2, {"", "", "", "a", "b", ""}},
        ReadCase{"ReadPositionFarPastTheEnd", "a\r\n", 1, 1000000, {"", "", "", "", "", ""}},
        // The CR is the last byte of one read and its LF the first of the next.
        ReadCase{"CrLfSplitAcrossReads",
                 std::string(LineReader::kBufferSize - 1, 'x') + "\r\nq\r\n" + kEnd,
                 2,
                 1,
                 {std::string(LineReader::kBufferSize - 1, 'x'), "q", kEnd, "", "", ""}},
        ReadCase{"TildeJustAfterAReadBoundary",
                 std::string(LineReader::kBufferSize + 5, 'x') + "~\r\n",
                 0,
                 1,
                 {std::string(LineReader::kBufferSize + 5, 'x') + "~", "", "", "", "", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

// Bytes that no reader expects, checked against the model.
TEST(TestFileReading, RandomBytesMatchTheModel) {
    TempDir dir;
    std::mt19937 random(20240601);
    for (int round = 0; round < 200; ++round) {
        std::string bytes(random() % 2000, '\0');
        // Favour the bytes the rules care about so that every rule gets exercised.
        const char special[] = {'\r', '\n', '~', '\x1A', '`', '.'};
        for (char& b : bytes) {
            b = random() % 4 == 0 ? special[random() % sizeof special]
                                  : static_cast<char>(random() % 256);
        }
        const std::string path = dir.Write("r.exm", bytes);
        const auto model = modelLines(bytes);
        int lines = -1;
        ASSERT_FALSE(CountTestLines(path, lines));
        ASSERT_EQ(lines, modelLineCount(model)) << "round " << round;
        for (int readPos : {1, 7, lines + 1, lines + 7}) {
            QuestionBlockLines block;
            ASSERT_FALSE(ReadQuestionBlock(path, readPos, block));
            ASSERT_EQ(blockAsVector(block), modelBlock(model, readPos))
                << "round " << round << " readPos " << readPos;
        }
    }
}

// ---- Bad input: every case ends in a defined result, and a walk always ends -----------------

using test::BadInput;
using test::BadInputs;

TEST_P(BadInputs, GiveADefinedResult) {
    const BadInput& c = GetParam();
    const std::string path = c.make(dir);

    int lines = -1;
    QuestionBlockLines block;
    block.info = "untouched";
    const auto countError = CountTestLines(path, lines);
    const auto blockError = ReadQuestionBlock(path, 1, block);

    TestRun run;
    run.infoText = "before";
    const auto openError = run.OpenTest(path, "t.exm");

    if (c.errorCode != 0 || c.cause != FileError::Cause::System) {
        for (const auto& error : {countError, blockError, openError}) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->action, FileError::Action::Open);
            EXPECT_EQ(error->path, path);
            EXPECT_EQ(error->code, c.errorCode);
            EXPECT_EQ(error->cause, c.cause);
        }
        EXPECT_EQ(lines, -1);
        EXPECT_EQ(block.info, "untouched");
        EXPECT_EQ(run.infoText, "before");
        EXPECT_TRUE(run.testPath.empty());
        return;
    }
    ASSERT_FALSE(countError);
    ASSERT_FALSE(blockError);
    ASSERT_FALSE(openError);
    EXPECT_EQ(lines, c.lineCount);
    EXPECT_EQ(run.walk.lineCount, c.lineCount);

    // Walk to the end, always answering 1: every accepted answer moves on by one block.
    int accepted = 0;
    while (run.RecordAnswer(0, run.questionText) == AnswerOutcome::Accepted) {
        ASSERT_LE(++accepted, c.lineCount / 6 + 2);
    }
    EXPECT_TRUE(run.IsOver());
    const auto result = run.MakeResult();
    ASSERT_TRUE(result);
    EXPECT_LE(result->mark, result->maxMark);
    EXPECT_EQ(result->correctCount + run.wrongCount, accepted);
}

// A megabyte of random bytes without tilde or 1A, so that every line of it is read.
std::string randomLines() {
    std::mt19937 random(7);
    std::string bytes(1 << 20, '\0');
    for (char& b : bytes) {
        do {
            b = static_cast<char>(random() % 256);
        } while (b == '~' || b == '\x1A');
    }
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    TestFile, BadInputs,
    ::testing::Values(
        BadInput{"MissingFile", [](const TempDir& d) { return d.Path("missing.exm"); }, ENOENT, 0},
        BadInput{"FolderInsteadOfFile",
                 [](const TempDir& d) {
                     std::filesystem::create_directory(test::FsPath(d.Path("folder.exm")));
                     return d.Path("folder.exm");
                 },
                 EISDIR, 0},
        // Fails for root too, unlike a missing read permission.
        BadInput{"PathUnderARegularFile",
                 [](const TempDir& d) { return d.Write("plain", "x") + "/t.exm"; }, ENOTDIR, 0},
        BadInput{"EmptyFile", [](const TempDir& d) { return d.Write("t.exm", ""); }, 0, 0},
        BadInput{"EndLineOnly", [](const TempDir& d) { return d.Write("t.exm", kEnd); }, 0, 0},
        BadInput{"NoTildeAnywhere", [](const TempDir& d) { return d.Write("t.exm", lines(20)); }, 0,
                 20},
        BadInput{
            "TildeInsideAQuestion",
            [](const TempDir& d) { return d.Write("t.exm", lines(7) + "2. a~b\r\n" + lines(5)); },
            0, 7},
        BadInput{"Byte1AInTheMiddle",
                 [](const TempDir& d) { return d.Write("t.exm", lines(8) + "\x1A" + lines(30)); },
                 0, 8},
        BadInput{"CrWithoutLf",
                 [](const TempDir& d) { return d.Write("t.exm", "a\rb\rc\rd\re\rf\rg\r"); }, 0, 1},
        BadInput{"NulBytes",
                 [](const TempDir& d) { return d.Write("t.exm", std::string(6000, '\0')); }, 0, 1},
        BadInput{"SingleLineOf50MB",
                 [](const TempDir& d) {
                     return d.Write("t.exm", std::string(std::size_t{50} * 1024 * 1024, 'a') +
                                                 "\r\n" + kEnd);
                 },
                 0, 1},
        BadInput{"SingleLineOf50MBWithoutLineEnd",
                 [](const TempDir& d) {
                     return d.Write("t.exm", std::string(std::size_t{50} * 1024 * 1024, 'a'));
                 },
                 0, 1},
        BadInput{"RandomBinaryBytes",
                 [](const TempDir& d) { return d.Write("t.exm", randomLines()); }, 0,
                 static_cast<int>(modelLines(randomLines()).size())}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Line count: more lines than the bound make the file too large -------------------------

// The bound is a parameter of the counting passes, so a dozen lines stand in for two billion.
constexpr int kSmallBound = 12;

struct LineCountCase {
    const char* name;
    std::string bytes;
    int lineCount; // -1: refused as too large
};

void PrintTo(const LineCountCase& c, std::ostream* os) {
    *os << c.name;
}

class LineCounts : public ::testing::TestWithParam<LineCountCase> {
  protected:
    TempDir dir;
};

TEST_P(LineCounts, StopAtTheBoundWithAnError) {
    const LineCountCase& c = GetParam();
    const std::string path = dir.Write("t.exm", c.bytes);
    for (const bool withBlock : {false, true}) {
        SCOPED_TRACE(withBlock ? "with the first block" : "count only");
        native::File file;
        ASSERT_FALSE(OpenTestFile(path, file));
        int lines = -1;
        QuestionBlockLines block;
        block.info = "untouched";
        const auto error =
            withBlock ? CountTestLinesAndReadFirstBlockFrom(file, path, kSmallBound, lines, block)
                      : CountTestLinesFrom(file, path, kSmallBound, lines);
        if (c.lineCount >= 0) {
            ASSERT_FALSE(error);
            EXPECT_EQ(lines, c.lineCount);
            continue;
        }
        ASSERT_TRUE(error);
        EXPECT_EQ(error->action, FileError::Action::Open);
        EXPECT_EQ(error->path, path);
        EXPECT_EQ(error->cause, FileError::Cause::TooManyLines);
        EXPECT_EQ(error->line, kSmallBound + 1);
        EXPECT_EQ(lines, -1);
        EXPECT_EQ(block.info, "untouched");
    }
}

INSTANTIATE_TEST_SUITE_P(
    TestFile, LineCounts,
    ::testing::Values(LineCountCase{"AtTheBound", lines(kSmallBound) + kEnd, kSmallBound},
                      LineCountCase{"AtTheBoundWithoutEndLine", lines(kSmallBound), kSmallBound},
                      LineCountCase{"OneOver", lines(kSmallBound + 1) + kEnd, -1},
                      LineCountCase{"OneOverWithoutEndLine", lines(kSmallBound + 1), -1},
                      LineCountCase{"LinesAfterTheEndLineDoNotCount",
                                    lines(kSmallBound) + kEnd + "\r\n" + lines(50), kSmallBound}),
    [](const auto& info) { return std::string(info.param.name); });

// The opening reads the first block line by line rather than passing over it.
TEST(LineCounts, TinyBoundIsReachedInsideTheFirstBlock) {
    TempDir dir;
    const std::string path = dir.Write("t.exm", lines(4) + kEnd);
    native::File file;
    ASSERT_FALSE(OpenTestFile(path, file));
    int lines = -1;
    QuestionBlockLines block;
    const auto error = CountTestLinesAndReadFirstBlockFrom(file, path, 3, lines, block);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->cause, FileError::Cause::TooManyLines);
    EXPECT_EQ(error->line, 4);
}

// ---- Line length: a line longer than the bound makes the file malformed ---------------------

struct LongLineCase {
    const char* name;
    std::string before;     // short lines in front of the long one
    std::size_t longLength; // NUL bytes, no line feed, so that the file can be sparse
    long long refusedLine;  // 0: read normally
};

void PrintTo(const LongLineCase& c, std::ostream* os) {
    *os << c.name;
}

class LongLines : public ::testing::TestWithParam<LongLineCase> {
  protected:
    TempDir dir;
};

TEST_P(LongLines, AreRefusedByNumberWithoutBeingHeld) {
    const LongLineCase& c = GetParam();
    const std::string path = dir.Write("t.exm", c.before);
    std::filesystem::resize_file(test::FsPath(path), c.before.size() + c.longLength);

    int lines = -1;
    QuestionBlockLines block;
    TestRun run;
    const auto countError = CountTestLines(path, lines);
    const auto blockError = ReadQuestionBlock(path, 1, block);
    const auto openError = run.OpenTest(path, "t.exm");

    if (c.refusedLine == 0) {
        ASSERT_FALSE(countError);
        ASSERT_FALSE(blockError);
        ASSERT_FALSE(openError);
        EXPECT_EQ(block.info.size(), c.longLength);
        EXPECT_EQ(run.infoText.size(), c.longLength);
        return;
    }
    for (const auto& error : {countError, blockError, openError}) {
        ASSERT_TRUE(error);
        EXPECT_EQ(error->action, FileError::Action::Open);
        EXPECT_EQ(error->path, path);
        EXPECT_EQ(error->cause, FileError::Cause::LineTooLong);
        EXPECT_EQ(error->line, c.refusedLine);
    }
    EXPECT_EQ(lines, -1);
    EXPECT_TRUE(run.testPath.empty());
}

INSTANTIATE_TEST_SUITE_P(
    TestFile, LongLines,
    ::testing::Values(LongLineCase{"AtTheBoundIsRead", "", LineReader::kMaxLineLength, 0},
                      LongLineCase{"OneByteOverIsRefused", "", LineReader::kMaxLineLength + 1, 1},
                      LongLineCase{"FarOverIsRefused", "", 4 * LineReader::kMaxLineLength, 1},
                      LongLineCase{"NamedAfterShortLines", "a\r\nb\r\nc\r\n",
                                   LineReader::kMaxLineLength + 1, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Writing --------------------------------------------------------------------------------

TEST(TestFileWriting, OneBlockExampleIsExactlyFortyBytes) {
    TempDir dir;
    const std::string path = dir.Write("t.exm", std::string(5000, 'z') + "\r\n" + kTwoQuestions);
    const std::string text = FormatQuestionBlock(1, {"A", "B", {"C", "D", "E", "F"}, 1});
    EXPECT_EQ(text, "A\n1. B\n1. C\n`2. D\n3. E\n4. F\n");

    ASSERT_FALSE(WriteTestFile(path, text));

    const unsigned char expected[] = {0x41, 0x0D, 0x0A, 0x31, 0x2E, 0x20, 0x42, 0x0D, 0x0A, 0x31,
                                      0x2E, 0x20, 0x43, 0x0D, 0x0A, 0x60, 0x32, 0x2E, 0x20, 0x44,
                                      0x0D, 0x0A, 0x33, 0x2E, 0x20, 0x45, 0x0D, 0x0A, 0x34, 0x2E,
                                      0x20, 0x46, 0x0D, 0x0A, 0x7E, 0xCE, 0xEA, 0x61, 0x79, 0x21};
    EXPECT_EQ(ReadBytes(path),
              std::string(reinterpret_cast<const char*>(expected), sizeof expected));

    int lines = -1;
    QuestionBlockLines block;
    ASSERT_FALSE(CountTestLines(path, lines));
    ASSERT_FALSE(ReadQuestionBlock(path, 1, block));
    EXPECT_EQ(lines, 6);
    EXPECT_EQ(blockAsVector(block),
              (std::vector<std::string>{"A", "1. B", "1. C", "`2. D", "3. E", "4. F"}));
}

TEST(TestFileWriting, TextsComeBackThroughSplitAndStrip) {
    TempDir dir;
    const std::string path = dir.Path("t.exm");
    const std::array<std::string, 4> answers = {Cp1251("Лион"), Cp1251("Мр. Смит"), "", "x`y"};
    std::string text;
    for (int n = 1; n <= 12; ++n) {
        text += FormatQuestionBlock(
            n, {Cp1251("Инфо"), Cp1251("Вопрос ") + std::to_string(n), answers, (n - 1) % 4});
    }
    ASSERT_FALSE(WriteTestFile(path, text));

    int lines = -1;
    ASSERT_FALSE(CountTestLines(path, lines));
    ASSERT_EQ(lines, 72);
    for (int n = 1; n <= 12; ++n) {
        QuestionBlockLines block;
        ASSERT_FALSE(ReadQuestionBlock(path, 6 * (n - 1) + 1, block));
        EXPECT_EQ(block.info, Cp1251("Инфо"));
        EXPECT_EQ(StripQuestionNumber(block.question), Cp1251("Вопрос ") + std::to_string(n));
        for (int k = 0; k < 4; ++k) {
            const SplitAnswer split = SplitAnswerLine(block.answers[static_cast<std::size_t>(k)]);
            // The backquote inside answer 4's own text is lost and marks it right as well.
            const bool marked = k == (n - 1) % 4 || k == 3;
            EXPECT_EQ(split.right, marked) << "question " << n << " answer " << k;
            EXPECT_EQ(split.text, k == 3 ? "xy" : answers[static_cast<std::size_t>(k)]);
        }
    }
}

TEST(TestFileWriting, LineBreaksBecomeCrLfAndNothingElseChanges) {
    TempDir dir;
    const std::string path = dir.Path("t.exm");
    ASSERT_FALSE(WriteTestFile(path, std::string("a\nb\r\n\xFF\0c\n", 9)));
    EXPECT_EQ(ReadBytes(path), std::string("a\r\nb\r\r\n\xFF\0c\r\n", 12) + kEnd);
}

// ---- Formatting and splitting lines ----------------------------------------------------------

TEST(TestFileLines, FormatQuestionBlockMarksOnlyTheRightAnswer) {
    const std::array<std::string, 4> answers = {"a", "b", "c", "d"};
    struct Case {
        int number;
        int right;
        std::string expected;
    };
    for (const Case& c : {
             Case{1, 0, "i\n1. q\n`1. a\n2. b\n3. c\n4. d\n"},
             Case{12, 3, "i\n12. q\n1. a\n2. b\n3. c\n`4. d\n"},
             Case{105, -1, "i\n105. q\n1. a\n2. b\n3. c\n4. d\n"},
             Case{2, 4, "i\n2. q\n1. a\n2. b\n3. c\n4. d\n"},
         }) {
        EXPECT_EQ(FormatQuestionBlock(c.number, {"i", "q", answers, c.right}), c.expected)
            << "number " << c.number << " right " << c.right;
    }
    EXPECT_EQ(FormatQuestionBlock(3, {"", "", {"", "", "", ""}, 2}),
              "\n3. \n1. \n2. \n`3. \n4. \n");
}

TEST(TestFileLines, SplitAnswerLine) {
    struct Case {
        std::string line;
        std::string text;
        bool right;
    };
    for (const Case& c : {
             Case{"2. Paris", "Paris", false},
             Case{"`2. Paris", "Paris", true},
             Case{"2. Pa`ris", "Paris", true},
             Case{"``1. a`", "a", true},
             // The backquotes go before the answer number does, wherever they stand in it.
             Case{"1`. a", "a", true},
             Case{"1.` `a`b", "ab", true},
             Case{"`1.`", "", true},
             Case{"1. ", "", false},
             Case{"1.", "", false},
             Case{"`", "", true},
             Case{"", "", false},
             Case{"12. long", " long", false},
         }) {
        const SplitAnswer split = SplitAnswerLine(c.line);
        EXPECT_EQ(split.text, c.text) << c.line;
        EXPECT_EQ(split.right, c.right) << c.line;
    }
}

TEST(TestFileLines, QuestionFromBlockTakesTheTextsAndTheLastMarkedAnswer) {
    struct Case {
        const char* name;
        QuestionBlockLines block;
        Question expected;
    };
    for (const Case& c : {
             Case{"OneMarked",
                  {"i", "3. q", {"1. a", "`2. b", "3. c", "4. d"}},
                  {"i", "q", {"a", "b", "c", "d"}, 1}},
             Case{"LastOfSeveralWins",
                  {"i", "1. q", {"`1. a", "2. b", "3. `c", "4. d"}},
                  {"i", "q", {"a", "b", "c", "d"}, 2}},
             Case{"NoneMarked",
                  {"i", "q without number", {"1. a", "2. b", "3. c", "4. d"}},
                  {"i", "q without number", {"a", "b", "c", "d"}, -1}},
             Case{"PastTheEnd", {kEnd, "", {"", "", "", ""}}, {kEnd, "", {"", "", "", ""}, -1}},
         }) {
        const Question q = QuestionFromBlock(c.block);
        EXPECT_EQ(q.info, c.expected.info) << c.name;
        EXPECT_EQ(q.question, c.expected.question) << c.name;
        EXPECT_EQ(q.answers, c.expected.answers) << c.name;
        EXPECT_EQ(q.right, c.expected.right) << c.name;
    }
}

TEST(TestFileLines, StripQuestionNumber) {
    struct Case {
        std::string line;
        std::string text;
    };
    for (const Case& c : {
             Case{"1. What?", "What?"},
             Case{"12. What?", "What?"},
             Case{"12.  Two blanks", " Two blanks"},
             Case{"3. ", ""},
             // Not "digits. " in front: unchanged.
             Case{"What?", "What?"},
             Case{". What?", ". What?"},
             Case{"12.What?", "12.What?"},
             Case{"12 What?", "12 What?"},
             Case{"1", "1"},
             Case{"", ""},
             Case{"x1. What?", "x1. What?"},
         }) {
        EXPECT_EQ(StripQuestionNumber(c.line), c.text) << c.line;
    }
}

TEST(TestFileLines, FindUnsafeTestChar) {
    struct Case {
        std::string text;
        bool isAnswer;
        std::optional<char> unsafe;
    };
    for (const Case& c : {
             Case{Cp1251("Столица Франции — ..."), false, std::nullopt},
             Case{"a`b", false, std::nullopt},
             Case{"a`b", true, '`'},
             Case{"a~b", false, '~'},
             Case{"a~b", true, '~'},
             Case{"a\nb", false, '\n'},
             // A lone CR stays in its line when read back, wherever it stands.
             Case{"a\rb", true, std::nullopt},
             Case{"ends in CR\r", false, std::nullopt},
             Case{"a\x1A"
                  "b",
                  false, '\x1A'},
             Case{"first ~ then `", true, '~'},
             Case{std::string("nul \0 is harmless", 17), true, std::nullopt},
             Case{"", true, std::nullopt},
         }) {
        EXPECT_EQ(FindUnsafeTestChar(c.text, c.isAnswer), c.unsafe)
            << c.text << " as answer: " << c.isAnswer;
    }
}

} // namespace
} // namespace examora
