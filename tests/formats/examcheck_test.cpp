// SPDX-License-Identifier: GPL-3.0-or-later
#include "examcheck.h"

#include <gtest/gtest.h>

namespace examora::formats {
namespace {

struct ExamCheckCase {
    const char* name;
    ExamSettings settings;
    int questions;
    std::vector<Severity> found;
};

ExamSettings limit(int minutes, bool shuffle = false) {
    ExamSettings s;
    s.timeLimitMinutes = minutes;
    s.shuffleQuestions = shuffle;
    return s;
}

class ExamCheck : public ::testing::TestWithParam<ExamCheckCase> {};

TEST_P(ExamCheck, FindsWhatContradictsTheTest) {
    const ExamCheckCase& c = GetParam();
    std::vector<Severity> found;
    for (const Diagnostic& d : CheckExamSettings(c.settings, c.questions)) {
        EXPECT_EQ(d.line, 0);
        EXPECT_FALSE(d.text.empty());
        found.push_back(d.severity);
    }
    EXPECT_EQ(found, c.found);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ExamCheck,
    ::testing::Values(ExamCheckCase{"NoLimit", limit(0), 500, {}},
                      ExamCheckCase{"AMinuteForTen", limit(3), 30, {}},
                      ExamCheckCase{"LessThanAMinuteForTen", limit(2), 21, {Severity::Note}},
                      ExamCheckCase{"OneMinuteForTwoHundred", limit(1), 200, {Severity::Note}},
                      ExamCheckCase{"ShufflingOneQuestion", limit(0, true), 1, {Severity::Warning}},
                      ExamCheckCase{
                          "TooManyToShuffle", limit(0, true), 1'000'001, {Severity::Error}},
                      ExamCheckCase{"NoQuestions", limit(5), 0, {Severity::Warning}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExamCheckBytes, ARefusedTextIsAnErrorOnItsLine) {
    const Diagnostics found = CheckExamSettingsBytes("HideCounters=1\r\nHideCounters=0\r\n", 5);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].line, 2);
    EXPECT_EQ(found[0].severity, Severity::Error);
    EXPECT_EQ(found[0].text, "параметр «HideCounters» задан второй раз");
    EXPECT_TRUE(CheckExamSettingsBytes(FormatExamSettings(ExamSettings::ForAnyTest()), 5).empty());
}

} // namespace
} // namespace examora::formats
