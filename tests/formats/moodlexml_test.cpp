// SPDX-License-Identifier: GPL-3.0-or-later
// Moodle XML files written by hand from the format's documentation: the blocks each must give and
// the report lines it must print; and what the writer gives for a test.
#include "cp1251text.h"
#include "formatstest.h"
#include "moodlexml.h"

#include <gtest/gtest.h>

namespace examora::formats {
namespace {

using examora::test::Cp1251;
using test::BlocksText;
using test::Expected;

// One row of the table: a whole input file and what reading it must yield. A question takes six
// entries in blocks: the info line, the numbered question and four numbered answers, with a
// backquote in front of each right one. A row whose question is refused leaves blocks empty and
// lists the reason in report.
struct XmlCase {
    // Becomes part of the test's name, so it has to be unique in the table and keep to ASCII
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    // Holds bytes rather than C text: the UTF-16 row contains zero bytes, and a const char* would
    // end at the first of them.
    std::string xml;
    std::vector<std::string> blocks; // the test file's lines, UTF-8
    // Each entry pairs the start of a finding, its place and severity, with words from its
    // message. The list stays empty where the input gives no finding.
    std::vector<Expected> report;
};

// Carries no state of its own; it only ties the rows of kXmlCases to the test body below.
class XmlFixture : public ::testing::TestWithParam<XmlCase> {};

// The checks are EXPECT and not ASSERT, so a failing row shows its questions, its count and its
// report in one run.
TEST_P(XmlFixture, GivesTheBlocksAndTheReport) {
    const XmlCase& c = GetParam();
    const Conversion read = ReadMoodleXml(c.xml);
    // Questions are compared in the form they take in a test file, which covers the info line,
    // numbering, order and right marks in a single comparison.
    EXPECT_EQ(TestTextOf(read.questions), BlocksText(c.blocks));
    // Six lines make one question, so a row with six lines expects 1 written and an empty row
    // expects 0. A row with a stray or lost line would be rounded down here, but the comparison
    // above would still fail.
    EXPECT_EQ(read.written, static_cast<int>(c.blocks.size() / 6));
    test::ExpectReport(read.diagnostics, c.report);
}

// A multiple-choice question as a question bank export writes it, with the answers given.
std::string multichoice(const std::string& name, const std::string& text,
                        const std::string& answers, const std::string& extra = "") {
    return "  <question type=\"multichoice\">\n"
           "    <name><text>" +
           name +
           "</text></name>\n"
           "    <questiontext format=\"html\"><text>" +
           text +
           "</text></questiontext>\n"
           "    <single>true</single>\n" +
           extra + answers + "  </question>\n";
}

// The fraction is a string so that a row can choose its spelling, such as "0.0000000" for a wrong
// answer. As in multichoice, the text is not escaped; without line breaks in it, each answer takes
// exactly one line.
std::string answer(const std::string& fraction, const std::string& text,
                   const std::string& format = "html") {
    return "    <answer fraction=\"" + fraction + "\" format=\"" + format + "\"><text>" + text +
           "</text></answer>\n";
}

// The questions in a file with the given XML declaration and document type.
std::string quizAfter(const std::string& prolog, const std::string& questions) {
    return prolog + "<quiz>\n" + questions + "</quiz>\n";
}

// The usual one-line prolog. Rows that test the declaration or the document type call quizAfter
// themselves.
std::string quiz(const std::string& questions) {
    return quizAfter("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", questions);
}

// Four answers with the first one right, the smallest set the reader accepts without a finding. It
// has to stand above kXmlCases, whose initialisers read it: objects at namespace scope in one
// source file are initialised in the order they are written.
const std::string kAbcd =
    answer("100", "a") + answer("0", "b") + answer("0", "c") + answer("0", "d");

// Places come in two forms. A finding about a question or an answer names its line alone; one
// about a character or broken XML adds a column. Columns count characters, not bytes: in "Ёж
// \xFF?" the text starts at 39 and the bad byte is at 42, though the two Cyrillic letters take two
// bytes each. A character with no place in Windows-1251 is reported at the start of its text,
// hence 5:39 for a minus sign further in. For a mismatched closing tag the column is that of the
// name after "</", as in 4:20.
const XmlCase kXmlCases[] = {
    {"question_bank_export",
     quiz("  <question type=\"category\">\n"
          "    <category><text>$course$/top/География</text></category>\n"
          "  </question>\n" +
          multichoice("Столицы",
                      "<![CDATA[<p dir=\"ltr\" style=\"text-align: left;\">Столица "
                      "Франции &mdash; это?</p>]]>",
                      answer("0", "<![CDATA[<p>Лион</p>]]>") +
                          answer("100", "&lt;p&gt;Париж&lt;/p&gt;") +
                          answer("0", "a &lt; b &amp; &lt;![CDATA[", "plain_text") +
                          answer("0.0000000", "Марсель"),
                      "    <shuffleanswers>true</shuffleanswers>\n")),
     {"Столицы", "1. Столица Франции — это?", "1. Лион", "`2. Париж", "3. a < b & <![CDATA[",
      "4. Марсель"},
     {{"3: замечание", "категория «$course$/top/География» не переносится"}}},
    {"markup_that_shows_something_is_reported",
     quiz(multichoice("F", "<![CDATA[<p>Где <b>жирный</b> шрифт?</p>]]>", kAbcd)),
     {"F", "1. Где жирный шрифт?", "`1. a", "2. b", "3. c", "4. d"},
     {{"3: предупреждение", "разметка удалена"}}},
    {"other_question_types_are_reported",
     quiz("  <question type=\"truefalse\"><name><text>TF</text></name></question>\n"
          "  <question type=\"shortanswer\"><name><text>SA</text></name></question>\n"
          "  <question type=\"essay\"><name><text>E</text></name></question>\n"
          "  <question type=\"matching\"><name><text>M</text></name></question>\n"
          "  <question type=\"cloze\"><name><text>C</text></name></question>\n"
          "  <question type=\"ordering\"><name><text>O</text></name></question>\n"),
     {},
     {{"3: ошибка", "«TF»: вопрос «верно/неверно»"},
      {"4: ошибка", "«SA»: вопрос с кратким ответом"},
      {"5: ошибка", "«E»: вопрос эссе"},
      {"6: ошибка", "«M»: вопрос на соответствие"},
      {"7: ошибка", "«C»: вопрос с вложенными ответами"},
      {"8: ошибка", "«O»: вопрос типа «ordering»"}}},
    {"three_answers",
     quiz(multichoice("T", "Pick", answer("100", "a") + answer("0", "b") + answer("0", "c"))),
     {},
     {{"3: ошибка", "ответов 3, а в тесте их ровно четыре"}}},
    {"partial_fraction",
     quiz(multichoice("P", "Pick",
                      answer("50", "a") + answer("50", "b") + answer("0", "c") + answer("0", "d"))),
     {},
     {{"7: ошибка", "частичный вес ответа (50 %)"}}},
    {"several_answers_with_checkboxes",
     quiz("  <question type=\"multichoice\">\n"
          "    <name><text>S</text></name>\n"
          "    <questiontext format=\"plain_text\"><text>Pick</text></questiontext>\n"
          "    <single>false</single>\n" +
          kAbcd + "  </question>\n"),
     {"S", "1. Pick", "`1. a", "2. b", "3. c", "4. d"},
     {{"3: предупреждение", "вопрос с несколькими ответами (флажки)"}}},
    {"several_full_answers",
     quiz(multichoice("S", "Pick",
                      answer("100", "a") + answer("100", "b") + answer("0", "c") +
                          answer("0", "d"))),
     {"S", "1. Pick", "`1. a", "`2. b", "3. c", "4. d"},
     {{"3: предупреждение", "верных ответов 2"}}},
    {"feedback_and_files_are_dropped_with_a_warning",
     quiz(multichoice("F", "<![CDATA[Pick<img src=\"@@PLUGINFILE@@/a.png\">]]>",
                      "    <answer fraction=\"100\"><text>a</text>"
                      "<feedback><text>Верно!</text></feedback></answer>\n" +
                          answer("0", "b") + answer("0", "c") + answer("0", "d"),
                      "    <file name=\"a.png\" encoding=\"base64\">iVBORw0KGgo=</file>\n")),
     {"F", "1. Pick", "`1. a", "2. b", "3. c", "4. d"},
     {{"3: предупреждение", "разметка удалена"},
      {"3: предупреждение", "отзывы и подсказки"},
      {"3: предупреждение", "вложенные файлы"}}},
    {"name_that_is_the_text_is_no_info_line",
     quiz(multichoice("Pick", "Pick", kAbcd)),
     {"", "1. Pick", "`1. a", "2. b", "3. c", "4. d"},
     {}},
    {"line_breaks_in_plain_text",
     quiz("  <question type=\"multichoice\">\n"
          "    <name><text>L</text></name>\n"
          "    <questiontext format=\"plain_text\"><text>Two\nlines &lt;b&gt;</text>"
          "</questiontext>\n" +
          kAbcd + "  </question>\n"),
     {"L", "1. Two lines <b>", "`1. a", "2. b", "3. c", "4. d"},
     {{"3: предупреждение", "перевод строки внутри текста заменён пробелом"}}},
    {"character_outside_windows_1251",
     quiz(multichoice("M", "5 &#8722; 3?", kAbcd)),
     {},
     {{"5:39: ошибка", "U+2212 MINUS SIGN"}}}, // the start of the text
    {"empty_answer",
     quiz(multichoice("E", "Pick",
                      answer("100", "a") + answer("0", "<p></p>") + answer("0", "c") +
                          answer("0", "d"))),
     {},
     {{"8: ошибка", "ответ 2 пуст"}}},
    {"unknown_text_format",
     quiz("  <question type=\"multichoice\">\n"
          "    <name><text>U</text></name>\n"
          "    <questiontext format=\"wiki\"><text>Pick</text></questiontext>\n" +
          kAbcd + "  </question>\n"),
     {},
     {{"5: ошибка", "неизвестный формат текста «wiki»"}}},
    {"malformed_xml",
     "<?xml version=\"1.0\"?>\n<quiz>\n  <question type=\"multichoice\">\n"
     "    <name><text>x</name>\n</quiz>\n",
     {},
     {{"4:20: ошибка", "не читается как XML: закрывающий тег не совпадает"}}},
    {"no_quiz_element",
     "<?xml version=\"1.0\"?>\n<questions/>\n",
     {},
     {{"1: ошибка", "нет элемента <quiz>"}}},
    {"entities_other_than_xmls_five_stay_as_written",
     quiz(multichoice("N", "Цена&nbsp;&mdash; &euro;5?", kAbcd)),
     {"N", "1. Цена\u00A0— €5?", "`1. a", "2. b", "3. c", "4. d"},
     {}},
    // Declared entities that would grow to gigabytes: nothing is ever expanded.
    {"declared_entities_are_never_expanded",
     quizAfter("<?xml version=\"1.0\"?>\n<!DOCTYPE quiz [\n<!ENTITY a \"aaaaaaaaaa\">\n"
               "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
               "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n]>\n",
               multichoice("B", "&c;",
                           answer("100", "&c;", "plain_text") + answer("0", "b") +
                               answer("0", "c") + answer("0", "d"))),
     {"B", "1. &c;", "`1. &c;", "2. b", "3. c", "4. d"},
     {}},
    {"blanks_around_sections_and_comments_inside_texts_are_dropped",
     quiz(multichoice("C", "\n      <![CDATA[Где?]]>\n    ",
                      answer("100", "a<!-- x -->b") + answer("0", " <![CDATA[ c ]]> ") +
                          answer("0", "<![CDATA[d]]><![CDATA[e]]>") + answer("0", "f"))),
     {"C", "1. Где?", "`1. ab", "2. c", "3. de", "4. f"},
     {}},
    {"cr_lf_inside_a_cdata_section_is_one_line_break",
     quiz("  <question type=\"multichoice\">\n"
          "    <name><text>R</text></name>\n"
          "    <questiontext format=\"plain_text\"><text><![CDATA[Две\r\nстроки]]></text>"
          "</questiontext>\n" +
          kAbcd + "  </question>\n"),
     {"R", "1. Две строки", "`1. a", "2. b", "3. c", "4. d"},
     {{"3: предупреждение", "перевод строки внутри текста заменён пробелом"}}},
    {"declared_encoding_is_not_followed",
     quizAfter("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n", multichoice("Е", "Ёж?", kAbcd)),
     {"Е", "1. Ёж?", "`1. a", "2. b", "3. c", "4. d"},
     {}},
    // A fault after complete questions: the file is no XML, nothing of it is carried.
    {"malformed_after_a_question_carries_nothing",
     quiz(multichoice("A", "A?", kAbcd) + "  <question>\n"),
     {},
     {{"13:3: ошибка", "не читается как XML: закрывающий тег не совпадает"}}},
    {"bytes_that_are_no_utf8",
     quiz(multichoice("Ёж", "Ёж \xFF?", kAbcd)),
     {},
     {{"5:42: ошибка", "не читается как XML: знак, которого не может быть в XML"}}},
    {"utf16_is_read",
     std::string("\xFF\xFE<\0q\0u\0i\0z\0/\0>\0", 16),
     {},
     {{"замечание", "UTF-16"}}},
};

// The lambda makes a failure show the row's name, such as three_answers, where GoogleTest would
// otherwise give a bare index.
INSTANTIATE_TEST_SUITE_P(Documentation, XmlFixture, ::testing::ValuesIn(kXmlCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Lines past 65,535 and texts longer than the pieces the file is handed over in: each finding
// still names the line and column of the text's start.
TEST(MoodleXmlImport, FarLinesAndLongSectionsKeepTheirPlaces) {
    const std::string blankLines(70000, '\n');
    const std::string longText(std::size_t{300} * 1024, 'x');
    // L is carried; M is refused for its minus sign and T for having three answers. In M the sign
    // comes after the long text, so its place has to be remembered from the text's start. M also
    // holds two CR LF pairs, each of which must count as one line: M then runs from 70012 to 70022
    // and T starts on 70023.
    const Conversion read = ReadMoodleXml(quiz(
        blankLines + multichoice("L", "<![CDATA[" + longText + "]]>", kAbcd) +
        multichoice("M", "<![CDATA[\r\n" + longText + "\r\n\xE2\x88\x92]]>",
                    answer("100", "a") + answer("0", "b") + answer("0", "c") + answer("0", "d")) +
        multichoice("T", "Pick", answer("100", "a") + answer("0", "b") + answer("0", "c"))));
    // An ASSERT, because the lines below index the first question and must not run on an empty
    // list.
    ASSERT_EQ(read.questions.size(), 1U);
    EXPECT_EQ(read.questions[0].question, longText);
    EXPECT_EQ(read.questions[0].line, 70003);
    // Column 48 is the text's usual 39 plus the nine characters that open the CDATA section, so
    // the place is that of the content and not of the markup before it.
    test::ExpectReport(read.diagnostics,
                       {{"70014:48: ошибка", "U+2212 MINUS SIGN"}, {"70023: ошибка", "ответов 3"}});
}

// The counters tell the user how much was carried, so a question that is refused still counts as
// found, while a category, which is no question, does not.
TEST(MoodleXmlImport, CountsQuestionsButNotCategories) {
    // Of the three elements, the essay and the multiple-choice question make found 2, and only the
    // latter can be written.
    const Conversion read = ReadMoodleXml(
        quiz("<question type=\"category\"><category><text>c</text></category></question>\n" +
             multichoice("A", "A?", kAbcd) +
             "<question type=\"essay\"><name><text>E</text></name></question>\n"));
    EXPECT_EQ(read.found, 2);
    EXPECT_EQ(read.written, 1);
}

TEST(ExchangeFormatDetection, FollowsTheContent) {
    // The first two rows show that a byte order mark or blanks may come before the XML. The last
    // two hold the signs of another format in the wrong spot: a quiz tag inside a GIFT comment,
    // and "ANSWER:" in the middle of a line instead of at its start.
    const std::pair<std::string, ExchangeFormat> cases[] = {
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<quiz/>", ExchangeFormat::MoodleXml},
        {"\n  <quiz>\n</quiz>", ExchangeFormat::MoodleXml},
        {"Q?\nA. a\nB. b\nANSWER: A\n", ExchangeFormat::Aiken},
        {"// <quiz>\nQ {=a ~b}\n", ExchangeFormat::Gift},
        {"Q? {=ANSWER: a ~b}\n", ExchangeFormat::Gift},
    };
    for (const auto& [text, format] : cases) {
        // The text is printed on failure because the rows have no names.
        EXPECT_EQ(DetectFormat(text), format) << text;
    }
}

// Covers what the writer must escape, how it names a question without an info line, and that its
// own output reads back as the same questions.
TEST(MoodleXmlExport, WritesPlainTextQuestionsInTheirOrder) {
    ExchangeQuestion q;
    q.line = 1;
    // Questions hold their texts in Windows-1251, while the expected XML below is UTF-8, so this
    // also checks the conversion.
    q.info = Cp1251("Знаки");
    // In character data "<" and "&" must be escaped, and so must the ">" of "]]>", which XML
    // forbids there. The quotes may stay as they are.
    q.question = Cp1251("Что значит \"a < b & c\" в ]]> тексте?");
    q.answers = {"<![CDATA[", "b", "c", "d"};
    // Two right answers: both get the fraction 100, and the writer adds a note.
    q.right = {false, true, false, true};
    ExchangeQuestion unnamed = q;
    unnamed.line = 7;
    // With no info line the question's text serves as the name, here "Q". The reader drops a name
    // equal to the text, so the info line is empty again after the way back.
    unnamed.info.clear();
    unnamed.question = "Q";
    unnamed.answers = {"a", "b", "c", "d"};
    unnamed.right = {true, false, false, false};
    const Conversion written = WriteMoodleXml({q, unnamed});
    const std::string answerTail = "  </answer>\n";
    // Shared by both questions: single stays true even for the one with two right answers.
    const std::string head = "  <defaultgrade>1</defaultgrade>\n"
                             "  <penalty>0</penalty>\n"
                             "  <hidden>0</hidden>\n"
                             "  <single>true</single>\n"
                             "  <shuffleanswers>0</shuffleanswers>\n"
                             "  <answernumbering>123</answernumbering>\n";
    // The text is placed as given, so callers pass it already escaped.
    const auto answerXml = [&](const char* fraction, const char* text) {
        return std::string("  <answer fraction=\"") + fraction +
               "\" format=\"plain_text\">\n    <text>" + text + "</text>\n" + answerTail;
    };
    EXPECT_EQ(written.text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n"
                            "<question type=\"multichoice\">\n"
                            "  <name>\n    <text>Знаки</text>\n  </name>\n"
                            "  <questiontext format=\"plain_text\">\n"
                            "    <text>Что значит \"a &lt; b &amp; c\" в ]]&gt; тексте?</text>\n"
                            "  </questiontext>\n" +
                                head + answerXml("0", "&lt;![CDATA[") + answerXml("100", "b") +
                                answerXml("0", "c") + answerXml("100", "d") +
                                "</question>\n"
                                "<question type=\"multichoice\">\n"
                                "  <name>\n    <text>Q</text>\n  </name>\n"
                                "  <questiontext format=\"plain_text\">\n    <text>Q</text>\n"
                                "  </questiontext>\n" +
                                head + answerXml("100", "a") + answerXml("0", "b") +
                                answerXml("0", "c") + answerXml("0", "d") +
                                "</question>\n</quiz>\n");
    test::ExpectReport(written.diagnostics, {{"2: замечание", "верных ответов 2"}});
    const Conversion back = ReadMoodleXml(written.text);
    // Only the questions are compared: reading two full answers gives a warning of its own, which
    // is no concern here.
    EXPECT_EQ(TestTextOf(back.questions), TestTextOf({q, unnamed}));
}

// Summarised as it goes, an XML export reports what summarising every finding at the end does.
TEST(MoodleXmlExport, CountedFindingsGiveTheReportOfAllFindings) {
    // One list feeds both calls, so a difference can only come from the way each of them writes
    // and reports.
    const std::vector<ExchangeQuestion> questions = test::RepeatingQuestions();
    const Conversion counted = WriteExchange(ExchangeFormat::MoodleXml, questions);
    const Conversion all = WriteMoodleXml(questions);
    EXPECT_EQ(test::ReportLines(counted.diagnostics), test::ReportLines(all.diagnostics));
    // Summarising the findings early must not change the XML itself.
    EXPECT_EQ(counted.text, all.text);
}

} // namespace
} // namespace examora::formats
