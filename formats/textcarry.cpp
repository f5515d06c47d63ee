// SPDX-License-Identifier: GPL-3.0-or-later
#include "textcarry.h"

#include "bytescan.h"
#include "cp1251.h"
#include "testfile.h"
#include "unicode1251.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

namespace examora::formats {

namespace {

bool isBlankChar(char32_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

struct NamedEntity {
    std::u32string_view name;
    char32_t c;
};

// The entities that texts written in an HTML editor commonly hold.
constexpr NamedEntity kEntities[] = {
    {U"amp", '&'},      {U"lt", '<'},        {U"gt", '>'},        {U"quot", '"'},
    {U"apos", '\''},    {U"nbsp", 0x00A0},   {U"laquo", 0x00AB},  {U"raquo", 0x00BB},
    {U"mdash", 0x2014}, {U"ndash", 0x2013},  {U"hellip", 0x2026}, {U"minus", 0x2212},
    {U"times", 0x00D7}, {U"divide", 0x00F7}, {U"deg", 0x00B0},    {U"plusmn", 0x00B1},
    {U"copy", 0x00A9},  {U"reg", 0x00AE},    {U"trade", 0x2122},  {U"euro", 0x20AC},
    {U"lsquo", 0x2018}, {U"rsquo", 0x2019},  {U"ldquo", 0x201C},  {U"rdquo", 0x201D},
    {U"bdquo", 0x201E}, {U"sbquo", 0x201A},  {U"middot", 0x00B7}, {U"sect", 0x00A7},
    {U"para", 0x00B6},  {U"bull", 0x2022},   {U"shy", 0x00AD},    {U"le", 0x2264},
    {U"ge", 0x2265},    {U"ne", 0x2260},     {U"sup2", 0x00B2},   {U"sup3", 0x00B3},
};

// Tags after which the text goes on in a new line or cell; they leave a blank.
constexpr std::u32string_view kBlockTags[] = {U"br", U"p",  U"div", U"li",    U"tr", U"td",
                                              U"th", U"ul", U"ol",  U"h1",    U"h2", U"h3",
                                              U"h4", U"h5", U"h6",  U"table", U"hr"};

std::optional<char32_t> decodeEntity(std::u32string_view body) {
    if (body.size() >= 2 && body[0] == '#') {
        const bool hex = body[1] == 'x' || body[1] == 'X';
        std::u32string_view digits = body.substr(hex ? 2 : 1);
        if (digits.empty() || digits.size() > 7) {
            return std::nullopt;
        }
        char32_t value = 0;
        for (char32_t d : digits) {
            int v;
            if (d >= '0' && d <= '9') {
                v = static_cast<int>(d - '0');
            } else if (hex && d >= 'a' && d <= 'f') {
                v = static_cast<int>(d - 'a' + 10);
            } else if (hex && d >= 'A' && d <= 'F') {
                v = static_cast<int>(d - 'A' + 10);
            } else {
                return std::nullopt;
            }
            value = value * (hex ? 16 : 10) + static_cast<char32_t>(v);
        }
        if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            return std::nullopt;
        }
        return value;
    }
    for (const NamedEntity& e : kEntities) {
        if (e.name == body) {
            return e.c;
        }
    }
    return std::nullopt;
}

// The element's name in lower case, without the slash of a closing tag.
std::u32string tagName(std::u32string_view tag) {
    std::size_t i = 0;
    if (i < tag.size() && tag[i] == '/') {
        ++i;
    }
    std::u32string name;
    for (; i < tag.size(); ++i) {
        char32_t c = tag[i];
        if (c >= 'A' && c <= 'Z') {
            c += 'a' - 'A';
        }
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
            break;
        }
        name.push_back(c);
    }
    return name;
}

bool isBlockTag(std::u32string_view name) {
    for (std::u32string_view b : kBlockTags) {
        if (b == name) {
            return true;
        }
    }
    return false;
}

std::string unsafeText(char c) {
    switch (c) {
    case '~':
        return "тильда «~» в тексте: в файле теста она означает конец теста";
    case CorrectMark:
        return "обратная кавычка «`» в ответе: в файле теста она отмечает верный ответ";
    case '\x1A':
        return "знак с кодом 1A в тексте: в файле теста он означает конец файла";
    default:
        return "перевод строки в тексте: в файле теста каждый текст занимает одну строку";
    }
}

} // namespace

