// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace examora {

// Windows-1251, the code page of every file the programs read and write: its one table of
// characters, and its upper case.

// 0x98, the one byte without a character, stands as this private-use character wherever every
// byte must come back from Unicode unchanged (text shown in a window and read back).
inline constexpr char16_t kUnassigned98 = u'\uF898';

// The character of a byte; nullopt for 0x98.
std::optional<char32_t> Cp1251ToUnicode(unsigned char byte);
// The byte of a character; nullopt when the code page has none (kUnassigned98 included).
std::optional<unsigned char> UnicodeToCp1251(char32_t c);

// Lossless: every byte its own UTF-16 unit, 0x98 as kUnassigned98; and back, kUnassigned98 to
// 0x98, nullopt for what the code page cannot hold.
char16_t Cp1251ToUtf16(unsigned char byte);
std::u16string Cp1251ToUtf16(std::string_view bytes);
std::optional<unsigned char> Utf16ToCp1251(char16_t c);

// Upper case: Latin, Cyrillic (ё/Ё and the Ukrainian, Belarusian, Serbian and Macedonian
// letters); other bytes (e.g. µ 0xB5, whose capital the code page lacks) unchanged.
char UpperCp1251(char c);
std::string UpperCp1251(std::string_view s);

} // namespace examora
