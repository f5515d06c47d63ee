// SPDX-License-Identifier: GPL-3.0-or-later
// GIFT files written by hand from the format's documentation: the blocks each must give and the
// report lines it must print.
#include "formatstest.h"
#include "gift.h"

#include <gtest/gtest.h>

namespace examora::formats {
namespace {

using test::BlocksText;
using test::Expected;

struct GiftCase {
    const char* name;
    std::string gift;
    std::vector<std::string> blocks; // the test file's lines, UTF-8
    std::vector<Expected> report;
};

class GiftFixture : public ::testing::TestWithParam<GiftCase> {};

// UTF-16LE bytes of a text, as a Windows editor saves "Unicode".
std::string utf16le(std::u16string_view text) {
    std::string bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

TEST_P(GiftFixture, GivesTheBlocksAndTheReport) {
    const GiftCase& c = GetParam();
    const Conversion read = ReadGift(c.gift);
    EXPECT_EQ(TestTextOf(read.questions), BlocksText(c.blocks));
    EXPECT_EQ(read.written, static_cast<int>(c.blocks.size() / 6));
    test::ExpectReport(read.diagnostics, c.report);
}

const GiftCase kGiftCases[] = {
    {"four_answers_on_their_own_lines",
     "Japanese characters originally came from what country? {\n"
     "    ~India\n"
     "    =China\n"
     "    ~Korea\n"
     "    ~Egypt}\n",
     {"", "1. Japanese characters originally came from what country?", "1. India", "`2. China",
      "3. Korea", "4. Egypt"},
     {}},
    {"three_answers_are_not_a_test_question",
     "Who's buried in Grant's tomb?{~Grant ~Jefferson =no one}\n",
     {},
     {{"1: ошибка", "ответов 3, а в тесте их ровно четыре"}}},
    {"missing_word_leaves_a_gap",
     "The American holiday of Thanksgiving is celebrated on the {\n"
     "    ~first\n"
     "    ~second\n"
     "    ~third\n"
     "    =fourth\n"
     "} Thursday of November.\n",
     {"", "1. The American holiday of Thanksgiving is celebrated on the ... Thursday of November.",
      "1. first", "2. second", "3. third", "`4. fourth"},
     {{"1: замечание", "на их месте теперь «...»"}}},
    {"other_question_types_are_reported",
     "// true/false\n"
     "::Q1:: 1+1=2 {T}\n"
     "\n"
     "::Q3:: Two plus {=two =2} equals four.\n"
     "\n"
     "::Q4:: Which animal eats which food? { =cat -> cat food =dog -> dog food }\n"
     "\n"
     "::Q5:: What is a number from 1 to 5? {#3:2}\n"
     "\n"
     "Write a short biography of Dag Hammarskjöld. {}\n"
     "\n"
     "You can use your pencil and paper for these next math questions.\n"
     "\n"
     "::Q6:: Grant was buried in a tomb in New York City.{FALSE}\n",
     {},
     {{"2: ошибка", "«верно/неверно»"},
      {"4: ошибка", "с кратким ответом"},
      {"6: ошибка", "на соответствие"},
      {"8: ошибка", "числовой"},
      {"10: ошибка", "эссе"},
      {"12: ошибка", "описание"},
      {"14: ошибка", "«верно/неверно»"}}},
    {"feedback_is_dropped_with_a_warning",
     "::Q2:: What's between orange and green in the spectrum?\n"
     "{ =yellow # right; good! ~red # wrong, it's yellow ~blue # wrong, it's yellow\n"
     "~green # wrong, it comes after yellow ####Red, orange, yellow, green. }\n",
     {"Q2", "1. What's between orange and green in the spectrum?", "`1. yellow", "2. red",
      "3. blue", "4. green"},
     {{"1: предупреждение", "отзывы"}}},
    {"partial_weights_cannot_be_carried",
     "::Grant:: Who is entombed in Grant's tomb? {~%50%Grant ~%50%Grant's wife "
     "~%-100%No one ~%-100%Grant's father}\n",
     {},
     {{"1:45: ошибка", "частичный вес ответа (%50%)"}}},
    {"full_and_zero_weights_are_right_and_wrong",
     "Which is a prime number? {=%100%Two ~%0%Four ~Six ~Eight}\n",
     {"", "1. Which is a prime number?", "`1. Two", "2. Four", "3. Six", "4. Eight"},
     {}},
    {"full_weight_without_an_equals_sign_is_several_answers_in_moodle",
     "Which is a prime number? {~%100%Two ~%0%Four ~Six ~Eight}\n",
     {"", "1. Which is a prime number?", "`1. Two", "2. Four", "3. Six", "4. Eight"},
     {{"1: предупреждение", "ни одного ответа «=»: Moodle сделает из него вопрос с несколькими"}}},
    {"full_weight_beside_an_equals_sign_is_one_more_right_answer",
     "Which is even? {=Two ~%100%Four ~Five ~Seven}\n",
     {"", "1. Which is even?", "`1. Two", "`2. Four", "3. Five", "4. Seven"},
     {{"1: предупреждение", "верных ответов 2"}}},
    {"several_fully_right_answers_each_marked",
     "::Primes:: Which of these is a prime number? {=Two =Three ~Four ~Six}\n",
     {"Primes", "1. Which of these is a prime number?", "`1. Two", "`2. Three", "3. Four",
      "4. Six"},
     {{"1: предупреждение", "верных ответов 2"}}},
    {"no_right_answer", "Pick one {~a ~b ~c ~d}\n", {}, {{"1: ошибка", "нет верного ответа"}}},
    {"escaped_special_characters",
     "::Signs\\: GIFT:: Which sign opens a set in GIFT\\: \\{ or \\}? {=\\{ ~\\} ~\\= ~\\#}\n",
     {"Signs: GIFT", "1. Which sign opens a set in GIFT: { or }?", "`1. {", "2. }", "3. =", "4. #"},
     {}},
    {"tilde_in_a_text",
     "What does \\~ mean? {=about ~exactly ~never ~always}\n",
     {},
     {{"1:11: ошибка", "тильда «~»"}}},
    {"backquote_in_an_answer",
     "Which key is left of 1? {=` ~Tab ~Esc ~Q}\n",
     {},
     {{"1:27: ошибка", "обратная кавычка «`»"}}},
    {"backquote_in_a_question_is_harmless",
     "Which key holds ` ? {=Tilde key ~Tab ~Esc ~Q}\n",
     {"", "1. Which key holds ` ?", "`1. Tilde key", "2. Tab", "3. Esc", "4. Q"},
     {}},
    {"character_outside_windows_1251",
     "Сколько будет 5 − 3? {=2 ~1 ~3 ~8}\n",
     {},
     {{"1:17: ошибка", "U+2212 MINUS SIGN"}}},
    {"line_break_escape_is_joined_with_a_warning",
     "First line\\nsecond line? {=a ~b ~c ~d}\n",
     {"", "1. First line second line?", "`1. a", "2. b", "3. c", "4. d"},
     {{"1: предупреждение", "перевод строки внутри текста заменён пробелом"}}},
    {"text_over_several_lines_is_joined_with_a_warning",
     "Which river flows\n  through Paris? {=Seine ~Thames ~Danube ~Volga}\n",
     {"", "1. Which river flows through Paris?", "`1. Seine", "2. Thames", "3. Danube", "4. Volga"},
     {{"1: предупреждение", "перевод строки внутри текста заменён пробелом"}}},
    {"line_breaks_in_html_are_blanks",
     "[html]Which river flows<br>\nthrough Paris? {=Seine ~Thames ~Danube ~Volga}\n",
     {"", "1. Which river flows through Paris?", "`1. Seine", "2. Thames", "3. Danube", "4. Volga"},
     {{"1: предупреждение", "HTML"}}},
    {"doubled_backslash_is_one_backslash",
     "::TeX \\\\:: Formula \\\\(2^3\\\\) is? {=8 ~6 ~9 ~\\\\n}\n",
     {"TeX \\", "1. Formula \\(2^3\\) is?", "`1. 8", "2. 6", "3. 9", "4. \\n"},
     {}},
    {"doubled_backslash_leaves_the_separator_unescaped",
     "Pick {=x\\\\~y ~c ~d}\n",
     {"", "1. Pick", "`1. x\\", "2. y", "3. c", "4. d"},
     {}},
    {"backslash_before_an_ordinary_character_stays",
     "Path C:\\temp\\a? {=yes ~no ~maybe ~never}\n",
     {"", "1. Path C:\\temp\\a?", "`1. yes", "2. no", "3. maybe", "4. never"},
     {}},
    {"each_answer_may_name_its_format",
     "Pick {=[html]<b>bold</b> ~[plain]<i> ~ [markdown]*c* ~d}\n",
     {"", "1. Pick", "`1. bold", "2. <i>", "3. *c*", "4. d"},
     {{"1: предупреждение", "HTML"}}},
    {"a_marker_behind_the_marker_is_text",
     "[moodle][html] is a marker {=yes ~no ~maybe ~never}\n",
     {"", "1. [html] is a marker", "`1. yes", "2. no", "3. maybe", "4. never"},
     {}},
    {"weight_behind_a_marker_is_text",
     "Discount? {=[moodle]%50%off ~b ~c ~d}\n",
     {"", "1. Discount?", "`1. %50%off", "2. b", "3. c", "4. d"},
     {}},
    {"empty_answer_is_dropped_by_moodle",
     "Pick {=a ~ ~c ~d}\n",
     {},
     {{"1: ошибка", "ответ 2 пуст: Moodle пропускает пустые ответы"}}},
    {"empty_question_text",
     "::Name:: {=a ~b ~c ~d}\n",
     {},
     {{"1: ошибка", "пустой текст вопроса"}}},
    {"category_and_comments",
     "$CATEGORY: $course$/География\n"
     "\n"
     "// вопрос 1\n"
     "::Столицы:: Столица России? {\n"
     "// это комментарий\n"
     "=Москва\n"
     "~Киев\n"
     "~Минск\n"
     "~Рига\n"
     "}\n",
     {"Столицы", "1. Столица России?", "`1. Москва", "2. Киев", "3. Минск", "4. Рига"},
     {{"1: замечание", "категория «$course$/География»"}}},
    {"html_is_stripped_with_a_warning",
     "[html]<p>Is 2 &lt; 3 &amp;&amp; 3 &lt; 4?</p>{=<b>yes</b> ~no ~maybe ~never}\n",
     {"", "1. Is 2 < 3 && 3 < 4?", "`1. yes", "2. no", "3. maybe", "4. never"},
     {{"1: предупреждение", "HTML"}}},
    {"html_entity_outside_windows_1251",
     "[html]5 &minus; 3 = ? {=2 ~1 ~3 ~8}\n",
     {},
     {{"1:9: ошибка", "U+2212 MINUS SIGN"}}},
    {"plain_and_markdown_markers",
     "::M:: [markdown]Pick *one* {=a ~b ~c ~d}\n"
     "\n"
     "[plain]Pick <two> {~a =b ~c ~d}\n",
     {"M", "1. Pick *one*", "`1. a", "2. b", "3. c", "4. d", //
      "", "2. Pick <two>", "1. a", "`2. b", "3. c", "4. d"},
     {}},
    {"byte_order_mark_and_crlf",
     "\xEF\xBB\xBF::Q:: Два плюс два?{\r\n=четыре\r\n~три\r\n~пять\r\n~шесть\r\n}\r\n",
     {"Q", "1. Два плюс два?", "`1. четыре", "2. три", "3. пять", "4. шесть"},
     {}},
    {"utf16_with_a_byte_order_mark",
     utf16le(u"\uFEFFДва? {=a ~b ~c ~d}\r\n"),
     {"", "1. Два?", "`1. a", "2. b", "3. c", "4. d"},
     {{"замечание", "файл в кодировке UTF-16: прочитан в ней"}}},
    {"utf16_without_a_byte_order_mark",
     utf16le(u"Two? {=a ~b ~c ~d}\n"),
     {"", "1. Two?", "`1. a", "2. b", "3. c", "4. d"},
     {{"замечание", "файл в кодировке UTF-16"}}},
    {"windows_1251_as_notepad_saves_it",
     "\xD1\xF2\xEE\xEB\xE8\xF6\xE0 \xD0\xEE\xF1\xF1\xE8\xE8? {=\xCC\xEE\xF1\xEA\xE2\xE0 ~a ~b "
     "~c}\r\n",
     {"", "1. Столица России?", "`1. Москва", "2. a", "3. b", "4. c"},
     {{"замечание", "в кодировке Windows-1251: прочитан в ней"}}},
    {"utf8_with_a_broken_byte_stays_utf8",
     "Вопрос \xC0 здесь? {=a ~b ~c ~d}\n",
     {},
     {{"1:8: ошибка", "не в кодировке UTF-8"}}},
    {"nul_and_control_bytes_are_named",
     std::string("Nul\0? {=a ~b ~c ~d}\n\nBell? {=a ~b\x07 ~c ~d}\n", 41),
     {},
     {{"1:4: ошибка", "байт NUL с кодом 00"}, {"3:13: ошибка", "управляющий знак с кодом 07"}}},
    {"unclosed_title", "::Title Question {=a ~b ~c ~d}\n", {}, {{"1: ошибка", "«::»"}}},
    {"unclosed_answers", "Question {=a ~b\n", {}, {{"1: ошибка", "«}»"}}},
};

INSTANTIATE_TEST_SUITE_P(Documentation, GiftFixture, ::testing::ValuesIn(kGiftCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GiftImport, CountsWhatItSawAndWhatItCarried) {
    const Conversion read = ReadGift("A {=a ~b ~c ~d}\n\nB {T}\n\nC {=a ~b ~c ~d}\n");
    EXPECT_EQ(read.found, 3);
    EXPECT_EQ(read.written, 2);
    EXPECT_EQ(TestTextOf(read.questions), "\n1. A\n`1. a\n2. b\n3. c\n4. d\n"
                                          "\n2. C\n`1. a\n2. b\n3. c\n4. d\n");
}

// Backslashes at every place around the sixteen-byte steps of the search for special
// characters, a backslash that ends one step escaping the first byte of the next among them: an
// escaped "=", "#" or "}" stays in the answer, an escaped backslash leaves the next one special
// (a "{" among the answers is no special character).
TEST(GiftImport, EscapesAtEveryPlace) {
    struct Case {
        const char* written;
        const char* answer; // null: the question is not carried over
        Expected report;
    };
    const Case cases[] = {
        {"\\=x", "=x", {}},
        {"\\\\=x", nullptr, {"1: ошибка", "ответов 5"}},
        {"\\\\\\=x", "\\=x", {}},
        {"\\#x", "#x", {}},
        {"\\\\#x", "\\", {"1: предупреждение", "отзывы к ответам"}},
        {"\\}x", "}x", {}},
        {"\\\\\\\\{x", "\\\\{x", {}},
    };
    for (std::size_t before = 0; before <= 40; ++before) {
        for (const Case& c : cases) {
            const std::string prefix(before, 'a');
            const Conversion read = ReadGift("Q {=" + prefix + c.written + " ~b ~c ~d}\n");
            const std::string where = std::string(c.written) + " after " + std::to_string(before);
            if (c.answer != nullptr) {
                ASSERT_EQ(read.questions.size(), 1U) << where;
                EXPECT_EQ(read.questions[0].answers[0], prefix + c.answer) << where;
            } else {
                EXPECT_TRUE(read.questions.empty()) << where;
            }
            if (c.report.place.empty()) {
                test::ExpectReport(read.diagnostics, {});
            } else {
                test::ExpectReport(read.diagnostics, {c.report});
            }
        }
    }
}

} // namespace
} // namespace examora::formats
