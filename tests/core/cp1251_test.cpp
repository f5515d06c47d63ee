// SPDX-License-Identifier: GPL-3.0-or-later
#include "cp1251.h"
#include "cp1251text.h"

#include <gtest/gtest.h>
#include <set>

namespace examora {
namespace {

using test::Cp1251;

TEST(Cp1251, OnlyByte98HasNoCharacter) {
    int undefined = 0;
    for (int b = 0; b < 256; ++b) {
        undefined += Cp1251ToUnicode(static_cast<unsigned char>(b)) ? 0 : 1;
    }
    EXPECT_EQ(undefined, 1);
    EXPECT_FALSE(Cp1251ToUnicode(0x98));
}

TEST(Cp1251, CharactersOutsideTheCodePageHaveNoByte) {
    for (char32_t c : {U'\u2212', U'\u00D7', U'\u00BD', U'\u0100', U'\u4E2D', U'\U0001F600',
                       U'\uFFFD', U'\u0098', char32_t{kUnassigned98}}) {
        EXPECT_FALSE(UnicodeToCp1251(c)) << std::hex << static_cast<unsigned>(c);
    }
}

TEST(Cp1251, GivesEveryByteItsOwnCodePoint) {
    std::set<char16_t> seen;
    for (int b = 0; b < 256; ++b) {
        const char16_t c = Cp1251ToUtf16(static_cast<unsigned char>(b));
        EXPECT_NE(c, u'\uFFFD') << "byte " << b;
        seen.insert(c);
    }
    EXPECT_EQ(seen.size(), 256u);
    EXPECT_EQ(Cp1251ToUtf16(0x98), kUnassigned98);
    EXPECT_GE(kUnassigned98, u'\uE000');
    EXPECT_LE(kUnassigned98, u'\uF8FF');
}

TEST(Cp1251, EveryByteComesBackFromItsUtf16AndNothingElseDoes) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        EXPECT_EQ(Utf16ToCp1251(Cp1251ToUtf16(byte)), byte) << "byte " << b;
    }
    // A lone surrogate half (0xD83D) is no character either.
    for (char16_t c : {u'\u0098', u'\u2212', u'\u4E2D', u'\uFFFD', char16_t{0xD83D}, u'\uF897'}) {
        EXPECT_FALSE(Utf16ToCp1251(c)) << std::hex << static_cast<unsigned>(c);
    }
}

TEST(Cp1251, DecodesRussianText) {
    // "Ёлка, ёж — №1" in Windows-1251.
    EXPECT_EQ(Cp1251ToUtf16("\xA8\xEB\xEA\xE0, \xB8\xE6 \x97 \xB9"
                            "1"),
              u"Ёлка, ёж — №1");
}

struct Letters {
    const char* alphabet;
    const char* lower;
    const char* upper;
};

const Letters kAllLetters[] = {
    {"Latin", "abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    {"Russian", "абвгдеёжзийклмнопрстуфхцчшщъыьэюя", "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"},
    {"Ukrainian", "ґєії", "ҐЄІЇ"},
    {"Belarusian", "ў", "Ў"},
    {"Serbian", "ђјљњћџ", "ЂЈЉЊЋЏ"},
    {"Macedonian", "ѓѕќ", "ЃЅЌ"},
};

TEST(Cp1251Upper, LowerCaseLettersBecomeUpperCase) {
    for (const Letters& l : kAllLetters) {
        const std::string lower = Cp1251(l.lower);
        const std::string upper = Cp1251(l.upper);
        ASSERT_EQ(lower.size(), upper.size()) << l.alphabet;
        EXPECT_EQ(UpperCp1251(lower), upper) << l.alphabet;
        EXPECT_EQ(UpperCp1251(upper), upper) << l.alphabet;
        for (std::size_t i = 0; i < lower.size(); ++i) {
            EXPECT_EQ(UpperCp1251(lower[i]), upper[i]) << l.alphabet << " letter " << i;
        }
    }
}

TEST(Cp1251Upper, EveryOtherByteIsUnchanged) {
    std::set<unsigned char> lowerCase;
    for (const Letters& l : kAllLetters) {
        for (char c : Cp1251(l.lower)) {
            lowerCase.insert(static_cast<unsigned char>(c));
        }
    }
    ASSERT_EQ(lowerCase.size(), 73u);
    for (int b = 0; b < 256; ++b) {
        if (lowerCase.count(static_cast<unsigned char>(b)) == 0) {
            EXPECT_EQ(static_cast<unsigned char>(UpperCp1251(static_cast<char>(b))), b)
                << "byte " << b;
        }
    }
    // The micro sign is a lower-case letter elsewhere, but its capital is not in Windows-1251.
    EXPECT_EQ(UpperCp1251(Cp1251("µ № «1.» (x) ~`")), Cp1251("µ № «1.» (X) ~`"));
}

} // namespace
} // namespace examora
