// SPDX-License-Identifier: GPL-3.0-or-later
#include "testcheck.h"

#include "linereader.h"
#include "sourcetext.h"
#include "testfile.h"
#include "unicode1251.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace examora::formats {

namespace {

struct Line {
    std::string_view text; // without LF and the CR before it
    long long number = 0;  // 1-based
};

std::string range(long long first, long long last) {
    return first == last ? std::to_string(first)
                         : std::to_string(first) + "–" + std::to_string(last);
}

// Bytes the per-byte pass has to look at; all others pass at once.
constexpr std::array<bool, 256> makeInteresting() {
    std::array<bool, 256> table{};
    table['\r'] = true;
    table[0x98] = true;
    table[0xD0] = true;
    table[0xD1] = true;
    return table;
}
constexpr auto kInteresting = makeInteresting();

// Findings that a fault repeats for every block: the first few are shown, the rest counted, so
// that one shifted line or a file of empty lines gives a short report in little memory.
enum class Repeat {
    NoNumber,
    WrongNumber,
    EmptyQuestion,
    SameQuestion,
    AnswerPrefix,
    InnerMark,
    EmptyAnswer,
    SameAnswer,
    NoMark,
    SeveralMarks,
    Byte98,
};
constexpr std::size_t kRepeats = static_cast<std::size_t>(Repeat::Byte98) + 1;
constexpr int kShownRepeats = 3;

// What the summary calls each kind.
constexpr std::string_view kRepeatNames[kRepeats] = {
    "нет номера вопроса",
    "номер вопроса не по порядку",
    "пустой текст вопроса",
    "такой же вопрос уже есть",
    "строка ответа начинается не с номера ответа",
    "обратная кавычка внутри строки ответа",
    "пустой текст ответа",
    "два одинаковых ответа",
    "нет верного ответа",
    "несколько верных ответов",
    "байт 0x98",
};

struct RepeatCount {
    int shown = 0;
    long long hidden = 0;
    long long firstHidden = 0;
    long long lastHidden = 0;
    Severity severity = Severity::Note;
};

class Checker {
  public:
    explicit Checker(std::string_view bytes) : m_bytes(bytes) {}

    Diagnostics Run() {
        if (Encoding()) {
            return std::move(m_out);
        }
        SplitLines();
        Blocks();
        Summarise();
        // In file order, as an editor walks them; findings about the whole file first.
        std::stable_sort(m_out.begin(), m_out.end(), [](const Diagnostic& a, const Diagnostic& b) {
            return a.line != b.line ? a.line < b.line : a.column < b.column;
        });
        return std::move(m_out);
    }

  private:
    void Add(long long line, long long column, Severity severity, std::string text) {
        m_out.push_back({line, column, severity, std::move(text)});
    }

    // A finding of a kind that can repeat: the text is made only while it is still shown.
    template <class Text>
    void Add(Repeat kind, long long line, long long column, Severity severity, Text text) {
        RepeatCount& count = m_repeats[static_cast<std::size_t>(kind)];
        if (count.shown < kShownRepeats) {
            ++count.shown;
            Add(line, column, severity, text());
            return;
        }
        if (count.hidden++ == 0) {
            count.firstHidden = line;
            count.severity = severity;
        }
        count.lastHidden = line;
    }

    void Summarise() {
        for (std::size_t k = 0; k < kRepeats; ++k) {
            const RepeatCount& count = m_repeats[k];
            if (count.hidden > 0) {
                Add(count.firstHidden, 0, count.severity,
                    "ещё находок «" + std::string(kRepeatNames[k]) +
                        "»: " + std::to_string(count.hidden) +
                        (count.firstHidden == count.lastHidden ? " (строка " : " (строки ") +
                        range(count.firstHidden, count.lastHidden) + "); показаны первые " +
                        std::to_string(kShownRepeats));
            }
        }
    }

