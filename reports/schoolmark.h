// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace examora {

// The least share of right answers, in percent, for each school mark; below forThree is a 2.
struct MarkThresholds {
    int forThree = 50;
    int forFour = 70;
    int forFive = 85;
    friend bool operator==(const MarkThresholds&, const MarkThresholds&) = default;
};

// The school mark 2..5 of correct right answers out of questions. Compared in whole numbers, so
// that 7 of 10 is a 4 at 70 % and no rounding decides a mark.
int SchoolMark(int correct, int questions, const MarkThresholds& thresholds);

// Why the thresholds cannot be used, for the teacher; empty when they can.
QString ThresholdsError(const MarkThresholds& thresholds);

} // namespace examora
