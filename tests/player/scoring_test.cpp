// SPDX-License-Identifier: GPL-3.0-or-later
#include "logic/formerror.h"
#include "logic/scoring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace {

struct MarkCase {
    std::int32_t right;
    std::int32_t questions;
    std::int64_t rounded;
    const char* mark;
};

void PrintTo(const MarkCase& c, std::ostream* os) {
    *os << c.right << " of " << c.questions;
}

class Mark : public testing::TestWithParam<MarkCase> {};

TEST_P(Mark, ComesFromTheRoundedShare) {
    const MarkCase& c = GetParam();
    const std::int64_t rounded = player::RoundHalfEven(player::PercentOf(c.right, c.questions));
    EXPECT_EQ(rounded, c.rounded) << c.right << " of " << c.questions;
    EXPECT_EQ(player::MarkFor(rounded), c.mark) << c.right << " of " << c.questions;
}

INSTANTIATE_TEST_SUITE_P(
    Scoring, Mark,
    testing::Values(
        // Rounding, not truncation, decides.
        MarkCase{74, 99, 75, "4"}, MarkCase{89, 99, 90, "5"}, MarkCase{49, 99, 49, "2"},
        // Exact halves go to the even neighbour.
        MarkCase{1, 8, 12, "2"}, MarkCase{3, 8, 38, "2"}, MarkCase{5, 8, 62, "3"},
        MarkCase{7, 8, 88, "4"}, MarkCase{99, 200, 50, "3"}, MarkCase{149, 200, 74, "3"},
        MarkCase{179, 200, 90, "5"}, MarkCase{177, 200, 88, "4"},
        // The edges of the table.
        MarkCase{0, 1, 0, "2"}, MarkCase{1, 1, 100, "5"}, MarkCase{1, 2, 50, "3"},
        MarkCase{3, 4, 75, "4"}, MarkCase{9, 10, 90, "5"}, MarkCase{2, 3, 67, "3"},
        MarkCase{1, 3, 33, "2"}, MarkCase{89, 100, 89, "4"}, MarkCase{74, 100, 74, "3"}));

TEST(RoundHalfEven, TakesHalvesToTheEvenNeighbour) {
    EXPECT_EQ(player::RoundHalfEven(0.5), 0);
    EXPECT_EQ(player::RoundHalfEven(1.5), 2);
    EXPECT_EQ(player::RoundHalfEven(2.5), 2);
    EXPECT_EQ(player::RoundHalfEven(2.5000001), 3);
    EXPECT_EQ(player::RoundHalfEven(2.4999999), 2);
    EXPECT_EQ(player::RoundHalfEven(-0.5), 0);
    EXPECT_EQ(player::RoundHalfEven(-1.5), -2);
}

TEST(Scoring, ZeroQuestionsIsAnInvalidOperation) {
    for (const double value : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(player::RoundHalfEven(value), player::FormError);
    }
    try {
        player::PercentOf(0, 0);
        FAIL() << "no error";
    } catch (const player::FormError& e) {
        EXPECT_STREQ(e.what(), "Invalid floating point operation");
    }
}

} // namespace
