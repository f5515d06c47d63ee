// SPDX-License-Identifier: GPL-3.0-or-later
#include "cp1251.h"

#include <algorithm>
#include <array>
#include <utility>

namespace examora {

namespace {

// 0x80..0xBF; 0x00..0x7F are ASCII and 0xC0..0xFF are А..я (U+0410..U+044F) in order.
constexpr std::array<char16_t, 64> kUpperHalf = {
    0x0402,        0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC,        0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452,        0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    kUnassigned98, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0,        0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401,        0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0,        0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451,        0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

constexpr char16_t utf16Of(unsigned char byte) {
    if (byte < 0x80) {
        return byte;
    }
    if (byte >= 0xC0) {
        return static_cast<char16_t>(0x0410 + (byte - 0xC0));
    }
    return kUpperHalf[byte - 0x80];
}

using Entry = std::pair<char16_t, unsigned char>;

// The upper half by character, for the way back.
constexpr std::array<Entry, 64> makeReverse() {
    std::array<Entry, 64> table{};
    for (std::size_t i = 0; i < kUpperHalf.size(); ++i) {
        table[i] = {kUpperHalf[i], static_cast<unsigned char>(0x80 + i)};
    }
    std::sort(table.begin(), table.end());
    return table;
}

constexpr std::array<Entry, 64> kReverse = makeReverse();

constexpr std::optional<unsigned char> byteOf(char16_t c) {
    if (c < 0x80) {
        return static_cast<unsigned char>(c);
    }
    if (c >= 0x0410 && c <= 0x044F) {
        return static_cast<unsigned char>(0xC0 + (c - 0x0410));
    }
    const auto it = std::lower_bound(kReverse.begin(), kReverse.end(), c,
                                     [](const Entry& e, char16_t v) { return e.first < v; });
    if (it == kReverse.end() || it->first != c) {
        return std::nullopt;
    }
    return it->second;
}

// The capital of a letter of the code page by Unicode's case pairs: a..z and а..я are 0x20
// below their capitals, ѐ..џ 0x50, ґ one.
constexpr char16_t capitalOf(char16_t c) {
    if ((c >= u'a' && c <= u'z') || (c >= 0x0430 && c <= 0x044F)) {
        return static_cast<char16_t>(c - 0x20);
    }
    if (c >= 0x0450 && c <= 0x045F) {
        return static_cast<char16_t>(c - 0x50);
    }
    return c == 0x0491 ? char16_t{0x0490} : c;
}

constexpr std::array<unsigned char, 256> makeUpper() {
    std::array<unsigned char, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b) {
        const auto byte = static_cast<unsigned char>(b);
        table[b] = byteOf(capitalOf(utf16Of(byte))).value_or(byte);
    }
    return table;
}

constexpr std::array<unsigned char, 256> kUpper = makeUpper();

} // namespace

std::optional<char32_t> Cp1251ToUnicode(unsigned char byte) {
    const char16_t c = utf16Of(byte);
    if (c == kUnassigned98) {
        return std::nullopt;
    }
    return c;
}

std::optional<unsigned char> UnicodeToCp1251(char32_t c) {
    if (c > 0xFFFF || c == kUnassigned98) {
        return std::nullopt;
    }
    return byteOf(static_cast<char16_t>(c));
}

char16_t Cp1251ToUtf16(unsigned char byte) {
    return utf16Of(byte);
}

std::u16string Cp1251ToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        out.push_back(utf16Of(static_cast<unsigned char>(c)));
    }
    return out;
}

std::optional<unsigned char> Utf16ToCp1251(char16_t c) {
    return byteOf(c);
}

char UpperCp1251(char c) {
    return static_cast<char>(kUpper[static_cast<unsigned char>(c)]);
}

std::string UpperCp1251(std::string_view s) {
    std::string upper(s);
    for (char& c : upper) {
        c = UpperCp1251(c);
    }
    return upper;
}

} // namespace examora
