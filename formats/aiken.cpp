// SPDX-License-Identifier: GPL-3.0-or-later
#include "aiken.h"

#include "sourcetext.h"
#include "textcarry.h"
#include "unicode1251.h"

#include <algorithm>
#include <array>

namespace examora::formats {

namespace {

// "A. text", "A) text" or "A)text": the letter, or 0 when the line is no option. A full stop
// needs the blank, so that "A.S. Pushkin" stays text.
char optionLetter(std::string_view line) {
    if (line.size() >= 2 && line[0] >= 'A' && line[0] <= 'Z' &&
        (line[1] == ')' || (line[1] == '.' && (line.size() == 2 || IsBlankByte(line[2]))))) {
        return line[0];
    }
    return 0;
}

// The first byte that is no blank or tab, or npos: find_first_not_of looks every byte up in the
// set with a call of its own.
std::size_t firstNotBlank(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != ' ' && line[i] != '\t') {
            return i;
        }
    }
    return std::string_view::npos;
}

bool isAnswerLine(std::string_view line) {
    return line.substr(0, 7) == "ANSWER:";
}

class AikenReader {
  public:
    AikenReader(const SourceText& source, Conversion& out, const QuestionSink* each)
        : m_src(source), m_out(out), m_each(each) {}

    // A question line, its options (blank lines between them allowed) and the ANSWER line.
    void Run() {
        const std::size_t lines = m_src.LineCount();
        std::size_t i = 0;
        while (i < lines) {
            const Line first = lineAt(i);
            if (first.text.empty()) {
                ++i;
                continue;
            }
            m_optionCount = 0;
            std::size_t k = i + 1;
            std::size_t stray = 0; // a text line between the question and its options
            Line last;             // the line that ended the options
            for (; k < lines; ++k) {
                last = lineAt(k);
                if (last.text.empty()) {
                    continue;
                }
                if (isAnswerLine(last.text)) {
                    break;
                }
                if (optionLetter(last.text) != 0) {
                    // Only a question of four options is carried over: the others are counted.
                    if (m_optionCount < m_options.size()) {
                        m_options[m_optionCount] = last;
                    }
                    ++m_optionCount;
                    continue;
                }
                if (m_optionCount != 0) {
                    break; // the next question: this one has no ANSWER line
                }
                stray = stray == 0 ? k : stray;
            }
            const bool answered = k < lines && isAnswerLine(last.text);
            Question(first, last, answered, stray);
            i = answered ? k + 1 : k;
        }
    }

  private:
    // A line as Run reads it once: its bytes, and those without the blanks at its ends.
    struct Line {
        std::size_t index = 0;
        std::string_view raw;
        std::string_view text;
    };

    Line lineAt(std::size_t i) const {
        const std::string_view raw = m_src.LineAt(i);
        return {i, raw, Trim(raw)};
    }

    void Skip(std::size_t line, const Label& label, const std::string& why) {
        m_out.diagnostics.push_back(m_src.AtLine(m_src.LineStart(line), Severity::Error,
                                                 label.Text() + ": " + why + ": не перенесён"));
    }

    // The text of a line from byte offset `from` on, as test text, into `into`; false after a
    // report.
    bool Text(const Line& line, std::size_t from, bool isAnswer, const Label& label,
              std::string& into) {
        const std::string_view raw = line.raw;
        from = std::min(from, raw.size());
        if (PlainTestText(Trim(raw.substr(from)), isAnswer, false, into)) {
            return true;
        }
        const std::size_t base = m_src.LineStart(line.index);
        CarriedText text;
        for (std::size_t k = from; k < raw.size();) {
            char32_t c = 0;
            const std::size_t n = DecodeUtf8(raw, k, c);
            if (n == 0) {
                m_out.diagnostics.push_back(
                    m_src.At(base + k, Severity::Error,
                             label.Text() + ": байты не в кодировке UTF-8: вопрос не перенесён"));
                return false;
            }
            text.Push(c, base + k);
            k += n;
        }
        text.TrimBlanks();
        auto bytes = ToTestText(text, isAnswer, m_src, m_out.diagnostics, label);
        if (!bytes) {
            return false;
        }
        into = std::move(*bytes);
        return true;
    }

