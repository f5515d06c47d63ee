// SPDX-License-Identifier: GPL-3.0-or-later
#include "testcheck.h"

#include "bytescan.h"
#include "linereader.h"
#include "nativefile.h"
#include "sourcetext.h"
#include "testfile.h"
#include "unicode1251.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace examora::formats {

namespace {

struct Line {
    std::string_view text;                     // without LF and the CR before it
    long long number = 0;                      // 1-based
    std::size_t mark = std::string_view::npos; // the first backquote past the first byte
};

std::string range(long long first, long long last) {
    return first == last ? std::to_string(first)
                         : std::to_string(first) + "–" + std::to_string(last);
}

// А..я in UTF-8: D0 90..D0 BF, D1 80..D1 8F.
bool isUtf8Letter(unsigned char lead, unsigned char next) {
    return (lead == 0xD0 && next >= 0x90 && next <= 0xBF) ||
           (lead == 0xD1 && next >= 0x80 && next <= 0x8F);
}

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

// The digits of a question number in front of a question line, and the question text as
// StripQuestionNumber takes it, without a copy.
std::size_t numberDigits(std::string_view line) {
    std::size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') {
        ++digits;
    }
    return digits;
}

bool hasQuestionNumber(std::string_view line, std::size_t digits) {
    return digits > 0 && line.substr(digits, 2) == ". ";
}

// Comparisons of a few bytes, made in place: a call of memcmp for each would cost more than them.
bool startsWith(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (text[i] != prefix[i]) {
            return false;
        }
    }
    return true;
}

// Answers that differ mostly differ in their length or their last byte; the rest are compared
// eight bytes at a time in place, being short.
bool sameText(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size() || (n > 0 && a.back() != b.back())) {
        return false;
    }
    const auto word = [](const char* p) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, 8);
        return w;
    };
    if (n < 8) {
        return a == b;
    }
    for (std::size_t i = 0; i + 8 < n; i += 8) {
        if (word(a.data() + i) != word(b.data() + i)) {
            return false;
        }
    }
    return word(a.data() + n - 8) == word(b.data() + n - 8);
}

// "N. " in front of question number N, carried on from the number before: the blocks are
// judged one after another, and writing each number afresh would cost more than the look.
class NumberPrefix {
  public:
    std::string_view Of(int number) {
        if (m_number > 0 && m_number < std::numeric_limits<int>::max() && number == m_number + 1) {
            std::size_t i = m_length - 2;
            while (i > 0 && m_text[i - 1] == '9') {
                m_text[--i] = '0';
            }
            if (i == 0) {
                // All nines: one more digit in front.
                std::memmove(m_text.data() + 1, m_text.data(), m_length++);
                m_text[0] = '1';
            } else {
                ++m_text[i - 1];
            }
        } else if (number != m_number) {
            char* last =
                std::to_chars(m_text.data(), m_text.data() + m_text.size() - 2, number).ptr;
            *last++ = '.';
            *last++ = ' ';
            m_length = static_cast<std::size_t>(last - m_text.data());
        }
        m_number = number;
        return {m_text.data(), m_length};
    }

  private:
    std::array<char, 16> m_text{};
    std::size_t m_length = 0;
    int m_number = 0;
};

// Eight bytes at a time, multiplied in: a text is hashed once, for a table that compares the
// bytes of any two with the same hash, so the mixing need only spread texts over the slots.
std::uint64_t hashOf(std::string_view text) {
    constexpr std::uint64_t kFactor = 0x9E3779B97F4A7C15ULL;
    const char* p = text.data();
    std::size_t n = text.size();
    std::uint64_t h = n * kFactor;
    const auto mix = [&h](std::uint64_t word) {
        h = (h ^ word) * kFactor;
        h ^= h >> 29;
    };
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, 8);
        mix(word);
    }
    if (n >= 4) {
        // The last four to seven bytes as two words of four that overlap.
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + n - 4, 4);
        mix(std::uint64_t{first} << 32 | last);
    } else if (n > 0) {
        const auto byte = [p](std::size_t i) {
            return std::uint64_t{static_cast<unsigned char>(p[i])};
        };
        mix(byte(0) << 16 | byte(n / 2) << 8 | byte(n - 1));
    }
    return h ^ (h >> 32);
}

