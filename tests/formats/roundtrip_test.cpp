// SPDX-License-Identifier: GPL-3.0-or-later
// A test the builder can write, taken to GIFT or Aiken and back, gives the same bytes.
#include "aiken.h"
#include "cp1251text.h"
#include "exchange.h"
#include "formatstest.h"
#include "gift.h"
#include "linereader.h"
#include "tempdir.h"
#include "testfile.h"

#include <gtest/gtest.h>
#include <random>

namespace examora::formats {
namespace {

using examora::test::Cp1251;
using examora::test::ReadBytes;
using examora::test::TempDir;

// Pieces that GIFT, Moodle's reading of it or a test file give a meaning of their own.
constexpr const char* kSpecialPieces[] = {
    "\\",         "\\n", "\\\\",       "\\=",  "\\~x", "[html]", "[plain]", "[moodle]",
    "[markdown]", "//",  "$CATEGORY:", "%",    "%50%", "%100%",  "::",      "{",
    "}",          "=",   "#",          "####", ":",    "->",     "<b>",     "&amp;",
    "&",          "<",   "\t",         "T",    "{#1}", "\\:"};

// Texts as the builder takes them (one line, no tilde, no backquote in answers, never empty)
// that carry over as they are: no byte 0x98, no control character, no blank at either end.
// Random bytes, with the pieces above put in often.
std::string randomText(std::mt19937& rng, bool isAnswer) {
    std::uniform_int_distribution<int> length(1, 24);
    std::uniform_int_distribution<int> byte(0x20, 0xFF);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(kSpecialPieces) - 1);
    std::bernoulli_distribution special(0.3);
    for (;;) {
        std::string text;
        const int n = length(rng);
        while (static_cast<int>(text.size()) < n) {
            if (special(rng)) {
                text += kSpecialPieces[piece(rng)];
                continue;
            }
            const char c = static_cast<char>(byte(rng));
            if (c != '~' && c != '\x98' && !(isAnswer && c == '`')) {
                text.push_back(c);
            }
        }
        const auto blank = [](char c) { return c == ' ' || c == '\t'; };
        if (text.find('~') != std::string::npos ||
            (isAnswer && text.find('`') != std::string::npos) || blank(text.front()) ||
            blank(text.back())) {
            continue;
        }
        return text;
    }
}

// Aiken has no escapes: Moodle takes a question line that is one character, looks like an
// option or like the answer line for something else, and the writer leaves such questions out.
bool aikenCanHold(const std::string& question) {
    const bool looksLikeOption =
        question.size() >= 2 && question[0] >= 'A' && question[0] <= 'Z' &&
        (question[1] == ')' || (question[1] == '.' && (question.size() == 2 || question[2] == ' ' ||
                                                       question[2] == '\t')));
    return question.size() >= 2 && !looksLikeOption && question.rfind("ANSWER:", 0) != 0;
}

std::string testText(const std::vector<ExchangeQuestion>& questions, bool withInfo) {
    std::vector<ExchangeQuestion> copy = questions;
    for (ExchangeQuestion& q : copy) {
        q.info = withInfo ? q.info : std::string();
    }
    return TestTextOf(copy);
}

// The formats that carry the info line; the Windows build has no Moodle XML.
constexpr ExchangeFormat kFormatsWithInfo[] = {
    ExchangeFormat::Gift,
#ifdef EXAMORA_MOODLE_XML
    ExchangeFormat::MoodleXml,
#endif
};

class RoundTrip : public ::testing::TestWithParam<unsigned> {};

// A test written to GIFT and read back by our reader, which follows Moodle's rules (escapes read
// from left to right, a format marker at the start of a text, weights only right after the
// "=" or "~"), gives the same bytes and reports nothing; so do Moodle XML and, but for the info
// line, Aiken.
TEST_P(RoundTrip, GiftAndXmlGiveTheSameBytesAndAikenAllButTheInfoLine) {
    std::mt19937 rng(GetParam());
    std::uniform_int_distribution<int> count(1, 6);
    std::uniform_int_distribution<int> marks(1, 15);
    std::vector<ExchangeQuestion> questions(static_cast<std::size_t>(count(rng)));
    for (ExchangeQuestion& q : questions) {
        q.question = randomText(rng, false);
        // Moodle cuts a name at "<"; a name that is the question's text is no info line.
        do {
            q.info = randomText(rng, false);
        } while (q.info.find('<') != std::string::npos || q.info == q.question);
        for (std::string& a : q.answers) {
            a = randomText(rng, true);
        }
        const int mask = marks(rng);
        for (int k = 0; k < 4; ++k) {
            q.right[static_cast<std::size_t>(k)] = (mask >> k & 1) != 0;
        }
    }
    TempDir dir;
    const std::string original = dir.Path("original.exm");
    ASSERT_FALSE(WriteTestFile(original, testText(questions, true)));
    Conversion test;
    ASSERT_FALSE(ReadTestQuestions(original, test));

    for (const ExchangeFormat format : kFormatsWithInfo) {
        const Conversion written = WriteExchange(format, test.questions);
        for (const Diagnostic& d : written.diagnostics) {
            EXPECT_EQ(d.severity, Severity::Note) << FormatDiagnostic("", d); // several right
        }
        const Conversion read = ReadExchange(format, written.text);
        for (const Diagnostic& d : read.diagnostics) {
            EXPECT_EQ(d.severity, Severity::Warning) << FormatDiagnostic("", d) << "\n"
                                                     << written.text;
            EXPECT_NE(d.text.find("верных ответов"), std::string::npos) << FormatDiagnostic("", d);
        }
        const std::string back = dir.Path("back.exm");
        ASSERT_FALSE(WriteImportedTest(back, read));
        EXPECT_EQ(ReadBytes(back), ReadBytes(original)) << written.text;
    }

    std::vector<ExchangeQuestion> single;
    for (ExchangeQuestion q : test.questions) {
        if (aikenCanHold(q.question)) {
            const bool first = q.right[0];
            q.right = {};
            q.right[first ? 0 : 1] = true;
            single.push_back(q);
        }
    }
    const Conversion aiken = WriteAiken(single);
    const Conversion fromAiken = ReadAiken(aiken.text);
    EXPECT_TRUE(fromAiken.diagnostics.empty()) << aiken.text;
    const std::string expected = dir.Path("expected.exm");
    ASSERT_FALSE(WriteTestFile(expected, testText(single, false)));
    const std::string back = dir.Path("back.exm");
    ASSERT_FALSE(WriteImportedTest(back, fromAiken));
    EXPECT_EQ(ReadBytes(back), ReadBytes(expected)) << aiken.text;
}

INSTANTIATE_TEST_SUITE_P(Seeds, RoundTrip, ::testing::Range(1u, 201u));

// An export takes its texts from the lines as the reader holds them: blocks whose lines reach
// across the reader's buffer, or are longer than it, come out as the same questions written
// from memory, an answer with a backquote past its front among them.
TEST(ExportFromTheFile, LinesAcrossTheReadBufferComeOutWhole) {
    constexpr std::size_t kSizes[] = {LineReader::kBufferSize / 3, 17, LineReader::kBufferSize - 2,
                                      LineReader::kBufferSize + 3, 1,  LineReader::kBufferSize / 2};
    std::vector<std::string> lines;
    std::vector<ExchangeQuestion> questions(9);
    std::size_t n = 0;
    // A text of its own for each line, so that one taken from a buffer read again shows.
    const auto text = [&n, &kSizes] {
        const std::size_t size = kSizes[n % std::size(kSizes)];
        std::string t = "t" + std::to_string(n) + " ";
        t.append(size, static_cast<char>('a' + n % 26));
        ++n;
        return t;
    };
    for (std::size_t i = 0; i < questions.size(); ++i) {
        ExchangeQuestion& q = questions[i];
        q.info = text();
        q.question = text();
        lines.push_back(q.info);
        lines.push_back(std::to_string(i + 1) + ". " + q.question);
        for (std::size_t k = 0; k < 4; ++k) {
            q.answers[k] = text();
            q.right[k] = k == i % 4;
            std::string line = std::to_string(k + 1) + ". " + q.answers[k];
            if (q.right[k]) {
                // A backquote inside the line marks it as one in front does.
                line.insert(i % 2 == 0 ? 0 : line.size() / 2, 1, CorrectMark);
            }
            lines.push_back(line);
        }
    }
    TempDir dir;
    const std::string path = dir.Write("long.exm", examora::test::TestFileBytes(lines));
    for (const ExchangeFormat format :
         {ExchangeFormat::Gift, ExchangeFormat::Aiken, ExchangeFormat::MoodleXml}) {
        std::string written;
        Conversion out;
        ASSERT_FALSE(ExportTest(
            format, path,
            [&written](std::string_view piece) -> std::optional<FileError> {
                written.append(piece);
                return std::nullopt;
            },
            out));
        EXPECT_EQ(out.found, 9);
        const std::string expected = WriteExchange(format, questions).text;
        EXPECT_EQ(written.size(), expected.size());
        EXPECT_TRUE(written == expected) << "format " << static_cast<int>(format);
    }
}

TEST(RoundTripTexts, GiftSpecialsAndEveryByteComeBack) {
    // Each printable byte once, in texts that also hold everything GIFT escapes.
    std::string all;
    for (int b = 0x21; b <= 0xFF; ++b) {
        if (b != '~' && b != '`' && b != 0x98) {
            all.push_back(static_cast<char>(b));
        }
    }
    std::vector<ExchangeQuestion> questions(2);
    questions[0].info = "::title:: {x}";
    questions[0].question = "a = b # c { d } : e";
    questions[0].answers = {"=", "#", "%50%weight", all};
    questions[0].right = {false, false, false, true};
    questions[1].info = all;
    questions[1].question = "\\{ \\ \\";
    questions[1].answers = {"->", "####", "{ }", "\\"};
    questions[1].right = {true, false, false, false};
    TempDir dir;
    const std::string original = dir.Path("original.exm");
    ASSERT_FALSE(WriteTestFile(original, testText(questions, true)));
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
    {"all_four_marked_keep_a_full_weight_instead_of_an_equals_sign",
     {"I", "1. Q", "`1. a", "`2. b", "`3. c", "`4. d"},
     "::I:: Q {\n\t=a\n\t=b\n\t=c\n\t~%100%d\n}\n\n",
     {{"2: замечание", "верных ответов 4"}}},
    {"incomplete_last_block",
     {"I", "1. Q", "`1. a", "2. b", "3. c", "4. d", "J", "2. R"},
     "::I:: Q {\n\t=a\n\t~b\n\t~c\n\t~d\n}\n\n",
     {{"7: ошибка", "последний вопрос неполон (2 строк из шести)"}}},
    {"tilde_inside_a_text_hides_the_rest",
     {"I", "1. Q", "`1. a", "2. b", "3. c", "4. d", "J~", "2. R", "`1. a", "2. b", "3. c", "4. d"},
     "::I:: Q {\n\t=a\n\t~b\n\t~c\n\t~d\n}\n\n",
     {{"7: ошибка", "тильда внутри текста"}}},
    {"backslashes_are_doubled",
     {"I\\", "1. \\(2^3\\) a\\=b \\n", "`1. \\", "2. \\#", "3. c:", "4. d"},
     "::I\\\\:: \\\\(2^3\\\\) a\\\\\\=b \\\\n {\n\t=\\\\\n\t~\\\\\\#\n\t~c\\:\n\t~d\n}\n\n",
     {}},
    {"texts_that_start_like_markup_get_their_format_in_front",
     {"", "1. [html]Q", "`1. %50%a", "2. [plain]b", "3. c", "4. d", //
      "", "2. // not a comment", "`1. a", "2. b", "3. c", "4. d",   //
      "", "3. $CATEGORY: x", "`1. a", "2. b", "3. c", "4. d"},
     "[moodle][html]Q {\n\t=[moodle]%50%a\n\t~[moodle][plain]b\n\t~c\n\t~d\n}\n\n"
     "[moodle]// not a comment {\n\t=a\n\t~b\n\t~c\n\t~d\n}\n\n"
     "[moodle]$CATEGORY\\: x {\n\t=a\n\t~b\n\t~c\n\t~d\n}\n\n",
     {}},
    {"markup_in_a_text_makes_the_question_plain",
     {"I", "1. Is 2 < 3?", "`1. yes", "2. a &amp; b", "3. [html]c", "4. d"},
     "::I:: [plain]Is 2 < 3? {\n\t=yes\n\t~a &amp; b\n\t~[plain][html]c\n\t~d\n}\n\n",
     {}},
    {"names_as_moodle_cuts_them",
     {"Раздел <1>", "1. Q", "`1. a", "2. b", "3. c", "4. d"},
     "::Раздел <1>:: Q {\n\t=a\n\t~b\n\t~c\n\t~d\n}\n\n",
     {{"1: предупреждение", "Moodle сократит название до «Раздел» (до первого знака «<»)"}}},
    {"empty_answer_and_lone_carriage_return",
     {"I", "1. Q", "`1. a", "2.", "3. c", "4. d", //
      "J", "2. Q\rR", "`1. a", "2. b", "3. c", "4. d"},
     "",
     {{"4: ошибка", "ответ 2 пуст"}, {"8:5: ошибка", "возврата каретки"}}},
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
