#pragma once

#include <string>
#include <string_view>

namespace examora {

// Windows-1251 upper-casing: Latin, Cyrillic (incl. ё/Ё and the Ukrainian, Belarusian, Serbian,
// Macedonian letters); other bytes (e.g. µ 0xB5) unchanged.
char UpperCp1251(char c);
std::string UpperCp1251(std::string_view s);

} // namespace examora
