#include "sourcetext.h"

#include "unicode1251.h"

#include <algorithm>
#include <cstring>

namespace examora::formats {

SourceText::SourceText(std::string_view bytes) {
    if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
        m_utf16 = true;
    }
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    m_text = bytes;
    m_starts.reserve(bytes.size() / 32 + 1);
    m_starts.push_back(0);
    const char* base = bytes.data();
    const char* p = base;
    const char* end = base + bytes.size();
    while (p < end) {
        const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        if (lf == nullptr) {
            break;
        }
        p = static_cast<const char*>(lf) + 1;
        if (p < end) {
            m_starts.push_back(static_cast<std::size_t>(p - base));
        }
    }
}

std::string_view SourceText::LineAt(std::size_t i) const {
    const std::size_t start = m_starts[i];
    std::size_t end = i + 1 < m_starts.size() ? m_starts[i + 1] - 1 : m_text.size();
    if (end > start && m_text[end - 1] == '\n') {
        --end; // the last line, when the file ends with a line feed
    }
    if (end > start && m_text[end - 1] == '\r') {
        --end;
    }
    return m_text.substr(start, end - start);
}

int SourceText::Line(std::size_t pos) const {
    const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), pos);
    return static_cast<int>(it - m_starts.begin());
}

int SourceText::Column(std::size_t pos) const {
    const std::size_t start = m_starts[static_cast<std::size_t>(Line(pos) - 1)];
    int column = 1;
    for (std::size_t i = start; i < pos && i < m_text.size(); ++i) {
        // Continuation bytes belong to the character before them.
        if ((static_cast<unsigned char>(m_text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return column;
}

Diagnostic SourceText::At(std::size_t pos, Severity severity, std::string text) const {
    return {Line(pos), Column(pos), severity, std::move(text)};
}

Diagnostic SourceText::AtLine(std::size_t pos, Severity severity, std::string text) const {
    return {Line(pos), 0, severity, std::move(text)};
}

bool SourceText::RejectForeignEncoding(Diagnostics& out) const {
    if (m_utf16) {
        out.push_back({1, 1, Severity::Error,
                       "файл в кодировке UTF-16: сохраните его в UTF-8 и повторите импорт"});
        return true;
    }
    return false;
}

// Plain loops: the standard's find_first_not_of looks each character up in the set with a call
// of its own, which the readers' per-text trimming cannot afford.
bool IsBlankByte(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsBlank(std::string_view line) {
    for (char c : line) {
        if (!IsBlankByte(c)) {
            return false;
        }
    }
    return true;
}

std::string_view Trim(std::string_view s) {
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end && IsBlankByte(s[begin])) {
        ++begin;
    }
    while (end > begin && IsBlankByte(s[end - 1])) {
        --end;
    }
    return s.substr(begin, end - begin);
}

std::string Excerpt(std::string_view utf8, std::size_t max) {
    std::string out;
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t c = 0xFFFD;
        std::size_t n = DecodeUtf8(utf8, i, c);
        if (n == 0) {
            n = 1;
            c = 0xFFFD;
        }
        if (count == max) {
            out += "…";
            break;
        }
        AppendUtf8(out, c == '\n' || c == '\r' || c == '\t' ? U' ' : c);
        ++count;
        i += n;
    }
    return out;
}

} // namespace examora::formats