bool CarriedText::JoinLines() {
    bool inside = false;
    std::u32string joined;
    std::vector<std::size_t> from;
    joined.reserve(chars.size());
    from.reserve(chars.size());
    std::size_t i = 0;
    while (i < chars.size()) {
        if (!isBlankChar(chars[i])) {
            joined.push_back(chars[i]);
            from.push_back(origin[i]);
            ++i;
            continue;
        }
        std::size_t j = i;
        bool lineBreak = false;
        while (j < chars.size() && isBlankChar(chars[j])) {
            lineBreak = lineBreak || chars[j] == '\n' || chars[j] == '\r';
            ++j;
        }
        if (lineBreak) {
            inside = inside || (i > 0 && j < chars.size());
            joined.push_back(' ');
            from.push_back(origin[i]);
        } else {
            joined.append(chars, i, j - i);
            from.insert(from.end(), origin.begin() + static_cast<std::ptrdiff_t>(i),
                        origin.begin() + static_cast<std::ptrdiff_t>(j));
        }
        i = j;
    }
    chars = std::move(joined);
    origin = std::move(from);
    TrimBlanks();
    return inside;
}

bool CarriedText::StripHtml() {
    CarriedText out;
    bool lost = false;
    // Where wrappers (paragraph, division, span) stood in the output: around the whole text
    // they show nothing.
    std::vector<std::size_t> wrappers;
    // Once no ">" follows, none follows any later "<": searched for once, so that a text full of
    // "<" takes linear time.
    bool closeAhead = true;
    std::size_t i = 0;
    while (i < chars.size()) {
        const char32_t c = chars[i];
        if (c == '<' && closeAhead) {
            const std::size_t close = chars.find('>', i + 1);
            closeAhead = close != std::u32string::npos;
            if (closeAhead) {
                const std::u32string name =
                    tagName(std::u32string_view(chars).substr(i + 1, close - i - 1));
                if (name == U"p" || name == U"div" || name == U"span") {
                    wrappers.push_back(out.chars.size());
                } else {
                    lost = true;
                }
                if (isBlockTag(name)) {
                    out.Push(' ', origin[i]);
                }
                i = close + 1;
                continue;
            }
        } else if (c == '&') {
            // The longest entity named here is ten characters with its "&" and ";".
            const std::size_t semi = std::u32string_view(chars).substr(0, i + 11).find(';', i + 1);
            if (semi != std::u32string::npos) {
                if (auto decoded =
                        decodeEntity(std::u32string_view(chars).substr(i + 1, semi - i - 1))) {
                    out.Push(*decoded, origin[i]);
                    i = semi + 1;
                    continue;
                }
            }
        }
        out.Push(c, origin[i]);
        ++i;
    }
    // HTML shows any run of blanks as one.
    CarriedText collapsed;
    for (std::size_t k = 0; k < out.chars.size(); ++k) {
        const bool blank = isBlankChar(out.chars[k]);
        if (blank && !collapsed.chars.empty() && collapsed.chars.back() == ' ') {
            continue;
        }
        collapsed.Push(blank ? U' ' : out.chars[k], out.origin[k]);
    }
    std::size_t first = 0;
    while (first < out.chars.size() && isBlankChar(out.chars[first])) {
        ++first;
    }
    std::size_t last = out.chars.size();
    while (last > first && isBlankChar(out.chars[last - 1])) {
        --last;
    }
    for (std::size_t at : wrappers) {
        lost = lost || (at > first && at < last);
    }
    *this = std::move(collapsed);
    TrimBlanks();
    return lost;
}

void CarriedText::TrimBlanks() {
    std::size_t end = chars.size();
    while (end > 0 && isBlankChar(chars[end - 1])) {
        --end;
    }
    std::size_t begin = 0;
    while (begin < end && isBlankChar(chars[begin])) {
        ++begin;
    }
    chars = chars.substr(begin, end - begin);
    origin.assign(origin.begin() + static_cast<std::ptrdiff_t>(begin),
                  origin.begin() + static_cast<std::ptrdiff_t>(end));
}

