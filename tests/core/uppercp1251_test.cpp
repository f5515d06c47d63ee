#include "cp1251text.h"
#include "uppercp1251.h"

#include <gtest/gtest.h>
#include <set>

namespace examora {
namespace {

using test::Cp1251;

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
