// SPDX-License-Identifier: GPL-3.0-or-later
// Hand-made test files, each with one kind of fault, and the lines the checker must print.
#include "cp1251text.h"
#include "formatstest.h"
#include "linereader.h"
#include "testcheck.h"

#include <gtest/gtest.h>

namespace examora::formats {
namespace {

using examora::test::Cp1251;
using examora::test::TestFileBytes;
using examora::test::TwoQuestionExampleLines;
using test::Expected;

// Feeds whole test files, built in memory as bytes, to CheckTestBytes and hands the result to
// ExpectReport with the findings it must hold. The table in cases() starts from the twelve example
// lines, two blocks of six: an info line, a question and four answers, the right one marked with a
// backquote. Small helpers swap a line, and TestFileBytes or lfBytes turns the UTF-8 lines into
// file bytes. The tests after the table build longer or stranger files to pin down summaries,
// shifted blocks and input that is no test at all.
std::vector<std::string> example() {
    return TwoQuestionExampleLines();
}

std::vector<std::string> exampleWith(std::size_t index, const std::string& line) {
    std::vector<std::string> lines = example();
    lines[index] = line;
    return lines;
}

// Lines joined with "\n" (no CR) and the end line, in Windows-1251.
std::string lfBytes(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) {
        text += Cp1251(l) + "\n";
    }
    // No line break follows the end line, so exactly the twelve example lines end in a lone LF:
    // lf_only expects the first to be named and eleven more to be counted.
    return text + Cp1251("~Окay!");
}

// One row of the table. An empty report stands for a file without faults.
struct CheckCase {
    // Becomes part of the test's name, so it must be unique in the table and made of ASCII
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    std::string bytes;
    // Each entry pairs a place and severity with a piece of the message. The place is a line, or a
    // line and a column, both counted from 1.
    std::vector<Expected> report;
};

class CheckFixture : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckFixture, PrintsTheFaults) {
    test::ExpectReport(CheckTestBytes(GetParam().bytes), GetParam().report);
}

std::vector<CheckCase> cases() {
    std::vector<std::string> five = example();
    five.pop_back();
    std::vector<std::string> three = example();
    // Repeats the first block as a third, 18 lines in all. The copy then gets its own question
    // text and the number 3, since an unchanged one would add findings for a repeated question and
    // a number out of order.
    for (std::size_t k = 0; k < 6; ++k) {
        three.push_back(example()[k]);
    }
    three[12] = "Третий.";
    three[13] = "3. Третий вопрос?";
    std::vector<std::string> infoTilde = three;
    // The tilde follows ten letters, hence column 11. In the info line it loses question 2 and all
    // behind it; in the question line below, question 2 is cut short and just question 3 is lost.
    infoTilde[6] = "Сосчитайте~";
    std::vector<std::string> questionTilde = three;
    questionTilde[7] = "2. Сколько будет ~ два плюс два?";
    // The end line takes six bytes in Windows-1251, one for each character, so the cases that cut
    // size() - 6 drop it and keep the CRLF before it.
    const std::string clean = TestFileBytes(example());
    return {
        {"clean", clean, {}},
        {"last_block_of_five_lines", TestFileBytes(five), {{"7: ошибка", "из 5 строк"}}},
        {"no_right_answer",
         TestFileBytes(exampleWith(3, "2. Париж")),
         {{"2: ошибка", "нет верного ответа"}}},
        {"several_right_answers",
         TestFileBytes(exampleWith(4, "`3. Марсель")),
         {{"2: предупреждение", "верных ответов 2: каждый засчитывается верным"}}},
        {"answer_without_its_number",
         TestFileBytes(exampleWith(2, "1 Лион")),
         {{"3:1: ошибка", "«1. »"}}},
        {"answer_with_the_wrong_number",
         TestFileBytes(exampleWith(3, "`3. Париж")),
         {{"4:2: ошибка", "«2. »"}}},
        {"question_without_a_number",
         TestFileBytes(exampleWith(1, "Столица Франции — ...")),
         {{"2:1: предупреждение", "нет номера вопроса «1. »"}}},
        {"question_numbers_out_of_order",
         TestFileBytes(exampleWith(7, "5. Сколько будет два плюс два?")),
         {{"8:1: предупреждение", "номер вопроса 5, а по порядку он 2"}}},
        {"utf8_letters",
         [] {
             // The lines stay in UTF-8 and just the end line is converted, so the letters are the
             // fault and the end line is still found.
             std::string text;
             for (const std::string& l : example()) {
                 text += l + "\r\n";
             }
             return text + Cp1251("~Окay!");
         }(),
         {{"1:1: ошибка", "UTF-8"}}},
        {"utf8_byte_order_mark", "\xEF\xBB\xBF" + clean, {{"1:1: ошибка", "UTF-8"}}},
        {"utf16_byte_order_mark", "\xFF\xFE" + clean, {{"1:1: ошибка", "UTF-16"}}},
        {"lf_only", lfBytes(example()), {{"1: предупреждение", "(и ещё строк: 11)"}}},
        {"lone_cr",
         TestFileBytes(exampleWith(2, "1. Л\rион")),
         {{"3:5: предупреждение", "одиночный CR"}}},
        {"byte_1a_before_the_end_line",
         [] {
             std::string bytes = TestFileBytes(example());
             bytes.insert(bytes.find(Cp1251("Сосчитайте.")), "\x1A");
             return bytes;
         }(),
         {{"7:1: ошибка", "байт 1A до конечной строки"}}},
        {"no_end_line", clean.substr(0, clean.size() - 6), {{"12: ошибка", "нет конечной строки"}}},
        {"tilde_in_an_info_line",
         TestFileBytes(infoTilde),
         {{"7:11: ошибка", "не будут показаны никогда вопросы 2–3"}}},
        {"tilde_in_a_question_line",
         TestFileBytes(questionTilde),
         {{"8:18: ошибка", "вопрос 2 будет показан не полностью; не будут показаны никогда "
                           "вопросы 3"}}},
        {"text_after_the_end_line",
         clean + Cp1251("\r\nпотом"),
         {{"14: замечание", "после конечной строки"}}},
        {"other_end_line",
         TestFileBytes(example()).substr(0, clean.size() - 6) + "~",
         {{"13: замечание", "не «~Окay!»"}}},
        {"empty_texts",
         TestFileBytes(exampleWith(1, "1. ")),
         {{"2: предупреждение", "пустой текст вопроса"}}},
        {"empty_answer",
         TestFileBytes(exampleWith(4, "3. ")),
         {{"5: предупреждение", "пустой текст ответа"}}},
        {"equal_answers",
         TestFileBytes(exampleWith(5, "4. Лион")),
         {{"6: предупреждение", "ответ 4 совпадает с ответом 1"}}},
        {"equal_questions",
         TestFileBytes(exampleWith(7, "2. Столица Франции — ...")),
         {{"8: предупреждение", "такой же вопрос уже есть в строке 2"}}},
        {"backquote_inside_an_answer",
         TestFileBytes(exampleWith(2, "1. Ли`он")),
         {{"3:6: предупреждение", "обратная кавычка внутри строки ответа"},
          {"2: предупреждение", "верных ответов 2"}}},
    };
}