std::optional<std::string> ToTestText(const CarriedText& text, bool isAnswer,
                                      const SourceText& source, Diagnostics& out,
                                      const Label& label) {
    std::string bytes;
    bytes.reserve(text.chars.size());
    for (std::size_t i = 0; i < text.chars.size(); ++i) {
        const auto b = UnicodeToCp1251(text.chars[i]);
        if (!b) {
            out.push_back(source.At(text.origin[i], Severity::Error,
                                    label.Text() + ": знак " + DescribeCharacter(text.chars[i]) +
                                        " не входит в Windows-1251: вопрос не перенесён"));
            return std::nullopt;
        }
        bytes.push_back(static_cast<char>(*b));
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // Line breaks and 1A have their own words below; the other control characters no
        // editor shows, so they are named, never carried silently.
        if (b < 0x20 && b != '\t' && b != '\n' && b != 0x1A) {
            char code[8];
            std::snprintf(code, sizeof code, "%02X", b);
            out.push_back(source.At(text.origin[i], Severity::Error,
                                    label.Text() + ": " +
                                        (b == 0 ? "байт NUL" : "управляющий знак") + " с кодом " +
                                        code + " в тексте: вопрос не перенесён"));
            return std::nullopt;
        }
    }
    if (auto c = FindUnsafeTestChar(bytes, isAnswer)) {
        const std::size_t at = bytes.find(*c);
        out.push_back(source.At(text.origin[at], Severity::Error,
                                label.Text() + ": " + unsafeText(*c) + ": вопрос не перенесён"));
        return std::nullopt;
    }
    return bytes;
}

bool ReportUnwritable(const QuestionView& q, Diagnostics& out) {
    const std::array<std::string_view, 6> texts{q.info,       q.question,   q.answers[0],
                                                q.answers[1], q.answers[2], q.answers[3]};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string_view text = texts[i];
        const char* const end = text.data() + text.size();
        // Sixteen bytes at a time, to each control byte or 0x98.
        for (const char* at = ByteScan::Find<0x98>(text.data(), end, false, true); at != end;
             at = ByteScan::Find<0x98>(at + 1, end, false, true)) {
            const auto k = static_cast<std::size_t>(at - text.data());
            const auto b = static_cast<unsigned char>(*at);
            std::string why;
            if (b == 0x98) { // the one byte without a character
                why = "байт 0x98 не обозначает в Windows-1251 никакого знака";
            } else if (b == '\r') {
                why = "знак возврата каретки (код 0D) внутри текста: другая программа прочтёт его "
                      "как перевод строки";
            } else if (b < 0x20 && b != '\t') {
                char code[8];
                std::snprintf(code, sizeof code, "%02X", b);
                why = std::string("управляющий знак с кодом ") + code +
                      " в тексте: в файл обмена его не записать";
            } else {
                continue;
            }
            out.push_back({q.line + static_cast<int>(i), q.column[i] + static_cast<int>(k),
                           Severity::Error, why + ": вопрос не перенесён"});
            return false;
        }
    }
    const Label label = Label::FromCp1251(q.question);
    for (std::size_t i = 1; i < texts.size(); ++i) {
        if (IsBlank(texts[i])) {
            out.push_back({q.line + static_cast<int>(i), 0, Severity::Error,
                           label.Text() +
                               (i == 1 ? std::string(": пустой текст вопроса")
                                       : ": ответ " + std::to_string(i - 1) +
                                             " пуст, а пустые ответы Moodle пропускает") +
                               ": не перенесён"});
            return false;
        }
    }
    if (q.RightCount() == 0) {
        out.push_back(
            {q.line + 1, 0, Severity::Error, label.Text() + ": нет верного ответа: не перенесён"});
        return false;
    }
    return true;
}

bool QuotesPlainly(std::string_view cp1251) {
    const char* const end = cp1251.data() + cp1251.size();
    return ByteScan::Find<0xAB, 0xBB>(cp1251.data(), end) == end;
}

void ReportNameCut(const QuestionView& q, const Label& label, Conversion& out) {
    constexpr std::size_t kLongestName = 255; // one byte a character in Windows-1251
    const std::size_t angle = q.info.find('<');
    const std::size_t cut = std::min({q.info.size(), kLongestName, angle});
    if (cut < q.info.size()) {
        AddRepeating(out, cut == angle ? Repeating::NameCutAngle : Repeating::NameCutLong,
                     QuotesPlainly(q.question) && QuotesPlainly(q.info), q.line, Severity::Warning,
                     [&] {
                         return label.Text() + ": Moodle сократит название до «" +
                                Excerpt(Trim(Cp1251ToUtf8(q.info.substr(0, cut)))) + "» (" +
                                (cut == angle ? "до первого знака «<»" : "не длиннее 255 знаков") +
                                ")";
                     });
    }
}

void ReportEdgeBlank(const QuestionView& q, const Label& label, std::string_view format,
                     std::size_t k, Conversion& out) {
    AddRepeating(out, Repeating::EdgeBlanks, QuotesPlainly(q.question),
                 q.line + static_cast<int>(k), Severity::Warning, [&] {
                     return label.Text() + ": пробелы в начале или в конце текста " +
                            std::string(format) + " не сохраняет";
                 });
}

