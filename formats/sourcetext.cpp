// SPDX-License-Identifier: GPL-3.0-or-later
#include "sourcetext.h"

#include "bytescan.h"
#include "cp1251.h"
#include "unicode1251.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace examora::formats {

SourceText::SourceText(std::string_view bytes, Lines lines) : m_lines(lines) {
    List(bytes);
}

void SourceText::List(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    m_text = bytes;
    m_starts.clear();
    if (m_lines == Lines::Counted) {
        return;
    }
    m_starts.reserve(bytes.size() / 32 + 1);
    m_starts.push_back(0);
    const char* base = bytes.data();
    const char* p = base;
    const char* end = base + bytes.size();
    // Lines are short: the byte search without a call.
    while (p < end) {
        const char* const lf = ByteScan::FindByte(p, end, '\n');
        if (lf == end) {
            break;
        }
        p = lf + 1;
        if (p < end) {
            m_starts.push_back(static_cast<std::size_t>(p - base));
        }
    }
}

long long SourceText::Line(std::size_t pos) const {
    if (m_lines == Lines::Listed) {
        const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), pos);
        return static_cast<long long>(it - m_starts.begin());
    }
    // A line feed that ends the text starts no line: the list has no line after it.
    const std::size_t to = std::min(pos, m_text.empty() ? 0 : m_text.size() - 1);
    const std::size_t from = std::min(to, m_countedTo);
    const std::size_t last = std::max(to, m_countedTo);
    const auto feeds =
        static_cast<long long>(std::count(m_text.data() + from, m_text.data() + last, '\n'));
    if (feeds > 0) {
        // The line's start is the first place after a line feed, the search going no further
        // back than the way just counted when it went forward.
        std::size_t start = to;
        while (start > 0 && m_text[start - 1] != '\n') {
            --start;
        }
        m_countedStart = start;
    }
    m_countedLine += to >= m_countedTo ? feeds : -feeds;
    m_countedTo = to;
    return m_countedLine;
}

std::size_t SourceText::StartOf(std::size_t pos) const {
    if (m_lines == Lines::Listed) {
        return m_starts[static_cast<std::size_t>(Line(pos) - 1)];
    }
    Line(pos);
    return m_countedStart;
}

long long SourceText::Column(std::size_t pos) const {
    const std::size_t start = StartOf(pos);
    long long column = 1;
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

namespace {

enum class Utf16 { No, LittleEndian, BigEndian };

// A byte-order mark, or text whose every other byte is zero (Latin letters, digits and line
// breaks in UTF-16), as a file without the mark shows it.
Utf16 utf16Kind(std::string_view bytes, std::size_t& skip) {
    skip = 0;
    if (bytes.substr(0, 2) == "\xFF\xFE") {
        skip = 2;
        return Utf16::LittleEndian;
    }
    if (bytes.substr(0, 2) == "\xFE\xFF") {
        skip = 2;
        return Utf16::BigEndian;
    }
    const std::size_t n = std::min<std::size_t>(bytes.size() & ~std::size_t{1}, 4096);
    std::size_t evenZeros = 0;
    std::size_t oddZeros = 0;
    for (std::size_t i = 0; i < n; i += 2) {
        evenZeros += bytes[i] == '\0' ? 1 : 0;
        oddZeros += bytes[i + 1] == '\0' ? 1 : 0;
    }
    const std::size_t units = n / 2;
    if (units >= 2 && oddZeros * 4 >= units * 3 && evenZeros * 4 < units) {
        return Utf16::LittleEndian;
    }
    if (units >= 2 && evenZeros * 4 >= units * 3 && oddZeros * 4 < units) {
        return Utf16::BigEndian;
    }
    return Utf16::No;
}

void appendUtf16(std::string& out, std::string_view bytes, bool little) {
    out.reserve(bytes.size() + bytes.size() / 2);
    const auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(little ? a | b << 8 : b | a << 8);
    };
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        // A lone surrogate cannot be UTF-8; the readers report the replacement character.
        AppendUtf8(out, c >= 0xD800 && c <= 0xDFFF ? U'\uFFFD' : c);
    }
}

