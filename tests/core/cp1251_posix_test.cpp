// SPDX-License-Identifier: GPL-3.0-or-later
#include "cp1251.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace examora {
namespace {

// The system's own converter, as an independent reading of the code page.
std::optional<char32_t> iconvCharacter(unsigned char byte) {
    iconv_t cd = ::iconv_open("UTF-32LE", "CP1251");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "iconv has no CP1251";
        return std::nullopt;
    }
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[8] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    const std::size_t r = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    ::iconv_close(cd);
    if (r == static_cast<std::size_t>(-1) || outLeft != 4) {
        return std::nullopt;
    }
    return static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24));
}

TEST(PosixCp1251, EveryByteAgreesWithTheSystemConverterAndComesBack) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const auto c = Cp1251ToUnicode(byte);
        EXPECT_EQ(c, iconvCharacter(byte)) << "byte " << std::hex << b;
        if (c) {
            EXPECT_EQ(UnicodeToCp1251(*c), byte) << "byte " << std::hex << b;
            // The lossless reading differs from the system's at 0x98 only.
            EXPECT_EQ(Cp1251ToUtf16(byte), *c) << "byte " << std::hex << b;
        }
    }
}

} // namespace
} // namespace examora