// The question texts met so far, each with its line: the bytes in chunks that never move, a
// list of where each stands and an open-addressing table over the list holding 32 bits of each
// hash, so that a test of many questions costs no allocation per question, no copy as it grows
// and a table of eight bytes a slot.
class QuestionTexts {
  public:
    // The size of the file, when known, so that the table is made once in the size its
    // questions are likely to need (a test has about one for every 128 bytes) instead of
    // growing through every size before; made at the first question, and never larger than a
    // few megabytes before the questions ask for it.
    void Expect(std::uint64_t bytes) {
        constexpr std::uint64_t kLargestFirst = std::uint64_t{1} << 20;
        m_firstSize = std::bit_ceil(std::clamp<std::uint64_t>(bytes / 64, 64, kLargestFirst));
    }

    // Asks for the table slot of a text whose block is judged a few lines later.
    void Prefetch(std::uint64_t hash) const {
        if (!m_slots.empty()) {
            __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]);
        }
    }

    // The line of an earlier question with this text (hash from hashOf), or 0 after keeping it
    // as a new one.
    long long Insert(std::string_view text, std::uint64_t hash, long long line) {
        if ((m_entries.size() + 1) * 2 > m_slots.size()) {
            Grow();
        }
        const auto tag = static_cast<std::uint32_t>(hash);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (slot.entry == 0) {
                m_entries.push_back({Keep(text), text.size(), line});
                slot = {tag, static_cast<std::uint32_t>(m_entries.size())};
                return 0;
            }
            if (slot.tag == tag) {
                const Entry& e = m_entries[slot.entry - 1];
                if (std::string_view(e.text, e.length) == text) {
                    return e.line;
                }
            }
        }
    }

    void Clear() {
        std::vector<std::unique_ptr<char[]>>().swap(m_chunks);
        m_room = 0;
        std::vector<Entry>().swap(m_entries);
        std::vector<Slot>().swap(m_slots);
    }

  private:
    // Bytes of the texts are taken this many at a time; a longer text gets a chunk of its own.
    static constexpr std::size_t kChunkSize = std::size_t{1} << 20;

    struct Entry {
        const char* text = nullptr; // in m_chunks
        std::size_t length = 0;
        long long line = 0;
    };
    struct Slot {
        std::uint32_t tag = 0;   // the low bits of the hash, which also place the slot
        std::uint32_t entry = 0; // 1-based into m_entries, 0 for a free slot
    };

    // A copy of text that stays where it is.
    const char* Keep(std::string_view text) {
        if (text.size() > m_room) {
            const std::size_t size = std::max(kChunkSize, text.size());
            m_chunks.emplace_back(new char[size]);
            m_free = m_chunks.back().get();
            m_room = size;
        }
        char* const copy = m_free;
        std::memcpy(copy, text.data(), text.size());
        m_free += text.size();
        m_room -= text.size();
        return copy;
    }

    // The table holds no more than 2^32 slots: far more than questions a file can hold.
    void Grow() {
        if (m_slots.empty()) {
            m_entries.reserve(m_firstSize / 2);
        }
        std::vector<Slot> old(m_slots.empty() ? m_firstSize : m_slots.size() * 2);
        old.swap(m_slots);
        const std::size_t mask = m_slots.size() - 1;
        for (const Slot& slot : old) {
            if (slot.entry == 0) {
                continue;
            }
            std::size_t i = slot.tag & mask;
            while (m_slots[i].entry != 0) {
                i = (i + 1) & mask;
            }
            m_slots[i] = slot;
        }
    }

    std::vector<std::unique_ptr<char[]>> m_chunks;
    char* m_free = nullptr; // the unused end of the last chunk
    std::size_t m_room = 0; // bytes left there
    std::vector<Entry> m_entries;
    std::vector<Slot> m_slots;
    std::size_t m_firstSize = 64;
};

