// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace examora::formats {

// UTF-8, the formats' own text, and Windows-1251 text as UTF-8 (the code page itself is the
// core's, cp1251.h).

// Appends c in UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// Decodes the UTF-8 sequence at text[pos]; returns its length (1..4), or 0 for a malformed
// sequence (then c is left unchanged).
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& c);

// Windows-1251 text as UTF-8; pos of the first byte 0x98 in badPos (npos when none), which is
// left out of the result.
std::string Cp1251ToUtf8(std::string_view text, std::size_t* badPos = nullptr);

// Appends Windows-1251 text as UTF-8, byte 0x98 left out (callers report it first).
void AppendCp1251AsUtf8(std::string& out, std::string_view text);

// "U+2212 MINUS SIGN": the code and, where known, the character's Unicode name.
std::string DescribeCharacter(char32_t c);

} // namespace examora::formats
