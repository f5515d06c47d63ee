// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace examora::formats {

// The character's name from the Unicode character database ("MINUS SIGN"); empty for controls,
// unassigned codes and ranges without individual names.
std::string UnicodeName(char32_t c);

} // namespace examora::formats
