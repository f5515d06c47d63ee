// SPDX-License-Identifier: GPL-3.0-or-later
#include "gift.h"

#include "bytescan.h"
#include "sourcetext.h"
#include "textcarry.h"
#include "unicode1251.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>

namespace examora::formats {

namespace {

// The characters a backslash takes the special meaning from. A switch: string_view::find would
// call memchr for every byte of every text.
bool isSpecial(char c) {
    switch (c) {
    case '~':
    case '=':
    case '#':
    case '{':
    case '}':
    case ':':
        return true;
    default:
        return false;
    }
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A backslash escapes a special character, another backslash and the "n" of a line break, read
// from left to right, so "\\=" is a backslash and then a separator; before anything else it is
// an ordinary character.
bool isEscaped(char c) {
    return isSpecial(c) || c == '\\' || c == 'n';
}

// The unescaped special characters of a question, found in one pass over it. Escapes are read
// from left to right, and every search of the reader starts where no escape is open (after an
// unescaped special character, a blank or a format marker), so the places found from the start
// serve every search.
class Specials {
  public:
    void Find(std::string_view t) {
        m_text = t;
        m_at.clear();
        m_hint = 0;
        const char* const base = t.data();
        const std::size_t n = t.size();
        constexpr std::size_t kWidth = ByteScan::kWidth;
        // Sixteen bytes at a time, their marked bytes taken one after another; a backslash at the
        // end of the sixteen escapes the first of the next.
        bool firstEscaped = false;
        for (std::size_t from = 0; from < n; from += kWidth) {
            std::uint32_t mask =
                n - from >= kWidth
                    ? ByteScan::Match<'\\', '~', '=', '#', '{', '}', ':'>(base + from)
                    : ByteScan::MatchTail<'\\', '~', '=', '#', '{', '}', ':'>(base + from,
                                                                              base + n);
            if (firstEscaped) {
                mask &= ~std::uint32_t{1};
                firstEscaped = false;
            }
            for (; mask != 0; mask &= mask - 1) {
                const auto k = static_cast<std::size_t>(std::countr_zero(mask));
                const std::size_t at = from + k;
                if (base[at] != '\\') {
                    m_at.push_back(at);
                } else if (at + 1 < n && isEscaped(base[at + 1])) {
                    // The escaped byte, a backslash or a special character among them, is passed.
                    if (k + 1 < kWidth) {
                        mask &= ~(std::uint32_t{1} << (k + 1));
                    } else {
                        firstEscaped = true;
                    }
                }
            }
        }
    }

    // The first unescaped wanted in [from, to), or npos.
    std::size_t Char(std::size_t from, std::size_t to, char wanted) const {
        return First(from, to, [wanted](char c) { return c == wanted; });
    }

    // The first unescaped start of wanted in [from, to): an unescaped first character that the
    // rest of wanted follows.
    std::size_t Text(std::size_t from, std::size_t to, std::string_view wanted) const {
        for (std::size_t k = from;; ++k) {
            k = Char(k, to, wanted.front());
            if (k == std::string_view::npos || m_text.substr(k, wanted.size()) == wanted) {
                return k;
            }
        }
    }

    // The first unescaped "=" or "~" in [from, to).
    std::size_t AnswerMark(std::size_t from, std::size_t to) const {
        return First(from, to, [](char c) { return c == '=' || c == '~'; });
    }

  private:
    template <typename Wanted>
    std::size_t First(std::size_t from, std::size_t to, Wanted wanted) const {
        for (std::size_t k = Index(from); k < m_at.size() && m_at[k] < to; ++k) {
            if (wanted(m_text[m_at[k]])) {
                return m_at[k];
            }
        }
        return std::string_view::npos;
    }

    // The first place at or after from. The reader's searches mostly go on a little after the
    // last one: a few steps on from there, or else a binary search.
    std::size_t Index(std::size_t from) const {
        std::size_t k = m_hint;
        if (k <= m_at.size() && (k == 0 || m_at[k - 1] < from)) {
            for (int steps = 0; steps < 4 && k < m_at.size(); ++steps, ++k) {
                if (m_at[k] >= from) {
                    return m_hint = k;
                }
            }
            if (k == m_at.size()) {
                return m_hint = k;
            }
        }
        return m_hint = static_cast<std::size_t>(std::lower_bound(m_at.begin(), m_at.end(), from) -
                                                 m_at.begin());
    }

    std::string_view m_text;
    std::vector<std::size_t> m_at; // in order
    mutable std::size_t m_hint = 0;
};

std::size_t skipSpace(std::string_view t, std::size_t i, std::size_t to) {
    while (i < to && isSpace(t[i])) {
        ++i;
    }
    return i;
}

enum class TextFormat { Moodle, Plain, Html, Markdown };

constexpr std::pair<std::string_view, TextFormat> kMarkers[] = {
    {"[moodle]", TextFormat::Moodle},
    {"[plain]", TextFormat::Plain},
    {"[html]", TextFormat::Html},
    {"[markdown]", TextFormat::Markdown},
};

// The position after a format marker at t[i], and its format; i when there is none.
std::size_t readMarker(std::string_view t, std::size_t i, TextFormat& format) {
    if (i >= t.size() || t[i] != '[') {
        return i; // the usual text, passed at its first byte
    }
    for (const auto& [marker, kind] : kMarkers) {
        if (t.substr(i, marker.size()) == marker) {
            format = kind;
            return i + marker.size();
        }
    }
    return i;
}

struct Answer {
    bool equals = false; // "=" rather than "~"
    std::optional<double> weight;
    std::size_t at = 0; // the "=" or "~"
    std::size_t textBegin = 0;
    std::size_t textEnd = 0;
    bool feedback = false;
    TextFormat format = TextFormat::Moodle;
};

class GiftReader {
  public:
    GiftReader(const SourceText& source, Conversion& out, const QuestionSink* each)
        : m_src(source), m_out(out), m_each(each) {}

    void Run() {
        const std::size_t lines = m_src.LineCount();
        bool inBlock = false;
        std::size_t begin = 0;
        std::size_t end = 0;
        std::size_t firstLine = 0;
        m_comments.clear();
        for (std::size_t i = 0; i < lines; ++i) {
            const std::string_view line = m_src.LineAt(i);
            const std::size_t start = m_src.LineStart(i);
            // A loop: find_first_not_of looks each byte up in the set with a call of its own.
            std::size_t first = 0;
            while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) {
                ++first;
            }
            if (first == line.size()) {
                if (inBlock) {
                    Block(begin, end, firstLine);
                    inBlock = false;
                }
                continue;
            }
            const std::string_view rest = line.substr(first);
            if (rest.substr(0, 2) == "//") {
                if (inBlock) {
                    m_comments.emplace_back(start - begin, line.size());
                }
                continue;
            }
            if (rest.substr(0, 10) == "$CATEGORY:") {
                if (inBlock) {
                    Block(begin, end, firstLine);
                    inBlock = false;
                }
                m_out.diagnostics.push_back(
                    m_src.AtLine(start, Severity::Note,
                                 "категория «" + std::string(Trim(rest.substr(10))) +
                                     "» не переносится: в тесте нет категорий"));
                continue;
            }
            if (!inBlock) {
                inBlock = true;
                begin = start;
                firstLine = i;
                m_comments.clear();
            }
            end = start + line.size();
        }
        if (inBlock) {
            Block(begin, end, firstLine);
        }
    }

  private:
    void Block(std::size_t begin, std::size_t end, std::size_t firstLine) {
        m_firstLine = firstLine;
        m_view = m_src.Text().substr(begin, end - begin);
        if (!m_comments.empty()) {
            // Comment lines inside a question are blanked, so offsets still match the source.
            m_block.assign(m_view);
            for (const auto& [at, length] : m_comments) {
                for (std::size_t k = at; k < at + length && k < m_block.size(); ++k) {
                    if (m_block[k] != '\n') {
                        m_block[k] = ' ';
                    }
                }
            }
            m_view = m_block;
            m_comments.clear();
        }
        m_base = begin;
        Question();
    }

    std::size_t Src(std::size_t i) const { return m_base + i; }

    void Skip(std::size_t at, const Label& label, const std::string& why) {
        m_out.diagnostics.push_back(
            m_src.AtLine(Src(at), Severity::Error, label.Text() + ": " + why + ": не перенесён"));
    }

    // The characters of [from, to) with the escapes taken off and line breaks joined; nullopt
    // after a report.
    std::optional<CarriedText> Carry(std::size_t from, std::size_t to, TextFormat format,
                                     const Label& label) {
        CarriedText text;
        const std::string_view t = m_view;
        for (std::size_t i = from; i < to;) {
            if (t[i] == '\\' && i + 1 < to && isEscaped(t[i + 1])) {
                text.Push(t[i + 1] == 'n' ? U'\n' : static_cast<unsigned char>(t[i + 1]), Src(i));
                i += 2;
                continue;
            }
            char32_t c = 0;
            const std::size_t n = DecodeUtf8(t, i, c);
            if (n == 0) {
                m_out.diagnostics.push_back(
                    m_src.At(Src(i), Severity::Error,
                             label.Text() + ": байты не в кодировке UTF-8: вопрос не перенесён"));
                return std::nullopt;
            }
            text.Push(c, Src(i));
            i += n;
        }
        // HTML shows a line break as a blank; the other formats show it, and the test cannot.
        if (text.JoinLines() && format != TextFormat::Html) {
            m_joined = true;
        }
        if (format == TextFormat::Html && text.StripHtml()) {
            m_htmlLost = true;
        }
        return text;
    }

    // The test text of [from, to) into `into`; false after a report.
    bool TestText(std::size_t from, std::size_t to, TextFormat format, bool isAnswer,
                  const Label& label, std::string& into) {
        // Most texts are one plain line: converted at once; the rest, and anything that has to
        // be reported, go the careful way that knows where each character came from. A line
        // break is a control byte, which sends the plain way to the careful one.
        if (format != TextFormat::Html &&
            PlainTestText(Trim(m_view.substr(from, to - from)), isAnswer, true, into)) {
            return true;
        }
        auto text = Carry(from, to, format, label);
        if (!text) {
            return false;
        }
        auto bytes = ToTestText(*text, isAnswer, m_src, m_out.diagnostics, label);
        if (!bytes) {
            return false;
        }
        into = std::move(*bytes);
        return true;
    }

    void Question() {
        const std::string_view t = m_view;
        const std::size_t n = t.size();
        ++m_out.found;
        m_specials.Find(t);
        std::size_t i = skipSpace(t, 0, n);
        const std::size_t questionAt = i;

        std::size_t titleBegin = 0;
        std::size_t titleEnd = 0;
        if (t.substr(i, 2) == "::") {
            const std::size_t close = m_specials.Text(i + 2, n, "::");
            if (close == std::string_view::npos) {
                Skip(i, Label::FromUtf8(t.substr(i + 2)), "название не закрыто вторым «::»");
                return;
            }
            titleBegin = i + 2;
            titleEnd = close;
            i = skipSpace(t, close + 2, n);
        }

        TextFormat format = TextFormat::Moodle;
        i = readMarker(t, i, format);
        m_joined = false;
        m_htmlLost = false;

        const std::size_t open = m_specials.Char(i, n, '{');
        Label label = Label::FromUtf8(
            titleEnd > titleBegin ? t.substr(titleBegin, titleEnd - titleBegin)
                                  : t.substr(i, open == std::string_view::npos ? n - i : open - i));
        label.SetHtml(format == TextFormat::Html);
        if (open == std::string_view::npos) {
            Skip(questionAt, label,
                 "описание без ответов, не вопрос; переносятся только вопросы с выбором ответа");
            return;
        }
        const std::size_t close = m_specials.Char(open + 1, n, '}');
        if (close == std::string_view::npos) {
            Skip(open, label, "ответы не закрыты знаком «}»");
            return;
        }
        if (m_specials.Char(close + 1, n, '{') != std::string_view::npos) {
            Skip(close, label, "больше одного набора ответов в фигурных скобках");
            return;
        }

        const std::string_view inside = Trim(t.substr(open + 1, close - open - 1));
        if (inside.empty()) {
            Skip(open, label, "вопрос-эссе; переносятся только вопросы с выбором ответа");
            return;
        }
        if (inside.front() == '#') {
            Skip(open, label, "числовой вопрос; переносятся только вопросы с выбором ответа");
            return;
        }
        // Trimmed, the text before any "#" starts where inside does.
        if (inside.front() == 'T' || inside.front() == 'F') {
            const std::string_view head = Trim(inside.substr(0, inside.find('#')));
            if (head == "T" || head == "F" || head == "TRUE" || head == "FALSE") {
                Skip(open, label,
                     "вопрос «верно/неверно»; переносятся только вопросы с выбором ответа");
                return;
            }
        }

        const std::size_t general = m_specials.Text(open + 1, close, "####");
        const std::size_t answersEnd = general == std::string_view::npos ? close : general;
        std::size_t j = m_specials.AnswerMark(open + 1, answersEnd);
        if (j == std::string_view::npos) {
            Skip(open, label, "ответы не помечены знаками «=» и «~»");
            return;
        }
        if (!IsBlank(t.substr(open + 1, j - open - 1))) {
            Skip(open, label, "текст перед первым ответом");
            return;
        }
        std::vector<Answer>& answers = m_answers;
        answers.clear();
        while (j != std::string_view::npos) {
            const std::size_t next = m_specials.AnswerMark(j + 1, answersEnd);
            const std::size_t end = next == std::string_view::npos ? answersEnd : next;
            // Made in its place: a copy of the answer put together on the stack is read back
            // before its parts are stored.
            Answer& a = answers.emplace_back();
            a.equals = t[j] == '=';
            a.at = j;
            std::size_t body = j + 1;
            if (body < end && t[body] == '%') {
                const std::size_t percent = t.find('%', body + 1);
                if (percent != std::string_view::npos && percent < end) {
                    double value = 0;
                    const char* first = t.data() + body + 1;
                    const char* last = t.data() + percent;
                    const auto result = std::from_chars(first, last, value);
                    if (result.ec == std::errc() && result.ptr == last && first != last) {
                        a.weight = value;
                        body = percent + 1;
                    }
                }
            }
            const std::size_t hash = m_specials.Char(body, end, '#');
            // An answer may name its own format; the others take the question's.
            a.format = format;
            body = readMarker(t, skipSpace(t, body, end), a.format);
            a.textBegin = body;
            a.textEnd = hash == std::string_view::npos ? end : hash;
            a.feedback = hash != std::string_view::npos;
            j = next;
        }

        bool anyWrong = false;
        bool anyEquals = false;
        for (const Answer& a : answers) {
            anyWrong = anyWrong || !a.equals;
            anyEquals = anyEquals || a.equals;
        }
        if (!anyWrong) {
            for (const Answer& a : answers) {
                if (t.substr(a.textBegin, a.textEnd - a.textBegin).find("->") !=
                    std::string_view::npos) {
                    Skip(open, label,
                         "вопрос на соответствие; переносятся только вопросы с выбором ответа");
                    return;
                }
            }
            Skip(open, label,
                 "вопрос с кратким ответом (нет неверных ответов «~»); переносятся только "
                 "вопросы с выбором ответа");
            return;
        }
        if (answers.size() != 4) {
            Skip(open, label,
                 "ответов " + std::to_string(answers.size()) + ", а в тесте их ровно четыре");
            return;
        }

        ExchangeQuestion& q = m_question;
        // The block's first line and the line feeds before the question: no search in the list
        // of lines.
        q.line = static_cast<long long>(m_firstLine) + 1 +
                 std::count(t.data(), t.data() + questionAt, '\n');
        for (std::size_t k = 0; k < 4; ++k) {
            const Answer& a = answers[k];
            const double weight = a.weight.value_or(a.equals ? 100.0 : 0.0);
            if (weight != 0.0 && weight != 100.0) {
                m_out.diagnostics.push_back(
                    m_src.At(Src(a.at), Severity::Error,
                             label.Text() + ": частичный вес ответа (" +
                                 std::string(t.substr(a.at + 1, a.textBegin - a.at - 1)) +
                                 "): в тесте ответ либо верен, либо нет: не перенесён"));
                return;
            }
            q.right[k] = weight == 100.0;
        }
        if (q.RightCount() == 0) {
            Skip(open, label, "нет верного ответа");
            return;
        }
        if (!anyEquals) {
            m_out.diagnostics.push_back(m_src.AtLine(
                Src(questionAt), Severity::Warning,
                label.Text() + ": ни одного ответа «=»: Moodle сделает из него вопрос с "
                               "несколькими ответами (флажками); в тесте верен каждый ответ с "
                               "весом 100 %"));
        }

        if (titleEnd > titleBegin) {
            if (!TestText(titleBegin, titleEnd, TextFormat::Plain, false, label, q.info)) {
                return;
            }
        } else {
            q.info.clear();
        }
        if (IsBlank(t.substr(close + 1))) {
            if (!TestText(i, open, format, false, label, q.question)) {
                return;
            }
        } else {
            // Answers in the middle of the text leave a gap, which a test writes as "...".
            auto before = Carry(i, open, format, label);
            if (!before) {
                return;
            }
            auto after = Carry(close + 1, n, format, label);
            if (!after) {
                return;
            }
            if (!before->chars.empty() && open > i && isSpace(t[open - 1])) {
                before->Push(' ', Src(open));
            }
            for (int k = 0; k < 3; ++k) {
                before->Push('.', Src(open));
            }
            if (close + 1 < n && isSpace(t[close + 1]) && !after->chars.empty()) {
                before->Push(' ', Src(close));
            }
            before->chars += after->chars;
            before->origin.insert(before->origin.end(), after->origin.begin(), after->origin.end());
            auto question = ToTestText(*before, false, m_src, m_out.diagnostics, label);
            if (!question) {
                return;
            }
            m_out.diagnostics.push_back(m_src.AtLine(
                Src(questionAt), Severity::Note,
                label.Text() + ": ответы стояли внутри текста; на их месте теперь «...»"));
            q.question = std::move(*question);
        }
        if (q.question.empty()) {
            Skip(questionAt, label, "пустой текст вопроса");
            return;
        }
        bool feedback = general != std::string_view::npos;
        for (std::size_t k = 0; k < 4; ++k) {
            const Answer& a = answers[k];
            if (!TestText(a.textBegin, a.textEnd, a.format, true, label, q.answers[k])) {
                return;
            }
            if (q.answers[k].empty()) {
                Skip(a.at, label,
                     "ответ " + std::to_string(k + 1) +
                         " пуст: Moodle пропускает пустые ответы, и их станет меньше четырёх");
                return;
            }
            feedback = feedback || a.feedback;
        }

        if (q.RightCount() > 1) {
            m_out.diagnostics.push_back(m_src.AtLine(Src(questionAt), Severity::Warning,
                                                     label.Text() + ": верных ответов " +
                                                         std::to_string(q.RightCount()) +
                                                         ": каждый из них засчитывается верным"));
        }
        if (m_joined) {
            m_out.diagnostics.push_back(m_src.AtLine(
                Src(questionAt), Severity::Warning,
                label.Text() + ": перевод строки внутри текста заменён пробелом: в тесте текст "
                               "занимает одну строку"));
        }
        if (m_htmlLost) {
            m_out.diagnostics.push_back(m_src.AtLine(
                Src(questionAt), Severity::Warning,
                label.Text() + ": текст в HTML: разметка удалена, знаки «&…;» раскрыты"));
        }
        if (feedback) {
            m_out.diagnostics.push_back(
                m_src.AtLine(Src(questionAt), Severity::Warning,
                             label.Text() + ": отзывы к ответам («#…») в тест не переносятся"));
        }
        if (m_each != nullptr) {
            (*m_each)(std::move(q));
        } else {
            m_out.questions.push_back(std::move(q));
        }
        ++m_out.written;
    }

    const SourceText& m_src;
    Conversion& m_out;
    const QuestionSink* m_each; // null: the questions are kept in m_out
    std::string m_block;
    std::string_view m_view; // the question's bytes: the source, or block_ when it had comments
    std::size_t m_base = 0;
    std::size_t m_firstLine = 0; // the block's, from 0
    std::vector<std::pair<std::size_t, std::size_t>> m_comments;
    std::vector<Answer> m_answers;
    Specials m_specials;
    ExchangeQuestion
        m_question;          // filled question after question, so that its texts keep their room
    bool m_joined = false;   // a line break inside one of the question's texts became a blank
    bool m_htmlLost = false; // markup that showed something was taken off
};

// Each byte of Windows-1251 text as GIFT writes it in UTF-8 (a special character and the
// backslash with a backslash in front), in the first `length` bytes.
using GiftBytes = ByteForm<4>;

std::array<GiftBytes, 256> makeEscapedTable() {
    return MakeByteForms<4>([](char c) {
        return isSpecial(c) || c == '\\' ? std::string{'\\', c} : std::string();
    });
}

// Windows-1251 text as UTF-8 with GIFT's special characters and the backslash escaped, into
// room for kUtf8Room bytes a byte and one more; returns the end.
[[gnu::always_inline]] inline char* putEscaped(char* out, std::string_view cp1251) {
    static const std::array<GiftBytes, 256> table = makeEscapedTable();
    return PutThroughForms<'~', '=', '#', '{', '}', ':', '\\'>(table, out, cp1251);
}

bool hasEdgeBlank(std::string_view s) {
    return !s.empty() && (isSpace(s.front()) || isSpace(s.back()));
}

// Each text that needs a marker begins with one of these, once trimmed.
bool beginsLikeMarker(std::string_view t) {
    return !t.empty() &&
           (t.front() == '[' || t.front() == '/' || t.front() == '$' || t.front() == '%');
}

bool trimmedNeedsMarker(std::string_view text, bool isQuestion) {
    text = Trim(text);
    if (!beginsLikeMarker(text)) {
        return false;
    }
    TextFormat format{};
    if (readMarker(text, 0, format) != 0) {
        return true;
    }
    return isQuestion ? text.substr(0, 2) == "//" || text.substr(0, 10) == "$CATEGORY:"
                      : text.substr(0, 1) == "%"; // an answer's weight
}

// A text that GIFT would take for a format marker, or a question text for a comment or a
// category line, gets its own format written in front; the reader takes off only that. Most
// texts are passed at their first byte, here where the writer calls it, before any blank is
// looked for at either end.
[[gnu::always_inline]] inline bool needsMarker(std::string_view text, bool isQuestion) {
    if (!text.empty() && !isSpace(text.front()) && !beginsLikeMarker(text)) {
        return false;
    }
    return trimmedNeedsMarker(text, isQuestion);
}

} // namespace

namespace {

Conversion readGift(std::string_view bytes, const QuestionSink* each) {
    Conversion out;
    std::string converted;
    const SourceText source(bytes, converted, out.diagnostics);
    if (each == nullptr) {
        // About one question to every six lines: saves moving the questions as the list grows.
        out.questions.reserve(source.LineCount() / 6 + 1);
    }
    GiftReader(source, out, each).Run();
    SummariseRepeats(out.diagnostics);
    return out;
}

} // namespace

Conversion ReadGift(std::string_view bytes) {
    return readGift(bytes, nullptr);
}

Conversion ReadGiftEach(std::string_view bytes, const QuestionSink& each) {
    return readGift(bytes, &each);
}

void WriteGiftQuestion(const QuestionView& q, Conversion& out) {
    ++out.found;
    if (!ReportUnwritable(q, out.diagnostics)) {
        return;
    }
    const Label label = Label::FromCp1251(q.question);
    ReportEdgeBlanks(
        q, label, "GIFT", [](std::string_view s) { return hasEdgeBlank(s); }, out);
    ReportNameCut(q, label, out);
    const int rights = q.RightCount();
    if (rights > 1) {
        AddRepeating(out, Repeating::SeveralRight, QuotesPlainly(q.question), q.line + 1,
                     Severity::Note, [&] {
                         return label.Text() + ": верных ответов " + std::to_string(rights) +
                                ", каждый записан верным";
                     });
    }
    // Moodle's default format reads HTML in a text; a test's texts are plain.
    const std::array<std::string_view, 6> texts{q.info,       q.question,   q.answers[0],
                                                q.answers[1], q.answers[2], q.answers[3]};
    bool markup = false;
    for (std::size_t k = 1; k < texts.size(); ++k) {
        const char* const end = texts[k].data() + texts[k].size();
        markup = markup || ByteScan::Find<'<', '&'>(texts[k].data(), end) != end;
    }
    const std::string_view marker = markup ? "[plain]" : "[moodle]";
    // The question is made in one piece: room for the longest form of each text and the rest.
    std::size_t room = 64;
    for (const std::string_view text : texts) {
        room += kUtf8Room * text.size() + 24;
    }
    char* const start = RoomFor(out.room, room);
    char* p = start;
    if (!q.info.empty()) {
        p = PutBytes(p, "::");
        p = putEscaped(p, q.info);
        p = PutBytes(p, ":: ");
    }
    if (markup || needsMarker(q.question, true)) {
        p = PutBytes(p, marker);
    }
    p = putEscaped(p, q.question);
    p = PutBytes(p, " {\n");
    for (std::size_t k = 0; k < 4; ++k) {
        // Four "=" answers make a short-answer question; a full weight keeps the last right.
        p = PutBytes(p, !q.right[k] ? "\t~" : rights == 4 && k == 3 ? "\t~%100%" : "\t=");
        if (needsMarker(q.answers[k], false)) {
            p = PutBytes(p, marker);
        }
        p = putEscaped(p, q.answers[k]);
        *p++ = '\n';
    }
    p = PutBytes(p, "}\n\n");
    out.text.append(start, static_cast<std::size_t>(p - start));
    ++out.written;
}

Conversion WriteGift(const std::vector<ExchangeQuestion>& questions) {
    Conversion out;
    out.text.reserve(questions.size() * 160);
    for (const ExchangeQuestion& q : questions) {
        WriteGiftQuestion(QuestionView(q), out);
    }
    SummariseRepeats(out.diagnostics);
    return out;
}

} // namespace examora::formats