// The characters of bytes that are UTF-8, and the bytes that are not; with untilFault only up to
// the first such byte, and without the characters counted.
template <bool untilFault>
void countUtf8(std::string_view bytes, std::size_t& valid, std::size_t& invalid) {
    for (std::size_t i = 0; i < bytes.size();) {
        // Sixteen bytes at a time while they are ASCII and two-byte characters: most of any
        // exchange file is markup, Latin and Cyrillic letters.
        if (bytes.size() - i >= ByteScan::kWidth) {
            std::size_t pairs = 0;
            const std::size_t front = ByteScan::TwoByteFront(bytes.data() + i, pairs);
            i += front;
            if (!untilFault) {
                valid += pairs;
            }
            if (front != 0) {
                continue;
            }
        }
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // Two bytes, as Cyrillic letters are, are a character whenever the second continues.
        if (lead >= 0xC2 && lead <= 0xDF && i + 1 < bytes.size() &&
            (static_cast<unsigned char>(bytes[i + 1]) & 0xC0) == 0x80) {
            ++valid;
            i += 2;
            continue;
        }
        char32_t c = 0;
        const std::size_t n = DecodeUtf8(bytes, i, c);
        if (n == 0) {
            ++invalid;
            if (untilFault) {
                return;
            }
            ++i;
        } else {
            ++valid;
            i += n;
        }
    }
}

// The line starts of bytes (after a byte-order mark of `mark` bytes) into starts while checking
// that they are UTF-8 throughout: one pass over the usual file instead of two. False, with starts
// unfinished, at the first byte that is not.
bool listUtf8Lines(std::string_view bytes, std::size_t mark, std::vector<std::size_t>& starts) {
    const char* const base = bytes.data();
    const std::size_t n = bytes.size();
    starts.reserve((n - mark) / 32 + 1);
    starts.push_back(0);
    const auto lineFeed = [&](std::size_t at) {
        if (at + 1 < n) {
            starts.push_back(at + 1 - mark);
        }
    };
    for (std::size_t i = 0; i < n;) {
        if (n - i >= ByteScan::kWidth) {
            std::size_t pairs = 0;
            const std::size_t front = ByteScan::TwoByteFront(base + i, pairs);
            // The line feeds among the bytes found to be UTF-8.
            for (std::uint32_t feeds = ByteScan::Match<'\n'>(base + i) & ((1U << front) - 1);
                 feeds != 0; feeds &= feeds - 1) {
                lineFeed(i + static_cast<std::size_t>(std::countr_zero(feeds)));
            }
            i += front;
            if (front != 0) {
                continue;
            }
        }
        const auto lead = static_cast<unsigned char>(base[i]);
        if (lead < 0x80) {
            if (lead == '\n') {
                lineFeed(i);
            }
            ++i;
            continue;
        }
        char32_t c = 0;
        const std::size_t length = DecodeUtf8(bytes, i, c);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

} // namespace

SourceText::SourceText(std::string_view bytes, std::string& converted, Diagnostics& out)
    : m_lines(Lines::Listed) {
    std::size_t skip = 0;
    const std::size_t mark = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    if (utf16Kind(bytes, skip) == Utf16::No && listUtf8Lines(bytes, mark, m_starts)) {
        m_text = bytes.substr(mark);
        return;
    }
    List(ExchangeTextAsUtf8(bytes, converted, out));
}

std::string_view ExchangeTextAsUtf8(std::string_view bytes, std::string& converted,
                                    Diagnostics& out) {
    std::size_t skip = 0;
    const Utf16 utf16 = utf16Kind(bytes, skip);
    if (utf16 != Utf16::No) {
        appendUtf16(converted, bytes.substr(skip), utf16 == Utf16::LittleEndian);
        out.push_back({0, 0, Severity::Note, "файл в кодировке UTF-16: прочитан в ней"});
        return converted;
    }
    // Windows-1251 letters seldom form UTF-8 sequences; a UTF-8 file with a broken byte or two
    // stays UTF-8, and the readers point at them. Most files are UTF-8 throughout: counted only
    // when a byte is not.
    std::size_t valid = 0;
    std::size_t invalid = 0;
    countUtf8<true>(bytes, valid, invalid);
    if (invalid != 0) {
        valid = invalid = 0;
        countUtf8<false>(bytes, valid, invalid);
    }
    if (invalid == 0 || invalid <= valid) {
        return bytes;
    }
    converted.reserve(bytes.size() * 2);
    for (const char b : bytes) {
        const auto c = Cp1251ToUnicode(static_cast<unsigned char>(b));
        AppendUtf8(converted, c.value_or(U'\uFFFD'));
    }
    out.push_back(
        {0, 0, Severity::Note, "файл не в UTF-8, а в кодировке Windows-1251: прочитан в ней"});
    return converted;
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
