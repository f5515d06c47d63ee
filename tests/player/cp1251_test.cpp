#include "logic/cp1251.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <set>
#include <string>

namespace {

TEST(Cp1251, GivesEveryByteItsOwnCodePoint) {
    std::set<char16_t> seen;
    for (int b = 0; b < 256; ++b) {
        const char16_t c = player::Cp1251ToUnicode(static_cast<unsigned char>(b));
        EXPECT_NE(c, u'\uFFFD') << "byte " << b;
        seen.insert(c);
    }
    EXPECT_EQ(seen.size(), 256u);
    EXPECT_EQ(player::Cp1251ToUnicode(0x98), player::kUnassigned98);
    EXPECT_GE(player::kUnassigned98, u'\uE000');
    EXPECT_LE(player::kUnassigned98, u'\uF8FF');
}

TEST(Cp1251, DecodesRussianText) {
    // "Ёлка, ёж — №1" in Windows-1251.
    EXPECT_EQ(player::Cp1251ToUtf16("\xA8\xEB\xEA\xE0, \xB8\xE6 \x97 \xB9"
                                    "1"),
              u"Ёлка, ёж — №1");
}

// The system's own converter is an independent reading of the code page.
TEST(Cp1251, AgreesWithTheSystemConverter) {
    iconv_t cd = iconv_open("UTF-16LE", "CP1251");
    if (cd == reinterpret_cast<iconv_t>(-1))
        GTEST_SKIP() << "no CP1251 converter on this system";
    for (int b = 0; b < 256; ++b) {
        if (b == 0x98)
            continue;
        char in = static_cast<char>(b);
        unsigned char out[4] = {};
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(out);
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof out;
        ASSERT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<std::size_t>(-1))
            << "byte " << b;
        const char16_t expected = static_cast<char16_t>(out[0] | (out[1] << 8));
        EXPECT_EQ(player::Cp1251ToUnicode(static_cast<unsigned char>(b)), expected) << "byte " << b;
    }
    iconv_close(cd);
}

} // namespace
