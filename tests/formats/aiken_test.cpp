// SPDX-License-Identifier: GPL-3.0-or-later
// Aiken files written by hand from the format's documentation: the blocks each must give and the
// report lines it must print.
#include "aiken.h"
#include "formatstest.h"

#include <gtest/gtest.h>

namespace examora::formats {
namespace {

using test::BlocksText;
using test::Expected;

struct AikenCase {
    const char* name;
    std::string aiken;
    std::vector<std::string> blocks;
    std::vector<Expected> report;
};

class AikenFixture : public ::testing::TestWithParam<AikenCase> {};

TEST_P(AikenFixture, GivesTheBlocksAndTheReport) {
    const AikenCase& c = GetParam();
    const Conversion read = ReadAiken(c.aiken);
    EXPECT_EQ(TestTextOf(read.questions), BlocksText(c.blocks));
    test::ExpectReport(read.diagnostics, c.report);
}

const AikenCase kAikenCases[] = {
    {"full_stops",
     "What is the correct answer to this question?\n"
     "A. Is it this one?\n"
     "B. Maybe this answer?\n"
     "C. Possibly this one?\n"
     "D. Must be this one!\n"
     "ANSWER: D\n",
     {"", "1. What is the correct answer to this question?", "1. Is it this one?",
      "2. Maybe this answer?", "3. Possibly this one?", "`4. Must be this one!"},
     {}},
    {"brackets_and_two_questions",
     "Which river flows through Paris?\n"
     "A) Seine\n"
     "B) Thames\n"
     "C) Danube\n"
     "D) Volga\n"
     "ANSWER: A\n"
     "\n"
     "Сколько будет два плюс два?\n"
     "A) три\n"
     "B) четыре\n"
     "C) пять\n"
     "D) шесть\n"
     "ANSWER: B\n",
     {"", "1. Which river flows through Paris?", "`1. Seine", "2. Thames", "3. Danube",
      "4. Volga", //
      "", "2. Сколько будет два плюс два?", "1. три", "`2. четыре", "3. пять", "4. шесть"},
     {}},
    {"six_options",
     "Which LMS has the most quiz import formats?\n"
     "A) Moodle\n"
     "B) ATutor\n"
     "C) Claroline\n"
     "D) Blackboard\n"
     "E) WebCT\n"
     "F) Ilias\n"
     "ANSWER: A\n",
     {},
     {{"1: ошибка", "вариантов 6, а в тесте их ровно четыре"}}},
    {"no_blank_line_needed_after_the_answer",
     "First?\nA. a\nB. b\nC. c\nD. d\nANSWER: C\nSecond?\nA. e\nB. f\nC. g\nD. h\nANSWER: A\n",
     {"", "1. First?", "1. a", "2. b", "`3. c", "4. d", //
      "", "2. Second?", "`1. e", "2. f", "3. g", "4. h"},
     {}},
    {"question_on_two_lines",
     "Which river\nflows through Paris?\nA. Seine\nB. Thames\nC. Danube\nD. Volga\nANSWER: A\n",
     {},
     {{"2: ошибка", "вопрос должен занимать одну строку"}}},
    {"no_answer_line",
     "Which river flows through Paris?\nA. Seine\nB. Thames\nC. Danube\nD. Volga\n\n"
     "Next?\nA. a\nB. b\nC. c\nD. d\nANSWER: D\n",
     {"", "1. Next?", "1. a", "2. b", "3. c", "`4. d"},
     {{"1: ошибка", "нет строки «ANSWER: X»"}}},
    {"answer_letter_outside_the_options",
     "Pick?\nA. a\nB. b\nC. c\nD. d\nANSWER: E\n",
     {},
     {{"6: ошибка", "одна буква от A до D"}}},
    {"options_out_of_order",
     "Pick?\nA. a\nC. c\nB. b\nD. d\nANSWER: A\n",
     {},
     {{"3: ошибка", "по порядку"}}},
    {"byte_order_mark_and_crlf",
     "\xEF\xBB\xBFСтолица России?\r\nA. Москва\r\nB. Киев\r\nC. Минск\r\nD. Рига\r\nANSWER: A\r\n",
     {"", "1. Столица России?", "`1. Москва", "2. Киев", "3. Минск", "4. Рига"},
     {}},
    {"character_outside_windows_1251",
     "Сколько будет пять на три?\nA. 5 × 3\nB. 8\nC. 15\nD. 53\nANSWER: C\n",
     {},
     {{"2:6: ошибка", "U+00D7 MULTIPLICATION SIGN"}}},
    {"backquote_in_an_option",
     "Which key?\nA. `\nB. Tab\nC. Esc\nD. Q\nANSWER: A\n",
     {},
     {{"2:4: ошибка", "обратная кавычка"}}},
    {"moodle_reads_leniently",
     "Сколько будет два плюс два?\n"
     "\n"
     "A)три\n"
     "B)  четыре\n"
     "\n"
     "C. пять\n"
     "D) шесть\n"
     "ANSWER: B (четыре)\n",
     {"", "1. Сколько будет два плюс два?", "1. три", "`2. четыре", "3. пять", "4. шесть"},
     {}},
    {"full_stop_without_a_blank_is_text",
     "A.S. Pushkin wrote?\nA. Onegin\nB. Faust\nC. Hamlet\nD. Ulysses\nANSWER: A\n",
     {"", "1. A.S. Pushkin wrote?", "`1. Onegin", "2. Faust", "3. Hamlet", "4. Ulysses"},
     {}},
    {"two_letters_in_the_answer_line",
     "Pick?\nA. a\nB. b\nC. c\nD. d\nANSWER: AB\n",
     {},
     {{"6: ошибка", "одна буква от A до D"}}},
    {"empty_option",
     "Pick?\nA. a\nB.\nC. c\nD. d\nANSWER: A\n",
     {},
     {{"3: ошибка", "пустой вариант"}}},
    {"windows_1251_and_a_lone_carriage_return",
     "\xD7\xF2\xEE?\r\nA. \xE0\rb\r\nB. b\r\nC. c\r\nD. d\r\nANSWER: A\r\n",
     {},
     {{"замечание", "в кодировке Windows-1251"}, {"2:5: ошибка", "управляющий знак с кодом 0D"}}},
    {"tilde_in_the_question",
     "What does ~ mean?\nA. about\nB. exactly\nC. never\nD. always\nANSWER: A\n",
     {},
     {{"1:11: ошибка", "тильда"}}},
};

INSTANTIATE_TEST_SUITE_P(Documentation, AikenFixture, ::testing::ValuesIn(kAikenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AikenExport, InfoLineIsReportedAndSeveralOrNoMarksAreSkipped) {
    ExchangeQuestion kept;
    kept.line = 1;
    kept.info = "Info";
    kept.question = "Q?";
    kept.answers = {"a", "b", "c", "d"};
    kept.right = {false, true, false, false};
    ExchangeQuestion several = kept;
    several.line = 7;
    several.info.clear();
    several.right = {true, true, false, false};
    ExchangeQuestion none = kept;
    none.line = 13;
    none.info.clear();
    none.right = {};
    const Conversion written = WriteAiken({kept, several, none});
    EXPECT_EQ(written.text, "Q?\nA. a\nB. b\nC. c\nD. d\nANSWER: B\n\n");
    EXPECT_EQ(written.written, 1);
    test::ExpectReport(written.diagnostics,
                       {{"1: предупреждение", "пояснение «Info» не переносится"},
                        {"8: ошибка", "верных ответов 2"},
                        {"14: ошибка", "нет верного ответа"}});
}

// One cause for every question is shown three times and then counted.
TEST(AikenExport, AnInfoLineInEveryQuestionIsSummarised) {
    std::vector<ExchangeQuestion> questions;
    for (int n = 0; n < 6; ++n) {
        ExchangeQuestion q;
        q.line = 6 * n + 1;
        q.info = "Info " + std::to_string(n);
        q.question = "Q" + std::to_string(n) + "?";
        q.answers = {"a", "b", "c", "d"};
        q.right = {true, false, false, false};
        questions.push_back(q);
    }
    const Conversion written = WriteAiken(questions);
    EXPECT_EQ(written.written, 6);
    test::ExpectReport(written.diagnostics,
                       {{"1: предупреждение", "пояснение «Info 0» не переносится"},
                        {"7: предупреждение", "пояснение «Info 1» не переносится"},
                        {"13: предупреждение", "пояснение «Info 2» не переносится"},
                        {"19: предупреждение", "то же у других вопросов («вопрос «…»: пояснение "
                                               "«…» не переносится: в Aiken его нет»): ещё 3 "
                                               "(строки 19–31); показаны первые 3"}});
}

// Lines Moodle would not read as a question make it refuse the whole file, so they are left out.
TEST(AikenExport, QuestionsThatWouldSpoilTheFileAreLeftOut) {
    ExchangeQuestion kept;
    kept.line = 1;
    kept.question = "Q?";
    kept.answers = {"a", "b", "c", "d"};
    kept.right = {true, false, false, false};
    std::vector<ExchangeQuestion> questions;
    int line = 1;
    for (const char* text : {"?", "A) a", "B. b", "ANSWER: A", "Q\rR", "Q?"}) {
        ExchangeQuestion q = kept;
        q.line = line;
        q.question = text;
        questions.push_back(q);
        line += 6;
    }
    questions.back().answers[2].clear();
    questions.push_back(kept);
    questions.back().line = line;
    const Conversion written = WriteAiken(questions);
    EXPECT_EQ(written.text, "Q?\nA. a\nB. b\nC. c\nD. d\nANSWER: A\n\n");
    const std::string spoils = "откажется от всего файла";
    test::ExpectReport(written.diagnostics, {{"2: ошибка", spoils},
                                             {"8: ошибка", spoils},
                                             {"14: ошибка", spoils},
                                             {"20: ошибка", spoils},
                                             {"26:2: ошибка", "возврата каретки"},
                                             {"35: ошибка", "ответ 3 пуст"}});
}

// Question texts of every length around the sixteen-byte steps, with a character that needs a
// look of its own at every place: a letter outside А..я, a sign of three UTF-8 bytes, a
// backquote (plain in a question), or a lead byte without its second byte and a tilde, which are
// reported at their column. The answers' letters keep a broken byte from making the file read as
// Windows-1251.
TEST(AikenImport, TextsOfEveryLengthWithAnyCharacterAtAnyPlace) {
    // Cyrillic and Latin characters in turn, and their Windows-1251 bytes.
    const std::string pattern[] = {"Ж", "a", "Д", "b", "я", "z", "1", "Ш", " ", "р"};
    const std::string bytes = "\xC6"
                              "a"
                              "\xC4"
                              "b"
                              "\xFF"
                              "z"
                              "1"
                              "\xD8"
                              " "
                              "\xF0";
    struct Odd {
        const char* utf8;
        const char* cp1251; // null: reported
        const char* why;
    };
    const Odd odds[] = {{"ё", "\xB8", nullptr},  {"Ё", "\xA8", nullptr},
                        {"—", "\x97", nullptr},  {"`", "`", nullptr},
                        {"\\", "\\", nullptr},   {"\xD0", nullptr, "байты не в кодировке UTF-8"},
                        {"~", nullptr, "тильда"}};
    for (std::size_t length = 1; length <= 40; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (const Odd& odd : odds) {
                std::string text;
                std::string expected;
                for (std::size_t k = 0; k < length; ++k) {
                    // No blank at either end, where it would be trimmed.
                    const std::size_t kind = k == 0 || k + 1 == length ? 0 : k % std::size(pattern);
                    text += k == at ? std::string(odd.utf8) : pattern[kind];
                    expected += k == at && odd.cp1251 != nullptr ? std::string(odd.cp1251)
                                                                 : std::string(1, bytes[kind]);
                }
                const Conversion read = ReadAiken(text + "\nA. а\nB. б\nC. в\nD. г\nANSWER: A\n");
                const std::string where = "length " + std::to_string(length) + ", " + odd.utf8 +
                                          " at " + std::to_string(at);
                if (odd.cp1251 != nullptr) {
                    ASSERT_EQ(read.questions.size(), 1U) << where;
                    EXPECT_EQ(read.questions[0].question, expected) << where;
                } else {
                    EXPECT_TRUE(read.questions.empty()) << where;
                    test::ExpectReport(read.diagnostics,
                                       {{"1:" + std::to_string(at + 1) + ": ошибка", odd.why}});
                }
            }
        }
    }
}

} // namespace
} // namespace examora::formats
