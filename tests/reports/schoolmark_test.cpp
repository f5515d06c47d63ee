// SPDX-License-Identifier: GPL-3.0-or-later
#include "schoolmark.h"

#include <gtest/gtest.h>

namespace examora {
namespace {

struct MarkCase {
    int correct, questions;
    MarkThresholds thresholds;
    int expected;
};

void PrintTo(const MarkCase& c, std::ostream* os) {
    *os << c.correct << " of " << c.questions << " at " << c.thresholds.forThree << "/"
        << c.thresholds.forFour << "/" << c.thresholds.forFive;
}

class SchoolMarks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(SchoolMarks, FromTheShareOfRightAnswers) {
    const MarkCase& c = GetParam();
    EXPECT_EQ(SchoolMark(c.correct, c.questions, c.thresholds), c.expected);
}

const MarkThresholds kDefaults;
const MarkThresholds kLenient{40, 60, 80};

// Each threshold exactly, one right answer below it, and shares no decimal fraction holds.
INSTANTIATE_TEST_SUITE_P(
    Reports, SchoolMarks,
    ::testing::Values(MarkCase{0, 10, kDefaults, 2}, MarkCase{4, 10, kDefaults, 2},
                      MarkCase{5, 10, kDefaults, 3}, MarkCase{69, 100, kDefaults, 3},
                      MarkCase{7, 10, kDefaults, 4}, MarkCase{14, 20, kDefaults, 4},
                      MarkCase{84, 100, kDefaults, 4}, MarkCase{17, 20, kDefaults, 5},
                      MarkCase{20, 20, kDefaults, 5}, MarkCase{1, 3, kDefaults, 2},
                      MarkCase{2, 3, kDefaults, 3}, MarkCase{6, 7, kDefaults, 5},
                      MarkCase{1, 5, kLenient, 2}, MarkCase{2, 5, kLenient, 3},
                      MarkCase{3, 5, kLenient, 4}, MarkCase{4, 5, kLenient, 5},
                      MarkCase{0, 0, kDefaults, 2}));

TEST(SchoolMarkThresholds, OnlyRisingPercentsFromOneToAHundredAreTaken) {
    EXPECT_EQ(kDefaults, (MarkThresholds{50, 70, 85}));
    EXPECT_TRUE(ThresholdsError(kDefaults).isEmpty());
    EXPECT_TRUE(ThresholdsError({1, 2, 100}).isEmpty());
    for (const MarkThresholds& bad : {MarkThresholds{0, 70, 85}, MarkThresholds{50, 70, 101},
                                      MarkThresholds{70, 70, 85}, MarkThresholds{50, 90, 85}}) {
        const QString error = ThresholdsError(bad);
        EXPECT_TRUE(error.startsWith(QStringLiteral("Границы оценок"))) << error.toStdString();
    }
}

} // namespace
} // namespace examora