// Takes a test file's bytes in pieces as they are read, in one pass, and keeps only what its
// findings need: the line being read, the last lines that a block and a shift are judged on,
// the question texts (for repeats) and counts. A file of any length of empty lines is checked
// in the same memory as a short one.
class Checker {
  public:
    // The bytes that will be fed, when known beforehand.
    void Expect(std::uint64_t bytes) { m_questions.Expect(bytes); }

    void Feed(std::string_view bytes) {
        if (!m_started) {
            // The first bytes tell the encoding before any line is judged.
            const std::size_t take = std::min(bytes.size(), kHeadSize - m_head.size());
            m_head.append(bytes.substr(0, take));
            bytes.remove_prefix(take);
            if (m_head.size() < kHeadSize) {
                return;
            }
            Start();
        }
        if (!m_utf16) {
            Scan(bytes);
        }
    }

    Diagnostics Finish() {
        if (!m_started) {
            Start();
        }
        if (m_utf16) {
            return std::move(m_out);
        }
        if (!m_afterEof && m_lineLength > 0) {
            LineEnd(m_partial, false);
        }
        SummariseScan();
        if (m_tooLong > 0) {
            // The program stops reading there; every finding below it would be noise.
            m_out.push_back({m_tooLong, 0, Severity::Error,
                             "строка длиннее " + std::to_string(LineReader::kMaxLineLength >> 20) +
                                 " МБ: программа не откроет такой файл"});
        } else {
            Blocks();
            m_out.insert(m_out.end(), std::make_move_iterator(m_blockOut.begin()),
                         std::make_move_iterator(m_blockOut.end()));
        }
        Summarise();
        // In file order, as an editor walks them; findings about the whole file first.
        std::stable_sort(m_out.begin(), m_out.end(), [](const Diagnostic& a, const Diagnostic& b) {
            return a.line != b.line ? a.line < b.line : a.column < b.column;
        });
        return std::move(m_out);
    }

  private:
    // Enough of the start of a file to tell UTF-16 from it.
    static constexpr std::size_t kHeadSize = 4096;
    // The last lines kept: a block is judged once the line after its own next block's question
    // has come, and a shift looks up to five lines before and after the question line.
    static constexpr std::size_t kKeptLines = 16;

    // A finding about the blocks: dropped with them when a line turns out too long.
    void Add(long long line, long long column, Severity severity, std::string text) {
        m_blockOut.push_back({line, column, severity, std::move(text)});
    }