    // True for UTF-16: its lines are no test lines at all, so that one finding is the report.
    bool Encoding() {
        if (m_bytes.substr(0, 3) == "\xEF\xBB\xBF") {
            Add(1, 1, Severity::Error,
                "в начале файла метка порядка байтов UTF-8: файл сохранён не в Windows-1251, "
                "первая строка читается с лишними знаками");
            return false;
        }
        std::string converted;
        Diagnostics note;
        if (m_bytes.substr(0, 2) == "\xFF\xFE" || m_bytes.substr(0, 2) == "\xFE\xFF" ||
            (m_bytes.find('\0') != std::string_view::npos &&
             ExchangeTextAsUtf8(m_bytes.substr(0, 4096), converted, note).data() !=
                 m_bytes.data() &&
             !note.empty() && note.front().text.find("UTF-16") != std::string::npos)) {
            Add(1, 1, Severity::Error,
                "файл в кодировке UTF-16: программа читает тесты только в Windows-1251; "
                "сохраните его в этой кодировке");
            return true;
        }
        return false;
    }

    // Lines as the readers see them, with the bytes around them looked at on the way.
    void SplitLines() {
        const std::size_t eof = m_bytes.find('\x1A');
        m_lines.reserve(m_bytes.size() / 24 + 1);
        const std::string_view readable = m_bytes.substr(0, eof);
        std::size_t pos = 0;
        long long number = 0;
        long long lfOnly = 0;
        long long loneCr = 0;
        long long utf8 = 0;
        while (pos < readable.size()) {
            const void* lf = std::memchr(readable.data() + pos, '\n', readable.size() - pos);
            const std::size_t end =
                lf == nullptr
                    ? readable.size()
                    : static_cast<std::size_t>(static_cast<const char*>(lf) - readable.data());
            std::string_view text = readable.substr(pos, end - pos);
            ++number;
            if (text.size() > LineReader::kMaxLineLength && m_tooLong == 0) {
                m_tooLong = number;
            }
            if (lf != nullptr) {
                if (!text.empty() && text.back() == '\r') {
                    text.remove_suffix(1);
                } else if (lfOnly++ == 0) {
                    m_firstLfOnly = number;
                }
            }
            for (std::size_t k = 0; k < text.size(); ++k) {
                const auto b = static_cast<unsigned char>(text[k]);
                if (!kInteresting[b]) {
                    continue;
                }
                const auto column = static_cast<long long>(k) + 1;
                if (b == '\r') {
                    if (loneCr++ == 0) {
                        m_firstLoneCr = {number, column};
                    }
                } else if (b == 0x98) {
                    Add(Repeat::Byte98, number, column, Severity::Error, [] {
                        return std::string("байт 0x98 не обозначает в Windows-1251 никакого знака");
                    });
                } else if (k + 1 < text.size()) {
                    // А..я in UTF-8: D0 90..D0 BF, D1 80..D1 8F.
                    const auto next = static_cast<unsigned char>(text[k + 1]);
                    if ((b == 0xD0 && next >= 0x90 && next <= 0xBF) ||
                        (b == 0xD1 && next >= 0x80 && next <= 0x8F)) {
                        if (utf8++ == 0) {
                            m_firstUtf8 = {number, column};
                        }
                        ++k;
                    }
                }
            }
            m_lines.push_back({text, number});
            if (lf == nullptr) {
                break;
            }
            pos = end + 1;
        }
        if (lfOnly > 0) {
            Add(m_firstLfOnly, 0, Severity::Warning,
                "строка кончается одним LF вместо CR LF" +
                    (lfOnly > 1 ? " (и ещё строк: " + std::to_string(lfOnly - 1) + ")"
                                : std::string()));
        }
        if (loneCr > 0) {
            Add(m_firstLoneCr.first, m_firstLoneCr.second, Severity::Warning,
                "одиночный CR внутри строки: в тексте он остаётся" +
                    (loneCr > 1 ? " (всего таких: " + std::to_string(loneCr) + ")"
                                : std::string()));
        }
        if (utf8 > 0) {
            Add(m_firstUtf8.first, m_firstUtf8.second, Severity::Error,
                "русские буквы в кодировке UTF-8 (пар байтов таких: " + std::to_string(utf8) +
                    "): файл сохранён не в той кодировке, нужна Windows-1251");
        }
        if (eof != std::string_view::npos) {
            const std::size_t lastLf = readable.rfind('\n');
            m_eofAt = {
                number + (lastLf == std::string_view::npos || lastLf + 1 < readable.size() ? 0 : 1),
                static_cast<int>(eof - (lastLf == std::string_view::npos ? 0 : lastLf + 1)) + 1};
            if (number == 0) {
                m_eofAt.first = 1;
            }
            m_hiddenTilde = m_bytes.find('~', eof) != std::string_view::npos;
        }
    }

