// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace player {

// A whole number as the quiz file writes it: leading blanks, then an optional sign and decimal
// digits, or "$", "x", "X", "0x", "0X" and hexadecimal digits (no sign); the digits run to the
// end of the text and the value fits in 32 bits (hexadecimal up to FFFFFFFF, taken as signed).
std::optional<std::int32_t> ParseWholeNumber(std::string_view text);

// The same, throwing FormError "'<text>' is not a valid integer value" when it is no number.
std::int32_t ReadWholeNumber(std::string_view text);

} // namespace player
