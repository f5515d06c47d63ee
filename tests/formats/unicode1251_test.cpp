// SPDX-License-Identifier: GPL-3.0-or-later
#include "unicode1251.h"

#include <gtest/gtest.h>

namespace examora::formats {
namespace {

TEST(Unicode1251, Byte98IsReportedAndLeftOutOfUtf8) {
    std::size_t bad = 0;
    EXPECT_EQ(Cp1251ToUtf8("a\xC0\x98z", &bad), "a\xD0\x90z");
    EXPECT_EQ(bad, 2u);
    EXPECT_EQ(Cp1251ToUtf8("\xB9 1", &bad), "\xE2\x84\x96 1");
    EXPECT_EQ(bad, std::string::npos);
}

struct Utf8Case {
    const char* name;
    std::string_view bytes;
    std::size_t length; // 0: malformed
    char32_t c;
};

class DecodeUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(DecodeUtf8Test, DecodesOrRejects) {
    const Utf8Case& p = GetParam();
    char32_t c = 0xDEAD;
    EXPECT_EQ(DecodeUtf8(p.bytes, 0, c), p.length);
    EXPECT_EQ(c, p.length == 0 ? char32_t{0xDEAD} : p.c);
}

INSTANTIATE_TEST_SUITE_P(Sequences, DecodeUtf8Test,
                         ::testing::Values(Utf8Case{"ascii", "A", 1, 'A'},
                                           Utf8Case{"cyrillic", "\xD0\x96", 2, 0x0416},
                                           Utf8Case{"minus", "\xE2\x88\x92", 3, 0x2212},
                                           Utf8Case{"emoji", "\xF0\x9F\x98\x80", 4, 0x1F600},
                                           Utf8Case{"overlong", "\xC0\xAF", 0, 0},
                                           Utf8Case{"overlong3", "\xE0\x80\xAF", 0, 0},
                                           Utf8Case{"surrogate", "\xED\xA0\x80", 0, 0},
                                           Utf8Case{"past_10FFFF", "\xF4\x90\x80\x80", 0, 0},
                                           Utf8Case{"cut_short", "\xE2\x88", 0, 0},
                                           Utf8Case{"bad_continuation", "\xD0\x41", 0, 0},
                                           Utf8Case{"lone_continuation", "\x80", 0, 0},
                                           Utf8Case{"cp1251_letter", "\xC0", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Unicode1251, CharactersAreNamedByCodeAndUnicodeName) {
    EXPECT_EQ(DescribeCharacter(0x2212), "U+2212 MINUS SIGN");
    EXPECT_EQ(DescribeCharacter(0x00BD), "U+00BD VULGAR FRACTION ONE HALF");
    EXPECT_EQ(DescribeCharacter(0x1F600), "U+1F600 GRINNING FACE");
    EXPECT_EQ(DescribeCharacter(0x4E2D), "U+4E2D CJK UNIFIED IDEOGRAPH-4E2D");
    // Controls and unassigned codes have no name of their own.
    EXPECT_EQ(DescribeCharacter(0x0085), "U+0085");
    EXPECT_EQ(DescribeCharacter(0x0378), "U+0378");
}

} // namespace
} // namespace examora::formats
