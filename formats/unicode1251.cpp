#include "unicode1251.h"

#include "unicodenames.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace examora::formats {

namespace {

// 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order. 0 marks the undefined 0x98.
constexpr std::array<char16_t, 64> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

// (character, byte) of the upper half outside А..я, sorted by character for the reverse look-up.
constexpr std::array<std::pair<char16_t, unsigned char>, 63> makeReverse() {
    std::array<std::pair<char16_t, unsigned char>, 63> table{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < kUpperHalf.size(); ++i) {
        if (kUpperHalf[i] != 0) {
            table[n++] = {kUpperHalf[i], static_cast<unsigned char>(0x80 + i)};
        }
    }
    // Insertion sort: constexpr and small.
    for (std::size_t i = 1; i < table.size(); ++i) {
        for (std::size_t j = i; j > 0 && table[j].first < table[j - 1].first; --j) {
            const auto t = table[j];
            table[j] = table[j - 1];
            table[j - 1] = t;
        }
    }
    return table;
}

constexpr auto kReverse = makeReverse();

} // namespace

std::optional<char32_t> Cp1251ToUnicode(unsigned char byte) {
    if (byte < 0x80) {
        return byte;
    }
    if (byte >= 0xC0) {
        return char32_t{0x0410} + (byte - 0xC0);
    }
    const char16_t c = kUpperHalf[byte - 0x80];
    if (c == 0) {
        return std::nullopt;
    }
    return c;
}

std::optional<unsigned char> UnicodeToCp1251(char32_t c) {
    if (c < 0x80) {
        return static_cast<unsigned char>(c);
    }
    if (c >= 0x0410 && c <= 0x044F) {
        return static_cast<unsigned char>(0xC0 + (c - 0x0410));
    }
    if (c > 0xFFFF) {
        return std::nullopt;
    }
    const auto it = std::lower_bound(
        kReverse.begin(), kReverse.end(), static_cast<char16_t>(c),
        [](const std::pair<char16_t, unsigned char>& e, char16_t v) { return e.first < v; });
    if (it == kReverse.end() || it->first != c) {
        return std::nullopt;
    }
    return it->second;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& c) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        c = b0;
        return 1;
    }
    std::size_t length;
    char32_t value;
    char32_t least;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        value = b0 & 0x1F;
        least = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        value = b0 & 0x0F;
        least = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        value = b0 & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - pos < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if (value < least || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
        return 0;
    }
    c = value;
    return length;
}

std::string Cp1251ToUtf8(std::string_view text, std::size_t* badPos) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    if (badPos != nullptr) {
        *badPos = std::string_view::npos;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = Cp1251ToUnicode(static_cast<unsigned char>(text[i]));
        if (!c) {
            if (badPos != nullptr && *badPos == std::string_view::npos) {
                *badPos = i;
            }
            continue;
        }
        AppendUtf8(out, *c);
    }
    return out;
}

namespace {

struct Utf8Bytes {
    std::array<char, 3> bytes{};
    unsigned char length = 0;
};

std::array<Utf8Bytes, 256> makeUtf8Table() {
    std::array<Utf8Bytes, 256> table{};
    for (int b = 0; b < 256; ++b) {
        if (const auto c = Cp1251ToUnicode(static_cast<unsigned char>(b))) {
            std::string s;
            AppendUtf8(s, *c);
            auto& entry = table[static_cast<std::size_t>(b)];
            entry.length = static_cast<unsigned char>(s.size());
            for (std::size_t i = 0; i < s.size(); ++i) {
                entry.bytes[i] = s[i];
            }
        }
    }
    return table;
}

} // namespace

void AppendCp1251AsUtf8(std::string& out, std::string_view text) {
    static const std::array<Utf8Bytes, 256> table = makeUtf8Table();
    std::size_t i = 0;
    while (i < text.size()) {
        // Runs of ASCII, the bulk of most texts, go over whole.
        std::size_t run = i;
        while (run < text.size() && static_cast<unsigned char>(text[run]) < 0x80) {
            ++run;
        }
        out.append(text.data() + i, run - i);
        for (i = run; i < text.size() && static_cast<unsigned char>(text[i]) >= 0x80; ++i) {
            const auto& entry = table[static_cast<unsigned char>(text[i])];
            out.append(entry.bytes.data(), entry.length);
        }
    }
}

std::string DescribeCharacter(char32_t c) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    std::string text = code;
    const std::string name = UnicodeName(c);
    if (!name.empty()) {
        text += ' ';
        text += name;
    }
    return text;
}

} // namespace examora::formats