// Every row runs as a test of its own, so one failing row is shown by its name and does not stop
// the others.
INSTANTIATE_TEST_SUITE_P(Files, CheckFixture, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CheckBytes, Byte98IsNamedWithItsColumn) {
    std::string bytes = TestFileBytes(example());
    // Windows-1251 has one byte for each letter, so + 2 lands after «Ли». The «1. » takes columns
    // 1 to 3, the two letters 4 and 5, and the inserted byte 6.
    bytes.insert(bytes.find(Cp1251("Лион")) + 2, "\x98");
    test::ExpectReport(CheckTestBytes(bytes), {{"3:6: ошибка", "байт 0x98"}});
}

// One fault in every block is shown three times and then counted, however long the file.
TEST(CheckBytes, AFaultOfEveryBlockIsSummarised) {
    std::vector<std::string> lines;
    for (int n = 1; n <= 6; ++n) {
        const std::string number = std::to_string(n);
        std::string question = number + ". Вопрос ";
        question += number;
        lines.insert(lines.end(), {"", question, "1. а" + number, "2. б" + number, "3. в" + number,
                                   "4. г" + number});
    }
    test::ExpectReport(CheckTestBytes(TestFileBytes(lines)),
                       {{"2: ошибка", "у вопроса 1 нет верного ответа"},
                        {"8: ошибка", "у вопроса 2 нет верного ответа"},
                        {"14: ошибка", "у вопроса 3 нет верного ответа"},
                        {"20: ошибка", "ещё находок «нет верного ответа»: 3 (строки 20–32)"}});
}

