#pragma once

#include <string>
#include <string_view>

namespace player {

// Windows-1251 to UTF-16 for display. Every byte gets its own code point, so nothing read from
// a file is lost or merged; 0x98, unassigned in the code page, goes to a private-use point.
constexpr char16_t kUnassigned98 = u'\uF898';

char16_t Cp1251ToUnicode(unsigned char byte);
std::u16string Cp1251ToUtf16(std::string_view bytes);

} // namespace player