    void Blocks() {
        if (m_tooLong > 0) {
            // The program stops reading there; every finding below it would be noise.
            Add(m_tooLong, 0, Severity::Error,
                "строка длиннее " + std::to_string(LineReader::kMaxLineLength >> 20) +
                    " МБ: программа не откроет такой файл");
            return;
        }
        std::size_t end = 0; // index of the first line with a tilde
        while (end < m_lines.size() && m_lines[end].text.find('~') == std::string_view::npos) {
            ++end;
        }
        const bool hasEnd = end < m_lines.size();
        if (m_eofAt.first > 0 && !hasEnd) {
            Add(m_eofAt.first, m_eofAt.second, Severity::Error,
                "байт 1A до конечной строки: всё, что стоит после него, программа не видит");
        }
        if (!hasEnd && IsBlank(m_bytes)) {
            // Nothing at all: one finding says so.
            Add(1, 0, Severity::Error, "в файле нет ни одного вопроса");
            return;
        }
        if (!hasEnd && !(m_eofAt.first > 0 && m_hiddenTilde)) {
            Add(m_lines.empty() ? 1 : m_lines.back().number, 0, Severity::Error,
                "нет конечной строки «~Окay!» (строки с тильдой)");
        }

        // Lines behind the tilde that hold something: those the readers never reach.
        std::size_t lastContent = end;
        for (std::size_t k = end + 1; k < m_lines.size(); ++k) {
            if (!m_lines[k].text.empty()) {
                lastContent = k;
            }
        }
        // A tilde line with more to come is a tilde inside a text, not the end of the test.
        const bool textTilde = hasEnd && m_lines[end].text != EndLine && lastContent > end;

        std::unordered_map<std::string_view, int> questions;
        questions.reserve(end / BlockLines);
        const std::size_t full = end / BlockLines;
        bool shifted = false;
        for (std::size_t b = 0; b < full && !shifted; ++b) {
            shifted = Shifted(static_cast<int>(b) + 1, b * BlockLines, end);
            if (!shifted) {
                Block(static_cast<int>(b) + 1, b * BlockLines, questions);
            }
        }
        const std::size_t rest = end % BlockLines;
        if (full == 0 && rest == 0) {
            Add(m_lines.empty() ? 1 : m_lines.front().number, 0, Severity::Error,
                "в файле нет ни одного вопроса");
        }
        if (rest != 0 && !textTilde && !shifted) {
            Add(m_lines[full * BlockLines].number, 0, Severity::Error,
                "последний вопрос из " + std::to_string(rest) +
                    " строк вместо шести: программа покажет его с пустыми строками");
        }
        if (hasEnd) {
            CheckEndLine(end, lastContent, full, rest);
        }
    }