// Each of these is one finding, never silence and never a cascade.
TEST(CheckBytes, FilesThatAreNoTestAreOneFinding) {
    std::string longLine = Cp1251("Пояснение\r\n1. ");
    longLine.append(LineReader::kMaxLineLength + 1, 'x');
    longLine += TestFileBytes(example());
    std::string utf16;
    for (char c : std::string("\r\n1. Question\r\n`1. a\r\n2. b\r\n3. c\r\n4. d\r\n~")) {
        // The braces make a string of two characters, the letter and a zero byte, which is how
        // UTF-16 little-endian writes ASCII. Round brackets would take c as a repeat count.
        utf16 += std::string{c, '\0'};
    }
    // Enough empty lines for blocks to be judged before the end shows that there are none.
    std::string blankLines;
    // A hundred lines make sixteen full blocks and four lines over.
    for (int k = 0; k < 100; ++k) {
        blankLines += "\r\n";
    }
    const std::pair<std::string, Expected> cases[] = {
        {"", {"1: ошибка", "в файле нет ни одного вопроса"}},
        {"\r\n\r\n  \r\n", {"1: ошибка", "в файле нет ни одного вопроса"}},
        {blankLines, {"1: ошибка", "в файле нет ни одного вопроса"}},
        {Cp1251("~Окay!"), {"1: ошибка", "в файле нет ни одного вопроса"}},
        {longLine, {"2: ошибка", "строка длиннее 64 МБ: программа не откроет такой файл"}},
        {"\xFF\xFE" + utf16, {"1:1: ошибка", "файл в кодировке UTF-16"}},
        {utf16, {"1:1: ошибка", "файл в кодировке UTF-16"}},
    };
    for (const auto& [bytes, expected] : cases) {
        test::ExpectReport(CheckTestBytes(bytes), {expected});
    }
}

// A line left out shows where the blocks begin to shift: one finding naming the line that is
// read in the wrong place, and nothing about the blocks behind it.
TEST(CheckBytes, AMissingOrExtraLineIsReportedOnceWhereTheBlocksShift) {
    std::vector<std::string> lines;
    for (int n = 1; n <= 6; ++n) {
        const std::string number = std::to_string(n);
        std::string question = number + ". Вопрос ";
        question += number;
        lines.insert(lines.end(),
                     {"Пояснение " + number, question, "`1. а" + number, "2. б", "3. в", "4. г"});
    }
    std::vector<std::string> missing = lines;
    missing.erase(missing.begin() + 10); // "3. в" of the second block
    std::vector<std::string> extra = lines;
    extra.insert(extra.begin() + 14, "лишняя строка");
    test::ExpectReport(
        CheckTestBytes(TestFileBytes(missing)),
        {{"11:1: ошибка", "строка ответа должна начинаться с «3. »"},
         {"12:1: ошибка", "строка ответа должна начинаться с «4. »"},
         {"14: ошибка", "вопрос 3 начинается на строке 13, а должен на строке 14: выше не хватает "
                        "строк: 1, и все вопросы дальше сдвинуты (строка 14 «`1. а3» читается как "
                        "текст вопроса 3)"}});
    test::ExpectReport(
        CheckTestBytes(TestFileBytes(extra)),
        {{"15:1: ошибка", "строка ответа должна начинаться с «1. »"},
         {"16:2: ошибка", "строка ответа должна начинаться с «2. »"},
         {"17:1: ошибка", "строка ответа должна начинаться с «3. »"},
         {"18: ошибка", "ещё находок «строка ответа начинается не с номера ответа»: 1"},
         {"20: ошибка", "вопрос 4 начинается на строке 21, а должен на строке 20: выше лишних "
                        "строк: 1"}});
}

// Question numbers past 9, 99 and 999 and texts kept over more questions than the text table
// first holds: a clean test of many blocks gives only the repeats put into it, and a line left
// out far down is found at its block.
TEST(CheckBytes, LongTestsKeepTheirNumbersAndTexts) {
    constexpr int kBlocks = 1200;
    std::vector<std::string> lines;
    for (int n = 1; n <= kBlocks; ++n) {
        const std::string number = std::to_string(n);
        // Questions 1000 and 1200 ask what questions 7 and 640 asked.
        const int asked = n == 1000 ? 7 : n == kBlocks ? 640 : n;
        lines.insert(lines.end(),
                     {"Пояснение " + number,
                      number + ". Вопрос номер " + std::to_string(asked) + "?", "`1. а" + number,
                      "2. б" + number, "3. в" + number, "4. г" + number});
    }
    test::ExpectReport(CheckTestBytes(TestFileBytes(lines)),
                       {{"5996: предупреждение", "такой же вопрос уже есть в строке 38"},
                        {"7196: предупреждение", "такой же вопрос уже есть в строке 3836"}});
    lines.erase(lines.begin() + std::ptrdiff_t{6} * 998 + 4); // "3. в999"
    // The repeats at questions 1000 and 1200 are no longer expected: from block 1000 on, the lines
    // are read one place off, and nothing behind the shift is reported.
    test::ExpectReport(CheckTestBytes(TestFileBytes(lines)),
                       {{"5993:1: ошибка", "строка ответа должна начинаться с «3. »"},
                        {"5994:1: ошибка", "строка ответа должна начинаться с «4. »"},
                        {"5996: ошибка", "вопрос 1000 начинается на строке 5995, а должен на "
                                         "строке 5996: выше не хватает строк: 1"}});
}

} // namespace
} // namespace examora::formats