namespace {

// One step of PlainTestText at p, where sixteen bytes can be read (end is where the text ends):
// a run of plain ASCII bytes or of letters А..я, or one character; false for anything the careful
// way has to report. The output never runs ahead of the input, and out has room for sixteen
// bytes beyond it.
[[gnu::always_inline]] inline bool plainStep(const char*& p, const char* end, char*& out,
                                             bool isAnswer, bool giftEscapes) {
    // Bytes that need a look of their own: not ASCII, control bytes, backslashes, tildes and
    // backquotes.
    const std::uint32_t looked = ByteScan::Match<'\\', '~', CorrectMark>(p, true, true);
    if ((looked & 1) == 0) {
        const auto plain = std::min(static_cast<std::ptrdiff_t>(std::countr_zero(
                                        looked | std::uint32_t{1} << ByteScan::kWidth)),
                                    end - p);
        std::memcpy(out, p, ByteScan::kWidth);
        p += plain;
        out += plain;
        return true;
    }
    const auto b = static_cast<unsigned char>(*p);
    if (b < 0x80) {
        // Control bytes go the careful way, which reports them; so do the characters that
        // FindUnsafeTestChar names (its LF and 1A are control bytes).
        if ((b < 0x20 && b != '\t') || b == '~' || (isAnswer && b == CorrectMark)) {
            return false;
        }
        if (giftEscapes && b == '\\' && end - p > 1) {
            const char next = p[1];
            if (next == 'n' || next == '~') {
                return false;
            }
            if (std::string_view("=#{}:\\").find(next) != std::string_view::npos) {
                *out++ = next;
                p += 2;
                return true;
            }
        }
        *out++ = static_cast<char>(b);
        ++p;
        return true;
    }
    // А..я, the bulk of Russian texts, up to eight at once. Past the end of the text stands no
    // letter (a short text is looked at in a copy with zeros behind it).
    if (const std::size_t letters = ByteScan::TakeLetters(p, out)) {
        p += 2 * letters;
        out += letters;
        return true;
    }
    char32_t c = 0;
    const std::size_t n = DecodeUtf8(std::string_view(p, static_cast<std::size_t>(end - p)), 0, c);
    const auto mapped = n == 0 ? std::nullopt : UnicodeToCp1251(c);
    if (!mapped) {
        return false;
    }
    *out++ = static_cast<char>(*mapped);
    p += n;
    return true;
}

// Fewer than sixteen bytes from s to out, in two pieces of a fixed size that overlap: a copy of
// a length known only when it runs is a call.
void copyShort(char* out, const char* s, std::size_t n) {
    if (n >= 8) {
        std::memcpy(out, s, 8);
        std::memcpy(out + n - 8, s + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(out, s, 4);
        std::memcpy(out + n - 4, s + n - 4, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            out[i] = s[i];
        }
    }
}

} // namespace

bool PlainTestText(std::string_view utf8, bool isAnswer, bool giftEscapes, std::string& bytes) {
    // No character takes more than its UTF-8 bytes in Windows-1251; a step may write sixteen
    // bytes past its output.
    bytes.resize(utf8.size() + ByteScan::kWidth);
    char* out = bytes.data();
    const char* s = utf8.data();
    const char* const end = s + utf8.size();
    while (end - s >= static_cast<std::ptrdiff_t>(ByteScan::kWidth)) {
        if (!plainStep(s, end, out, isAnswer, giftEscapes)) {
            return false;
        }
    }
    if (s < end) {
        // The last bytes, fewer than sixteen, in a copy with zeros behind them, so that every
        // step can read sixteen bytes.
        char tail[2 * ByteScan::kWidth] = {};
        copyShort(tail, s, static_cast<std::size_t>(end - s));
        const char* p = tail;
        const char* const tailEnd = tail + (end - s);
        while (p < tailEnd) {
            if (!plainStep(p, tailEnd, out, isAnswer, giftEscapes)) {
                return false;
            }
        }
    }
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
    return true;
}

const std::string& Label::Text() const {
    if (m_text.empty()) {
        std::string text = m_cp1251 ? Cp1251ToUtf8(m_source) : std::string(m_source);
        if (m_html) {
            std::string plain;
            bool inTag = false;
            for (char c : text) {
                if (c == '<' || c == '>') {
                    inTag = c == '<';
                } else if (!inTag) {
                    plain.push_back(c);
                }
            }
            text = plain;
        }
        m_text = "вопрос «" + Excerpt(Trim(text)) + "»";
    }
    return m_text;
}

} // namespace examora::formats
