// SPDX-License-Identifier: GPL-3.0-or-later
#include "examsettings.h"
#include "tempdir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace examora {
namespace {

using Kind = ExamSettingsFault::Kind;

TEST(ExamSettings, WrittenTextReadsBackAsTheSameSettings) {
    ExamSettings timed;
    timed.timeLimitMinutes = 45;
    timed.showWrongList = false;
    for (const ExamSettings& s : {ExamSettings{}, ExamSettings::ForAnyTest(), timed}) {
        const auto back = ParseExamSettings(FormatExamSettings(s));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, s);
    }
    EXPECT_EQ(FormatExamSettings(timed), "ShuffleQuestions=0\r\nShuffleAnswers=0\r\n"
                                         "HideCounters=0\r\nTimeLimitMinutes=45\r\n"
                                         "ShowWrongList=0\r\n");
}

TEST(ExamSettings, CommentsBlanksSpacesAndLineEndsAreReadAsMeant) {
    const auto s = ParseExamSettings("; set by the teacher\n\n  ShuffleAnswers = 1 \r\n"
                                     "# no limit\r\nTimeLimitMinutes=1440");
    ASSERT_TRUE(s);
    ExamSettings expected;
    expected.shuffleAnswers = true;
    expected.timeLimitMinutes = 1440;
    EXPECT_EQ(*s, expected) << "keys left out keep their defaults";
    EXPECT_EQ(*ParseExamSettings(""), ExamSettings{});
}

TEST(ExamSettings, TheStricterOfTwoTakesEachRuleFromTheStricter) {
    ExamSettings loose;
    ExamSettings strict = ExamSettings::ForAnyTest();
    strict.showWrongList = false;
    EXPECT_EQ(ExamSettings::Stricter(loose, strict), strict);
    EXPECT_EQ(ExamSettings::Stricter(strict, loose), strict);
    struct Limits {
        int a, b, stricter;
    };
    for (const Limits l :
         {Limits{0, 0, 0}, Limits{0, 30, 30}, Limits{45, 0, 45}, Limits{45, 30, 30}}) {
        ExamSettings a, b;
        a.timeLimitMinutes = l.a;
        b.timeLimitMinutes = l.b;
        EXPECT_EQ(ExamSettings::Stricter(a, b).timeLimitMinutes, l.stricter) << l.a << " " << l.b;
    }
}

struct FaultCase {
    const char* name;
    const char* text;
    Kind kind;
    int line;
    const char* key;
};

class ExamSettingsFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ExamSettingsFaults, AreRefusedWithTheirLine) {
    const FaultCase& c = GetParam();
    ExamSettingsFault fault;
    EXPECT_FALSE(ParseExamSettings(c.text, &fault));
    EXPECT_EQ(fault.kind, c.kind);
    EXPECT_EQ(fault.line, c.line);
    EXPECT_EQ(fault.key, c.key);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ExamSettingsFaults,
    ::testing::Values(FaultCase{"UnknownKey", "ShuffleQuestions=1\r\nShuffle=1\r\n",
                                Kind::UnknownKey, 2, "Shuffle"},
                      FaultCase{"NoEquals", "HideCounters\r\n", Kind::NotKeyValue, 1, ""},
                      FaultCase{"FlagTwo", "ShuffleAnswers=2", Kind::BadValue, 1, "ShuffleAnswers"},
                      FaultCase{"FlagWord", "ShowWrongList=да", Kind::BadValue, 1, "ShowWrongList"},
                      FaultCase{"FlagEmpty", "ShowWrongList=", Kind::BadValue, 1, "ShowWrongList"},
                      FaultCase{"NegativeMinutes", "\nTimeLimitMinutes=-1", Kind::BadValue, 2,
                                "TimeLimitMinutes"},
                      FaultCase{"MoreThanADay", "TimeLimitMinutes=1441", Kind::BadValue, 1,
                                "TimeLimitMinutes"},
                      FaultCase{"MinutesWithUnit", "TimeLimitMinutes=10 min", Kind::BadValue, 1,
                                "TimeLimitMinutes"},
                      FaultCase{"Repeated", "HideCounters=1\nHideCounters=0", Kind::RepeatedKey, 2,
                                "HideCounters"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExamSettingsFile, LivesBesideTheTestAndLeavesTheTestAlone) {
    test::TempDir dir;
    const std::string bytes = "test bytes\r\n~";
    const std::string testPath = dir.Write("физика.exm", bytes);
    EXPECT_EQ(ExamSettingsPath(testPath), dir.Path("физика.exm.exam"));

    ExamSettingsRead read;
    read.found = true;
    ASSERT_FALSE(ReadExamSettingsFile(testPath, read));
    EXPECT_FALSE(read.found) << "a test without settings is no error";

    ExamSettings s = ExamSettings::ForAnyTest();
    s.timeLimitMinutes = 20;
    ASSERT_FALSE(WriteExamSettingsFile(testPath, s));
    EXPECT_EQ(test::ReadBytes(ExamSettingsPath(testPath)), FormatExamSettings(s));
    EXPECT_EQ(test::ReadBytes(testPath), bytes);
    ASSERT_FALSE(ReadExamSettingsFile(testPath, read));
    EXPECT_TRUE(read.found);
    EXPECT_FALSE(read.fault);
    EXPECT_EQ(read.settings, s);

    // Removing them leaves the test as it was; removing what is not there is no error.
    ASSERT_FALSE(WriteExamSettingsFile(testPath, std::nullopt));
    ASSERT_FALSE(WriteExamSettingsFile(testPath, std::nullopt));
    ASSERT_FALSE(ReadExamSettingsFile(testPath, read));
    EXPECT_FALSE(read.found);
    EXPECT_EQ(test::ReadBytes(testPath), bytes);
}

TEST(ExamSettingsFile, ABadOrUnreadableFileIsNeverTakenForNoSettings) {
    test::TempDir dir;
    const std::string testPath = dir.Write("t.exm", "x");
    dir.Write("t.exm.exam", "ShuffleQuestions=1\r\nTimeLimit=5\r\n");
    ExamSettingsRead read;
    ASSERT_FALSE(ReadExamSettingsFile(testPath, read));
    EXPECT_TRUE(read.found);
    ASSERT_TRUE(read.fault);
    EXPECT_EQ(read.fault->kind, Kind::UnknownKey);
    EXPECT_EQ(read.fault->line, 2);

    dir.Write("t.exm.exam", std::string(kMaxExamSettingsBytes + 1, '#'));
    ASSERT_FALSE(ReadExamSettingsFile(testPath, read));
    ASSERT_TRUE(read.fault);
    EXPECT_EQ(read.fault->kind, Kind::TooLarge);

    std::filesystem::remove(test::FsPath(dir.Path("t.exm.exam")));
    std::filesystem::create_directory(test::FsPath(dir.Path("t.exm.exam")));
    const auto error = ReadExamSettingsFile(testPath, read);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->path, dir.Path("t.exm.exam"));
}

} // namespace
} // namespace examora
