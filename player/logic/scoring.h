// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace player {

// rightCount * 100 / questionCount in floating point. No question at all makes 0 / 0, which
// throws FormError "Invalid floating point operation" instead of yielding NaN.
double PercentOf(std::int32_t rightCount, std::int32_t questionCount);

// Nearest whole number, halves to the even neighbour (12.5 -> 12, 13.5 -> 14). A NaN or an
// infinity throws FormError "Invalid floating point operation".
std::int64_t RoundHalfEven(double value);

// The school mark "2" to "5" for a rounded percentage.
std::string MarkFor(std::int64_t roundedPercent);

} // namespace player
