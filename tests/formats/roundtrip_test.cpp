// A test the builder can write, taken to GIFT or Aiken and back, gives the same bytes.
#include "aiken.h"
#include "cp1251text.h"
#include "exchange.h"
#include "formatstest.h"
#include "gift.h"
#include "tempdir.h"
#include "testfile.h"

#include <gtest/gtest.h>
#include <random>

namespace examora::formats {
namespace {

using examora::test::Cp1251;
using examora::test::ReadBytes;
using examora::test::TempDir;

struct Block {
    std::string info, question;
    std::array<std::string, 4> answers;
    int right;
};

// Texts as the builder takes them (one line, no tilde, no backquote in answers, never empty)
// that GIFT can hold: no byte 0x98, no blank at either end, no "\n" pair, no backslash at the
// end (it would escape the title's closing colons), not starting like a format marker, and no
// question that Aiken would take for an option or the answer line.
std::string randomText(std::mt19937& rng, bool isAnswer) {
    std::uniform_int_distribution<int> length(1, 24);
    std::uniform_int_distribution<int> byte(0x20, 0xFF);
    for (;;) {
        std::string text;
        const int n = length(rng);
        while (static_cast<int>(text.size()) < n) {
            const char c = static_cast<char>(byte(rng));
            if (c == '~' || c == '\x98' || (isAnswer && c == '`')) {
                continue;
            }
            text.push_back(c);
        }
        const bool looksLikeOption = text.size() >= 2 && text[0] >= 'A' && text[0] <= 'Z' &&
                                     (text[1] == '.' || text[1] == ')') &&
                                     (text.size() == 2 || text[2] == ' ');
        if (text.front() == ' ' || text.back() == ' ' || text.back() == '\\' ||
            text.find("\\n") != std::string::npos || text.front() == '[' || looksLikeOption ||
            text.rfind("ANSWER:", 0) == 0) {
            continue;
        }
        return text;
    }
}

std::string testText(const std::vector<Block>& blocks, bool withInfo) {
    std::string text;
    int n = 0;
    for (const Block& b : blocks) {
        text += FormatQuestionBlock(
            ++n, {withInfo ? b.info : std::string(), b.question, b.answers, b.right});
    }
    return text;
}

class RoundTrip : public ::testing::TestWithParam<unsigned> {};

TEST_P(RoundTrip, GiftGivesTheSameBytesAndAikenAllButTheInfoLine) {
    std::mt19937 rng(GetParam());
    std::uniform_int_distribution<int> count(1, 6);
    std::uniform_int_distribution<int> right(0, 3);
    std::vector<Block> blocks(static_cast<std::size_t>(count(rng)));
    for (Block& b : blocks) {
        b.info = randomText(rng, false);
        b.question = randomText(rng, false);
        for (std::string& a : b.answers) {
            a = randomText(rng, true);
        }
        b.right = right(rng);
    }
    TempDir dir;
    const std::string original = dir.Path("original.exm");
    ASSERT_FALSE(WriteTestFile(original, testText(blocks, true)));
    Conversion test;
    ASSERT_FALSE(ReadTestQuestions(original, test));

    const Conversion gift = WriteGift(test.questions);
    EXPECT_TRUE(gift.diagnostics.empty()) << test::ReportLines(gift.diagnostics).front();
    const Conversion fromGift = ReadGift(gift.text);
    EXPECT_TRUE(fromGift.diagnostics.empty()) << gift.text;
    const std::string back = dir.Path("back.exm");
    ASSERT_FALSE(WriteImportedTest(back, fromGift));
    EXPECT_EQ(ReadBytes(back), ReadBytes(original)) << gift.text;

    const Conversion aiken = WriteAiken(test.questions);
    const Conversion fromAiken = ReadAiken(aiken.text);
    EXPECT_TRUE(fromAiken.diagnostics.empty()) << aiken.text;
    const std::string expected = dir.Path("expected.exm");
    ASSERT_FALSE(WriteTestFile(expected, testText(blocks, false)));
    ASSERT_FALSE(WriteImportedTest(back, fromAiken));
    EXPECT_EQ(ReadBytes(back), ReadBytes(expected)) << aiken.text;
}

INSTANTIATE_TEST_SUITE_P(Seeds, RoundTrip, ::testing::Range(1u, 201u));

TEST(RoundTripTexts, GiftSpecialsAndEveryByteComeBack) {
    // Each printable byte once, in texts that also hold everything GIFT escapes.
    std::string all;
    for (int b = 0x21; b <= 0xFF; ++b) {
        if (b != '~' && b != '`' && b != 0x98) {
            all.push_back(static_cast<char>(b));
        }
    }
    const std::vector<Block> blocks = {
        {"::title:: {x}", "a = b # c { d } : e", {"=", "#", "%50%weight", all}, 3},
        {all, "\\{ \\ \\", {"->", "####", "{ }", "\\"}, 0},
    };
    TempDir dir;
    const std::string original = dir.Path("original.exm");
    ASSERT_FALSE(WriteTestFile(original, testText(blocks, true)));
    Conversion test;
    ASSERT_FALSE(ReadTestQuestions(original, test));
    const Conversion gift = WriteGift(test.questions);
    const Conversion fromGift = ReadGift(gift.text);
    EXPECT_TRUE(fromGift.diagnostics.empty()) << test::ReportLines(fromGift.diagnostics).front();
    const std::string back = dir.Path("back.exm");
    ASSERT_FALSE(WriteImportedTest(back, fromGift));
    EXPECT_EQ(ReadBytes(back), ReadBytes(original)) << gift.text;
}

struct ExportCase {
    const char* name;
    std::vector<std::string> lines; // test file lines before the EndLine, UTF-8
    std::string gift;               // what must be written
    std::vector<test::Expected> report;
};

class GiftExport : public ::testing::TestWithParam<ExportCase> {};

TEST_P(GiftExport, WritesWhatFitsAndReportsTheRest) {
    const ExportCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.Write("t.exm", examora::test::TestFileBytes(c.lines));
    Conversion test;
    ASSERT_FALSE(ReadTestQuestions(path, test));
    Conversion gift = WriteGift(test.questions);
    gift.diagnostics.insert(gift.diagnostics.begin(), test.diagnostics.begin(),
                            test.diagnostics.end());
    EXPECT_EQ(gift.text, c.gift);
    test::ExpectReport(gift.diagnostics, c.report);
}

const ExportCase kExportCases[] = {
    {"several_marks_each_right",
     {"", "1. Q", "`1. a", "`2. b", "3. c", "4. d"},
     "Q {\n\t=a\n\t=b\n\t~c\n\t~d\n}\n\n",
     {{"2: замечание", "верных ответов 2"}}},
    {"no_mark", {"I", "1. Q", "1. a", "2. b", "3. c", "4. d"}, "", {{"2: ошибка", "нет верного"}}},
    {"all_four_marked",
     {"I", "1. Q", "`1. a", "`2. b", "`3. c", "`4. d"},
     "",
     {{"2: ошибка", "кратким ответом"}}},
    {"incomplete_last_block",
     {"I", "1. Q", "`1. a", "2. b", "3. c", "4. d", "J", "2. R"},
     "::I:: Q {\n\t=a\n\t~b\n\t~c\n\t~d\n}\n\n",
     {{"7: ошибка", "последний вопрос неполон (2 строк из шести)"}}},
    {"tilde_inside_a_text_hides_the_rest",
     {"I", "1. Q", "`1. a", "2. b", "3. c", "4. d", "J~", "2. R", "`1. a", "2. b", "3. c", "4. d"},
     "::I:: Q {\n\t=a\n\t~b\n\t~c\n\t~d\n}\n\n",
     {{"7: ошибка", "тильда внутри текста"}}},
    {"backslash_ending_the_title",
     {"I\\", "1. Q", "`1. a", "2. b", "3. c", "4. d"},
     "",
     {{"1: ошибка", "обратной косой чертой"}}},
    {"blanks_at_the_ends",
     {"I", "1. Q ", "`1. a", "2. b", "3. c", "4. d"},
     "::I:: Q  {\n\t=a\n\t~b\n\t~c\n\t~d\n}\n\n",
     {{"2: предупреждение", "пробелы"}}},
};

INSTANTIATE_TEST_SUITE_P(Blocks, GiftExport, ::testing::ValuesIn(kExportCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GiftExportBytes, Byte98IsReportedAtItsColumn) {
    TempDir dir;
    const std::string path = dir.Write("t.exm", Cp1251("I\r\n1. Q\r\n`1. a") + "\x98" +
                                                    Cp1251("\r\n2. b\r\n3. c\r\n4. d\r\n~Окay!"));
    Conversion test;
    ASSERT_FALSE(ReadTestQuestions(path, test));
    const Conversion gift = WriteGift(test.questions);
    EXPECT_EQ(gift.text, "");
    test::ExpectReport(gift.diagnostics, {{"3:6: ошибка", "0x98"}});
}

} // namespace
} // namespace examora::formats
