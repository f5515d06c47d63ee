// SPDX-License-Identifier: GPL-3.0-or-later
#include "scoring.h"

#include "formerror.h"

#include <cmath>

namespace player {

namespace {
const char* const kInvalidOperation = "Invalid floating point operation";
}

double PercentOf(std::int32_t rightCount, std::int32_t questionCount) {
    if (questionCount == 0)
        throw FormError(kInvalidOperation);
    // The product in 64 bits: a run stuck on a broken item can count very many questions.
    return static_cast<double>(std::int64_t{rightCount} * 100) / questionCount;
}

std::int64_t RoundHalfEven(double value) {
    if (!std::isfinite(value))
        throw FormError(kInvalidOperation);
    const double below = std::floor(value);
    const double fraction = value - below;
    std::int64_t result = static_cast<std::int64_t>(below);
    if (fraction > 0.5 || (fraction == 0.5 && result % 2 != 0))
        ++result;
    return result;
}

std::string MarkFor(std::int64_t roundedPercent) {
    if (roundedPercent >= 90)
        return "5";
    if (roundedPercent >= 75)
        return "4";
    if (roundedPercent >= 50)
        return "3";
    return "2";
}

} // namespace player