    // A finding of a kind that can repeat: the text is made only while it is still shown.
    template <class Text>
    void Add(Repeat kind, long long line, long long column, Severity severity, Text text) {
        RepeatCount& count = m_repeats[static_cast<std::size_t>(kind)];
        if (count.shown < kShownRepeats) {
            ++count.shown;
            (kind == Repeat::Byte98 ? m_out : m_blockOut)
                .push_back({line, column, severity, text()});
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
                m_out.push_back(
                    {count.firstHidden, 0, count.severity,
                     "ещё находок «" + std::string(kRepeatNames[k]) +
                         "»: " + std::to_string(count.hidden) +
                         (count.firstHidden == count.lastHidden ? " (строка " : " (строки ") +
                         range(count.firstHidden, count.lastHidden) + "); показаны первые " +
                         std::to_string(kShownRepeats)});
            }
        }
    }

    // UTF-16 lines are no test lines at all, so that one finding is the report.
    void Start() {
        m_started = true;
        const std::string head = std::move(m_head);
        m_head.clear();
        if (head.substr(0, 3) == "\xEF\xBB\xBF") {
            m_out.push_back({1, 1, Severity::Error,
                             "в начале файла метка порядка байтов UTF-8: файл сохранён не в "
                             "Windows-1251, первая строка читается с лишними знаками"});
        } else {
            std::string converted;
            Diagnostics note;
            if (head.substr(0, 2) == "\xFF\xFE" || head.substr(0, 2) == "\xFE\xFF" ||
                (head.find('\0') != std::string::npos &&
                 ExchangeTextAsUtf8(head, converted, note).data() != head.data() && !note.empty() &&
                 note.front().text.find("UTF-16") != std::string::npos)) {
                m_out.push_back({1, 1, Severity::Error,
                                 "файл в кодировке UTF-16: программа читает тесты только в "
                                 "Windows-1251; сохраните его в этой кодировке"});
                m_utf16 = true;
                return;
            }
        }
        Scan(head);
    }

    // Lines as the readers see them: LF ends a line, byte 1A ends what they read. Past it only
    // a tilde is looked for. One pass over the bytes: sixteen at a time, and only those that
    // matter (line feeds among them) are looked at one by one.
    void Scan(std::string_view bytes) {
        if (m_afterEof) {
            m_hiddenTilde = m_hiddenTilde || bytes.find('~') != std::string_view::npos;
            return;
        }
        const void* stop = std::memchr(bytes.data(), '\x1A', bytes.size());
        const std::size_t readable =
            stop == nullptr
                ? bytes.size()
                : static_cast<std::size_t>(static_cast<const char*>(stop) - bytes.data());
        const char* const base = bytes.data();
        std::size_t pos = 0;                               // where the piece being read begins
        std::size_t paired = static_cast<std::size_t>(-1); // second byte of a UTF-8 pair
        if (readable > 0 && base[0] != '\n') {
            // A CR or a D0/D1 that ended the last piece is judged by the byte after it.
            if (m_pendingCr > 0) {
                LoneCr(m_lineCount + 1, m_pendingCr);
            }
            m_pendingCr = 0;
            if (m_pendingLead > 0 && isUtf8Letter(m_lead, static_cast<unsigned char>(base[0]))) {
                Utf8Pair(m_lineCount + 1, m_pendingLead);
                paired = 0;
            }
            m_pendingLead = 0;
        }
        for (std::size_t chunk = 0; chunk < readable; chunk += ByteScan::kWidth) {
            std::uint32_t mask = 0;
            if (readable - chunk >= ByteScan::kWidth) {
                // A CR right before an LF among the same sixteen bytes needs no look of its own:
                // the LF finds it.
                const std::uint32_t lf = ByteScan::Match<'\n'>(base + chunk);
                const std::uint32_t cr = ByteScan::Match<'\r'>(base + chunk);
                mask = lf | (cr & ~(lf >> 1)) |
                       ByteScan::Match<'~', CorrectMark, 0x98, 0xD0, 0xD1>(base + chunk);
            } else {
                mask = ByteScan::MatchTail<'\n', '\r', '~', CorrectMark, 0x98, 0xD0, 0xD1>(
                    base + chunk, base + readable);
            }
            for (; mask != 0; mask &= mask - 1) {
                const std::size_t i = chunk + static_cast<std::size_t>(std::countr_zero(mask));
                if (i == paired) {
                    continue;
                }
                if (base[i] != '\n') {
                    PieceByte(base, i, readable, pos, paired);
                    continue;
                }
                if (i > pos && base[i - 1] == '\r') {
                    m_pendingCr = m_lineLength + static_cast<long long>(i - pos);
                }
                const std::string_view piece = bytes.substr(pos, i - pos);
                PieceEnd(piece.size());
                if (m_partial.empty()) {
                    LineEnd(piece, true);
                } else {
                    if (m_tooLong == 0) {
                        m_partial.append(piece);
                    }
                    LineEnd(m_partial, true);
                    m_partial.clear();
                }
                pos = i + 1;
            }
        }
        if (pos < readable) {
            const std::string_view rest = bytes.substr(pos, readable - pos);
            PieceEnd(rest.size());
            if (m_tooLong == 0) {
                m_partial.append(rest);
            }
        }
        Settle();
        if (stop != nullptr) {
            m_afterEof = true;
            m_eofAt = {m_lineCount + 1, m_lineLength + 1};
            if (m_lineLength > 0) {
                LineEnd(m_partial, false);
            }
            std::string().swap(m_partial);
            Scan(bytes.substr(readable));
        }
    }

    // A piece of the line being read ends, at its LF or at the end of the bytes fed.
    void PieceEnd(std::size_t length) {
        m_lineLength += static_cast<long long>(length);
        if (m_lineLength > static_cast<long long>(LineReader::kMaxLineLength) && m_tooLong == 0) {
            m_tooLong = m_lineCount + 1;
            DropBlocks();
        }
    }

    // A byte other than LF that the pass marked, at i of the bytes whose readable part ends at
    // end, in the piece that begins at pos; a CR or a D0/D1 at the end of the piece is judged by
    // the next piece. paired becomes the second byte of a UTF-8 pair.
    void PieceByte(const char* base, std::size_t i, std::size_t end, std::size_t pos,
                   std::size_t& paired) {
        const auto b = static_cast<unsigned char>(base[i]);
        if (b == '~') {
            m_lineTilde = true;
            return;
        }
        if (b == CorrectMark) {
            const long long at = m_lineLength + static_cast<long long>(i - pos);
            if (at > 0 && m_lineMark < 0) {
                m_lineMark = at;
            }
            return;
        }
        const long long line = m_lineCount + 1;
        const long long column = m_lineLength + static_cast<long long>(i - pos) + 1;
        const bool last = i + 1 == end || base[i + 1] == '\n';
        if (b == '\r') {
            if (last) {
                m_pendingCr = column;
            } else {
                LoneCr(line, column);
            }
        } else if (b == 0x98) {
            Add(Repeat::Byte98, line, column, Severity::Error, [] {
                return std::string("байт 0x98 не обозначает в Windows-1251 никакого знака");
            });
        } else if (last) {
            m_lead = b;
            m_pendingLead = column;
        } else if (isUtf8Letter(b, static_cast<unsigned char>(base[i + 1]))) {
            Utf8Pair(line, column);
            paired = i + 1;
        }
    }

    void LoneCr(long long line, long long column) {
        if (m_loneCr++ == 0) {
            m_firstLoneCr = {line, column};
        }
    }

    void Utf8Pair(long long line, long long column) {
        if (m_utf8++ == 0) {
            m_firstUtf8 = {line, column};
        }
    }

    // The line read ends, at an LF or at the end of what the readers see.
    void LineEnd(std::string_view text, bool lf) {
        const long long number = ++m_lineCount;
        if (lf) {
            if (m_pendingCr > 0) {
                text.remove_suffix(text.empty() ? 0 : 1); // the CR before the LF
            } else if (m_lfOnly++ == 0) {
                m_firstLfOnly = number;
            }
        } else if (m_pendingCr > 0) {
            LoneCr(number, m_pendingCr);
        }
        m_pendingCr = 0;
        m_pendingLead = 0;
        m_lineLength = 0;
        const bool tilde = m_lineTilde;
        m_lineTilde = false;
        const std::size_t mark =
            m_lineMark < 0 ? std::string_view::npos : static_cast<std::size_t>(m_lineMark);
        m_lineMark = -1;
        if (m_tooLong == 0) {
            TestLine(text, static_cast<std::size_t>(number - 1), tilde, mark);
        }
    }

    void SummariseScan() {
        if (m_lfOnly > 0) {
            m_out.push_back(
                {m_firstLfOnly, 0, Severity::Warning,
                 "строка кончается одним LF вместо CR LF" +
                     (m_lfOnly > 1 ? " (и ещё строк: " + std::to_string(m_lfOnly - 1) + ")"
                                   : std::string())});
        }
        if (m_loneCr > 0) {
            m_out.push_back({m_firstLoneCr.first, m_firstLoneCr.second, Severity::Warning,
                             "одиночный CR внутри строки: в тексте он остаётся" +
                                 (m_loneCr > 1 ? " (всего таких: " + std::to_string(m_loneCr) + ")"
                                               : std::string())});
        }
        if (m_utf8 > 0) {
            m_out.push_back(
                {m_firstUtf8.first, m_firstUtf8.second, Severity::Error,
                 "русские буквы в кодировке UTF-8 (пар байтов таких: " + std::to_string(m_utf8) +
                     "): файл сохранён не в той кодировке, нужна Windows-1251"});
        }
    }

    // The findings about blocks judged so far, for a file that turns out to hold none.
    void ForgetBlocks() {
        Diagnostics().swap(m_blockOut);
        for (std::size_t k = 0; k < kRepeats; ++k) {
            if (k != static_cast<std::size_t>(Repeat::Byte98)) {
                m_repeats[k] = {};
            }
        }
    }

    // A line too long for the program: nothing about the blocks counts any more.
    void DropBlocks() {
        ForgetBlocks();
        m_questions.Clear();
        std::array<std::string, kKeptLines>().swap(m_kept);
        m_keptView = {};
        std::string().swap(m_partial);
    }

    Line LineAt(std::size_t index) const {
        return {m_keptView[index % kKeptLines], static_cast<long long>(index) + 1,
                m_keptMark[index % kKeptLines]};
    }

    // The kept lines that still point into the bytes just scanned get copies of their own,
    // once for each piece of input rather than for every line.
    void Settle() {
        for (std::size_t k = 0; k < kKeptLines; ++k) {
            if (m_keptView[k].data() != m_kept[k].data()) {
                m_kept[k].assign(m_keptView[k]);
                m_keptView[k] = m_kept[k];
            }
        }
    }

    // Line index (0-based) of the file, without its line end. Up to the first line with a tilde
    // it is kept for the blocks; past it only whether it holds anything counts.
    // tilde: whether the line holds one, as the byte pass found.
    void TestLine(std::string_view text, std::size_t index, bool tilde, std::size_t mark) {
        m_allBlank = m_allBlank && IsBlank(text);
        if (m_hasEnd) {
            if (!text.empty()) {
                m_lastContent = index;
                m_lastContentTilde = tilde;
            }
            return;
        }
        if (tilde) {
            m_hasEnd = true;
            m_end = index;
            m_lastContent = index;
            m_endLine = text;
            return;
        }
        const std::size_t slot = index % kKeptLines;
        m_keptMark[slot] = mark;
        if (text.data() == m_partial.data()) {
            // m_partial is emptied for the next line.
            m_kept[slot].assign(text);
            m_keptView[slot] = m_kept[slot];
        } else {
            m_keptView[slot] = text;
        }
        if (index % BlockLines == 1) {
            // A question line: its block is judged some lines on, with the table slot at hand.
            const std::size_t digits = numberDigits(text);
            const std::uint64_t hash =
                hashOf(hasQuestionNumber(text, digits) ? text.substr(digits + 2) : text);
            m_questionHash[(index / BlockLines) % 2] = hash;
            m_questionDigits[(index / BlockLines) % 2] = digits;
            m_questions.Prefetch(hash);
        }
        // Block b is judged once line 6b+7 has come: the end cannot fall inside what it looks at.
        if (index >= BlockLines + 1) {
            CheckBlocks((index - BlockLines - 1) / BlockLines + 1, static_cast<std::size_t>(-1));
        }
    }

    // The blocks before block number upto (0-based) not judged yet; end is the index of the
    // first line with a tilde, or more than any line read when it has not come yet.
    void CheckBlocks(std::size_t upto, std::size_t end) {
        for (; m_nextBlock < upto && !m_shifted; ++m_nextBlock) {
            const std::size_t first = m_nextBlock * BlockLines;
            m_shifted = Shifted(static_cast<int>(m_nextBlock) + 1, first, end);
            if (!m_shifted) {
                Block(static_cast<int>(m_nextBlock) + 1, first);
            }
        }
    }

    void Blocks() {
        // index of the first line with a tilde, or the number of lines
        const std::size_t end = m_hasEnd ? m_end : static_cast<std::size_t>(m_lineCount);
        if (m_eofAt.first > 0 && !m_hasEnd) {
            Add(m_eofAt.first, m_eofAt.second, Severity::Error,
                "байт 1A до конечной строки: всё, что стоит после него, программа не видит");
        }
        // A byte 1A is no blank.
        if (!m_hasEnd && m_allBlank && m_eofAt.first == 0) {
            // Nothing at all: one finding says so, instead of those about its empty blocks.
            ForgetBlocks();
            Add(1, 0, Severity::Error, "в файле нет ни одного вопроса");
            return;
        }
        if (!m_hasEnd && !(m_eofAt.first > 0 && m_hiddenTilde)) {
            Add(m_lineCount == 0 ? 1 : m_lineCount, 0, Severity::Error,
                "нет конечной строки «~Окay!» (строки с тильдой)");
        }
        // A tilde line with more to come is a tilde inside a text, not the end of the test.
        const bool textTilde = m_hasEnd && m_endLine != EndLine && m_lastContent > end;

        const std::size_t full = end / BlockLines;
        CheckBlocks(full, end);
        const std::size_t rest = end % BlockLines;
        if (full == 0 && rest == 0) {
            Add(1, 0, Severity::Error, "в файле нет ни одного вопроса");
        }
        if (rest != 0 && !textTilde && !m_shifted) {
            Add(static_cast<long long>(full * BlockLines) + 1, 0, Severity::Error,
                "последний вопрос из " + std::to_string(rest) +
                    " строк вместо шести: программа покажет его с пустыми строками");
        }
        if (m_hasEnd) {
            CheckEndLine(end, m_lastContent, full, rest);
        }
    }

    void Block(int number, std::size_t first) {
        const Line questionLine = LineAt(first + 1);
        const std::string_view q = questionLine.text;
        const std::size_t digits = m_questionDigits[(first / BlockLines) % 2];
        std::string_view questionText = q;
        if (!hasQuestionNumber(q, digits)) {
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
            const long long earlier = m_questions.Insert(
                questionText, m_questionHash[(first / BlockLines) % 2], questionLine.number);
            if (earlier != 0) {
                Add(Repeat::SameQuestion, questionLine.number, 0, Severity::Warning, [earlier] {
                    return "такой же вопрос уже есть в строке " + std::to_string(earlier);
                });
            }
        }

        int marks = 0;
        std::array<std::string_view, 4> texts;
        for (int k = 0; k < 4; ++k) {
            const Line line = LineAt(first + 2 + static_cast<std::size_t>(k));
            std::string_view a = line.text;
            const bool markInFront = !a.empty() && a.front() == CorrectMark;
            if (markInFront) {
                a.remove_prefix(1);
            }
            const char digits[] = {static_cast<char>('1' + k), '.', ' '};
            const std::string_view prefix(digits, sizeof digits);
            if (a.size() < 3 || a[0] != digits[0] || a[1] != '.' || a[2] != ' ') {
                Add(Repeat::AnswerPrefix, line.number, markInFront ? 2 : 1, Severity::Error, [&] {
                    return "строка ответа должна начинаться с «" + std::string(prefix) + "»";
                });
            }
            // The scan found the backquotes.
            const std::size_t inner =
                line.mark == std::string_view::npos ? line.mark : line.mark - (markInFront ? 1 : 0);
            const std::size_t at = static_cast<std::size_t>(k);
            if (inner == std::string_view::npos) {
                texts[at] = a.size() > 3 ? a.substr(3) : std::string_view();
            } else {
                // SplitAnswerLine drops every backquote before it takes the prefix off.
                SplitAnswerLine(line.text, m_split[at]);
                texts[at] = m_split[at];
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
                    if (sameText(texts[j], texts[at])) {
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
        const std::string_view expected = m_numberPrefix.Of(number);
        // A question line: its number, and the first answer line under it (answer lines carry
        // numbers too).
        const auto numbered = [&](std::size_t k) {
            if (k + 1 >= end || !startsWith(LineAt(k).text, expected)) {
                return false;
            }
            const std::string_view next = LineAt(k + 1).text;
            return startsWith(next, "1. ") || startsWith(next, "`1. ");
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
                const Line meant = LineAt(first + 1);
                const Line found = LineAt(static_cast<std::size_t>(at));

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
        const Line line{m_endLine, static_cast<long long>(end) + 1};
        if (lastContent == end) {
            if (line.text != EndLine) {
                Add(line.number, 0, Severity::Note,
                    "конечная строка не «~Окay!»: тест кончается на ней, как и на «~Окay!»");
            }
            return;
        }
        if (line.text == EndLine) {
            Add(static_cast<long long>(end) + 2, 0, Severity::Note,
                "после конечной строки есть текст: программа его не читает");
            return;
        }
        // A tilde inside a text: the test ends here. Count the blocks the writer meant.
        std::size_t meantLines = lastContent + 1;
        if (m_lastContentTilde) {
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

    Diagnostics m_out;      // about bytes and the file: kept whatever comes
    Diagnostics m_blockOut; // about blocks and the end
    bool m_started = false;
    bool m_utf16 = false;
    std::string m_head;          // the first bytes, until they are enough to tell the encoding
    std::string m_partial;       // the line being read, when it began in an earlier piece
    long long m_lineLength = 0;  // bytes of the line being read so far, its CR included
    long long m_lineCount = 0;   // lines ended so far
    long long m_pendingCr = 0;   // column of a CR that ended the last piece, 0 when none
    long long m_pendingLead = 0; // column of a D0 or D1 that ended the last piece, 0 when none
    bool m_lineTilde = false;    // the line being read holds a tilde
    long long m_lineMark = -1;   // its first backquote past the first byte, -1 when none
    unsigned char m_lead = 0;
    long long m_lfOnly = 0;
    long long m_firstLfOnly = 0;
    long long m_loneCr = 0;
    std::pair<long long, long long> m_firstLoneCr{0, 0};
    long long m_utf8 = 0;
    std::pair<long long, long long> m_firstUtf8{0, 0};
    bool m_afterEof = false;
    std::pair<long long, long long> m_eofAt{0, 0}; // line and column of byte 1A
    bool m_hiddenTilde = false;
    long long m_tooLong = 0; // the first line longer than the readers take
    bool m_allBlank = true;
    std::array<std::string, kKeptLines> m_kept;
    std::array<std::string_view, kKeptLines> m_keptView; // into m_kept or the bytes being scanned
    std::array<std::size_t, kKeptLines> m_keptMark{};    // Line::mark of each
    // Of the question texts of the last two blocks, and the digits of their numbers.
    std::array<std::uint64_t, 2> m_questionHash{};
    std::array<std::size_t, 2> m_questionDigits{};
    bool m_hasEnd = false;
    std::size_t m_end = 0; // index of the first line with a tilde
    std::string m_endLine;
    std::size_t m_lastContent = 0; // index of the last line past the end that holds something
    bool m_lastContentTilde = false;
    std::size_t m_nextBlock = 0;
    bool m_shifted = false;
    QuestionTexts m_questions;
    NumberPrefix m_numberPrefix;
    std::array<std::string, 4> m_split; // answers of a line with a backquote past its front
    std::array<RepeatCount, kRepeats> m_repeats{};
};

} // namespace

Diagnostics CheckTestBytes(std::string_view bytes) {
    Checker checker;
    checker.Expect(bytes.size());
    checker.Feed(bytes);
    return checker.Finish();
}

std::optional<FileError> CheckTestFile(const std::string& path, Diagnostics& found) {
    native::File file;
    if (auto error = OpenTestFile(path, file)) {
        return error;
    }
    Checker checker;
    std::error_code sizeError;
    const std::uintmax_t size = std::filesystem::file_size(
        std::filesystem::path(std::u8string(path.begin(), path.end())), sizeError);
    if (!sizeError) {
        checker.Expect(size);
    }
    const std::unique_ptr<char[]> buffer(new char[LineReader::kBufferSize]);
    for (;;) {
        int code = 0;
        const long long n = native::ReadSome(file, buffer.get(), LineReader::kBufferSize, &code);
        if (n < 0) {
            return FileError{FileError::Action::Open, path, code};
        }
        if (n == 0) {
            break;
        }
        checker.Feed(std::string_view(buffer.get(), static_cast<std::size_t>(n)));
    }
    found = checker.Finish();
    return std::nullopt;
}

} // namespace examora::formats
