// SPDX-License-Identifier: GPL-3.0-or-later
#include "unicode1251.h"

#include "cp1251.h"
#include "unicodenames.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace examora::formats {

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
        // 0x98 is the one byte without a character, and the one the conversion leaves out.
        *badPos = text.find('\x98');
    }
    AppendCp1251AsUtf8(out, text);
    return out;
}

namespace {

// Each byte's UTF-8 form; 0x98 has none.
std::array<ByteForm<4>, 256> makeUtf8Table() {
    std::array<ByteForm<4>, 256> table{};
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

// Made at its first use: writers of other files build their own tables from it.
const std::array<ByteForm<4>, 256>& Utf8Forms() {
    static const std::array<ByteForm<4>, 256> table = makeUtf8Table();
    return table;
}

char* PutCp1251AsUtf8(char* out, std::string_view text) {
    return PutThroughForms<>(Utf8Forms(), out, text);
}

void AppendCp1251AsUtf8(std::string& out, std::string_view text) {
    const std::size_t start = out.size();
    out.resize(start + kUtf8Room * text.size() + 1);
    out.resize(static_cast<std::size_t>(PutCp1251AsUtf8(out.data() + start, text) - out.data()));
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