    void Block(int number, std::size_t first,
               std::unordered_map<std::string_view, int>& questions) {
        const Line& questionLine = m_lines[first + 1];
        const std::string_view q = questionLine.text;
        std::size_t digits = 0;
        while (digits < q.size() && q[digits] >= '0' && q[digits] <= '9') {
            ++digits;
        }
        // The question text as StripQuestionNumber takes it, without a copy.
        std::string_view questionText = q;
        if (digits == 0 || q.substr(digits, 2) != ". ") {
            Add(Repeat::NoNumber, questionLine.number, 1, Severity::Warning, [&] {
                return "нет номера вопроса «" + std::to_string(number) + ". » в начале строки";
            });
        } else {
            questionText = q.substr(digits + 2);
            if (!SameNumber(q.substr(0, digits), number)) {
                Add(Repeat::WrongNumber, questionLine.number, 1, Severity::Warning, [&] {
                    return "номер вопроса " + std::string(q.substr(0, digits)) +
                           ", а по порядку он " + std::to_string(number);
                });
            }
        }
        if (questionText.empty()) {
            Add(Repeat::EmptyQuestion, questionLine.number, 0, Severity::Warning,
                [] { return std::string("пустой текст вопроса"); });
        } else {
            const auto [it, fresh] = questions.emplace(questionText, questionLine.number);
            if (!fresh) {
                const int earlier = it->second;
                Add(Repeat::SameQuestion, questionLine.number, 0, Severity::Warning, [earlier] {
                    return "такой же вопрос уже есть в строке " + std::to_string(earlier);
                });
            }
        }

        int marks = 0;
        std::array<std::string_view, 4> texts;
        std::array<std::string, 4> split; // only for lines with a backquote past the front
        for (int k = 0; k < 4; ++k) {
            const Line& line = m_lines[first + 2 + static_cast<std::size_t>(k)];
            std::string_view a = line.text;
            const bool markInFront = !a.empty() && a.front() == CorrectMark;
            if (markInFront) {
                a.remove_prefix(1);
            }
            const char prefix[] = {static_cast<char>('1' + k), '.', ' ', '\0'};
            if (a.substr(0, 3) != prefix) {
                Add(Repeat::AnswerPrefix, line.number, markInFront ? 2 : 1, Severity::Error, [&] {
                    return "строка ответа должна начинаться с «" + std::string(prefix) + "»";
                });
            }
            const std::size_t inner = a.find(CorrectMark);
            const std::size_t at = static_cast<std::size_t>(k);
            if (inner == std::string_view::npos) {
                texts[at] = a.size() > 3 ? a.substr(3) : std::string_view();
            } else {
                // SplitAnswerLine drops every backquote before it takes the prefix off.
                split[at] = SplitAnswerLine(line.text).text;
                texts[at] = split[at];
                Add(Repeat::InnerMark, line.number, static_cast<int>(inner) + (markInFront ? 2 : 1),
                    Severity::Warning, [] {
                        return std::string(
                            "обратная кавычка внутри строки ответа делает этот ответ верным");
                    });
            }
            if (markInFront || inner != std::string_view::npos) {
                ++marks;
            }
            if (texts[at].empty()) {
                Add(Repeat::EmptyAnswer, line.number, 0, Severity::Warning,
                    [] { return std::string("пустой текст ответа"); });
            } else {
                for (std::size_t j = 0; j < at; ++j) {
                    if (texts[j] == texts[at]) {
                        Add(Repeat::SameAnswer, line.number, 0, Severity::Warning, [&] {
                            return "ответ " + std::to_string(k + 1) + " совпадает с ответом " +
                                   std::to_string(j + 1);
                        });
                        break;
                    }
                }
            }
        }
        if (marks == 0) {
            Add(Repeat::NoMark, questionLine.number, 0, Severity::Error, [&] {
                return "у вопроса " + std::to_string(number) +
                       " нет верного ответа (обратной кавычки перед номером)";
            });
        } else if (marks > 1) {
            Add(Repeat::SeveralMarks, questionLine.number, 0, Severity::Warning, [&] {
                return "у вопроса " + std::to_string(number) + " верных ответов " +
                       std::to_string(marks) + ": каждый засчитывается верным";
            });
        }
    }