    void Question(const Line& first, const Line& end, bool answered, std::size_t stray) {
        ++m_out.found;
        const Label label = Label::FromUtf8(first.text);
        if (optionLetter(first.text) != 0) {
            Skip(first.index, label, "нет строки вопроса перед вариантами");
            return;
        }
        if (stray != 0) {
            Skip(stray, label,
                 "строка не вариант «A. …» или «A) …»: вопрос должен занимать одну строку");
            return;
        }
        if (!answered) {
            Skip(first.index, label, "нет строки «ANSWER: X» после вариантов");
            return;
        }
        if (m_optionCount != 4) {
            Skip(first.index, label,
                 "вариантов " + std::to_string(m_optionCount) + ", а в тесте их ровно четыре");
            return;
        }
        for (std::size_t k = 0; k < 4; ++k) {
            if (optionLetter(m_options[k].text) != static_cast<char>('A' + k)) {
                Skip(m_options[k].index, label, "варианты должны идти по порядку: A, B, C, D");
                return;
            }
        }
        // The letter may be followed by a remark: "ANSWER: B (б)".
        const std::string_view letter = Trim(end.text.substr(7));
        if (letter.empty() || letter[0] < 'A' || letter[0] > 'D' ||
            (letter.size() > 1 &&
             ((letter[1] >= 'A' && letter[1] <= 'Z') || (letter[1] >= 'a' && letter[1] <= 'z')))) {
            Skip(end.index, label, "в строке ANSWER должна стоять одна буква от A до D");
            return;
        }

        ExchangeQuestion& q = m_question;
        q.line = static_cast<long long>(first.index) + 1;
        q.info.clear();
        q.right = {};
        q.right[static_cast<std::size_t>(letter[0] - 'A')] = true;
        if (!Text(first, firstNotBlank(first.raw), false, label, q.question)) {
            return;
        }
        for (std::size_t k = 0; k < 4; ++k) {
            const Line& option = m_options[k];
            if (!Text(option, firstNotBlank(option.raw) + 2, true, label, q.answers[k])) {
                return;
            }
            if (q.answers[k].empty()) {
                Skip(option.index, label, "пустой вариант");
                return;
            }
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
    const QuestionSink* m_each;    // null: the questions are kept in m_out
    std::array<Line, 4> m_options; // the question's first options
    std::size_t m_optionCount = 0;
    ExchangeQuestion
        m_question; // filled question after question, so that its texts keep their room
};

bool hasEdgeBlank(std::string_view s) {
    return !s.empty() &&
           (s.front() == ' ' || s.front() == '\t' || s.back() == ' ' || s.back() == '\t');
}

} // namespace

namespace {

Conversion readAiken(std::string_view bytes, const QuestionSink* each) {
    Conversion out;
    std::string converted;
    const SourceText source(bytes, converted, out.diagnostics);
    if (each == nullptr) {
        out.questions.reserve(source.LineCount() / 7 + 1);
    }
    AikenReader(source, out, each).Run();
    SummariseRepeats(out.diagnostics);
    return out;
}

} // namespace

Conversion ReadAiken(std::string_view bytes) {
    return readAiken(bytes, nullptr);
}

Conversion ReadAikenEach(std::string_view bytes, const QuestionSink& each) {
    return readAiken(bytes, &each);
}

void WriteAikenQuestion(const QuestionView& q, Conversion& out) {
    ++out.found;
    if (!ReportUnwritable(q, out.diagnostics)) {
        return;
    }
    const Label label = Label::FromCp1251(q.question);
    const int rights = q.RightCount();
    if (rights != 1) {
        out.diagnostics.push_back({q.line + 1, 0, Severity::Error,
                                   label.Text() + ": верных ответов " + std::to_string(rights) +
                                       ", а в Aiken верный ответ ровно один: не перенесён"});
        return;
    }
    // A question line that Moodle takes for something else makes it refuse the whole file.
    const std::string_view question = Trim(q.question);
    if (question.size() < 2 || optionLetter(question) != 0 || isAnswerLine(question)) {
        out.diagnostics.push_back({q.line + 1, 0, Severity::Error,
                                   label.Text() +
                                       ": Moodle не прочтёт такую строку вопроса (из одного знака, "
                                       "похожую на вариант или на «ANSWER:») и откажется от всего "
                                       "файла: не перенесён"});
        return;
    }
    const bool plain = QuotesPlainly(q.question);
    if (!q.info.empty()) {
        AddRepeating(out, Repeating::InfoDropped, plain && QuotesPlainly(q.info), q.line,
                     Severity::Warning, [&] {
                         return label.Text() + ": пояснение «" + Excerpt(Cp1251ToUtf8(q.info)) +
                                "» не переносится: в Aiken его нет";
                     });
    }
    const std::array<std::string_view, 5> texts{q.question, q.answers[0], q.answers[1],
                                                q.answers[2], q.answers[3]};
    for (std::size_t k = 0; k < texts.size(); ++k) {
        if (hasEdgeBlank(texts[k])) {
            AddRepeating(out, Repeating::EdgeBlanks, plain, q.line + static_cast<int>(k) + 1,
                         Severity::Warning, [&] {
                             return label.Text() + ": пробелы по краям текста Aiken не сохраняет";
                         });
            break;
        }
    }
    // Made in one piece: room for the longest form of each text and the rest.
    std::size_t room = 32;
    for (const std::string_view text : texts) {
        room += kUtf8Room * text.size() + 8;
    }
    const auto& forms = Utf8Forms();
    char* const start = RoomFor(out.room, room);
    char* p = PutThroughForms<>(forms, start, q.question);
    *p++ = '\n';
    for (std::size_t k = 0; k < 4; ++k) {
        *p++ = static_cast<char>('A' + k);
        p = PutBytes(p, ". ");
        p = PutThroughForms<>(forms, p, q.answers[k]);
        *p++ = '\n';
    }
    p = PutBytes(p, "ANSWER: ");
    for (std::size_t k = 0; k < 4; ++k) {
        if (q.right[k]) {
            *p++ = static_cast<char>('A' + k);
        }
    }
    p = PutBytes(p, "\n\n");
    out.text.append(start, static_cast<std::size_t>(p - start));
    ++out.written;
}

Conversion WriteAiken(const std::vector<ExchangeQuestion>& questions) {
    Conversion out;
    out.text.reserve(questions.size() * 120);
    for (const ExchangeQuestion& q : questions) {
        WriteAikenQuestion(QuestionView(q), out);
    }
    SummariseRepeats(out.diagnostics);
    return out;
}

} // namespace examora::formats