    // A line missing or left over above block number: its question line does not carry the
    // number, a line a little before or after it does. Reported once, for the block where the
    // shift shows; the blocks from there on are not checked, since every one of them would
    // repeat it.
    bool Shifted(int number, std::size_t first, std::size_t end) {
        const std::string expected = std::to_string(number) + ". ";
        // A question line: its number, and the first answer line under it (answer lines carry
        // numbers too).
        const auto numbered = [&](std::size_t k) {
            if (k + 1 >= end || m_lines[k].text.substr(0, expected.size()) != expected) {
                return false;
            }
            const std::string_view next = m_lines[k + 1].text;
            return next.substr(0, 3) == "1. " || next.substr(0, 4) == "`1. ";
        };
        if (number == 1 || numbered(first + 1)) {
            return false;
        }
        for (int d = 1; d < BlockLines; ++d) {
            for (const int shift : {-d, d}) {
                const auto at = static_cast<std::ptrdiff_t>(first + 1) + shift;
                if (at < 0 || !numbered(static_cast<std::size_t>(at))) {
                    continue;
                }
                const Line& meant = m_lines[first + 1];
                const Line& found = m_lines[static_cast<std::size_t>(at)];

                Add(meant.number, 0, Severity::Error,
                    "вопрос " + std::to_string(number) + " начинается на строке " +
                        std::to_string(found.number) + ", а должен на строке " +
                        std::to_string(meant.number) + ": выше " +
                        (shift < 0 ? "не хватает строк: " : "лишних строк: ") + std::to_string(d) +
                        ", и все вопросы дальше сдвинуты (строка " + std::to_string(meant.number) +
                        " «" + Excerpt(Cp1251ToUtf8(meant.text)) + "» читается как текст вопроса " +
                        std::to_string(number) + "); дальше вопросы не проверялись");
                return true;
            }
        }
        return false;
    }

    // Decimal digits equal to number, leading zeros or not as the writers would write it.
    static bool SameNumber(std::string_view digits, int number) {
        if (digits.size() > 9 || (digits.size() > 1 && digits.front() == '0')) {
            return false;
        }
        int value = 0;
        for (char d : digits) {
            value = value * 10 + (d - '0');
        }
        return value == number;
    }

    void CheckEndLine(std::size_t end, std::size_t lastContent, std::size_t full,
                      std::size_t rest) {
        const Line& line = m_lines[end];
        if (lastContent == end) {
            if (line.text != EndLine) {
                Add(line.number, 0, Severity::Note,
                    "конечная строка не «~Окay!»: тест кончается на ней, как и на «~Окay!»");
            }
            return;
        }
        if (line.text == EndLine) {
            Add(m_lines[end + 1].number, 0, Severity::Note,
                "после конечной строки есть текст: программа его не читает");
            return;
        }
        // A tilde inside a text: the test ends here. Count the blocks the writer meant.
        std::size_t meantLines = lastContent + 1;
        if (m_lines[lastContent].text.find('~') != std::string_view::npos) {
            --meantLines; // the real end line
        }
        const int meant = static_cast<int>((meantLines + BlockLines - 1) / BlockLines);
        const int cut = static_cast<int>(full) + 1; // the block the tilde line falls into
        std::string text = "тильда внутри текста: для программы тест кончается на этой строке";
        int hiddenFrom = cut;
        if (rest != 0) {
            text += "; вопрос " + std::to_string(cut) + " будет показан не полностью";
            hiddenFrom = cut + 1;
        }
        if (hiddenFrom <= meant) {
            text += "; не будут показаны никогда вопросы " + range(hiddenFrom, meant);
        }
        Add(line.number, static_cast<int>(line.text.find('~')) + 1, Severity::Error, text);
    }

    std::string_view m_bytes;
    std::vector<Line> m_lines;
    Diagnostics m_out;
    long long m_firstLfOnly = 0;
    std::pair<long long, long long> m_firstLoneCr{0, 0};
    std::pair<long long, long long> m_firstUtf8{0, 0};
    std::pair<long long, long long> m_eofAt{0, 0}; // line and column of byte 1A
    bool m_hiddenTilde = false;
    long long m_tooLong = 0; // the first line longer than the readers take
    std::array<RepeatCount, kRepeats> m_repeats{};
};

} // namespace

Diagnostics CheckTestBytes(std::string_view bytes) {
    return Checker(bytes).Run();
}

} // namespace examora::formats
