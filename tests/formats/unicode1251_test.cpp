// SPDX-License-Identifier: GPL-3.0-or-later
#include "unicode1251.h"

#include "cp1251.h"

#include <gtest/gtest.h>

namespace examora::formats {
namespace {

// Byte by byte through the code page: what every faster way must give.
std::string utf8ByteByByte(std::string_view cp1251) {
    std::string out;
    for (const char c : cp1251) {
        if (const auto u = Cp1251ToUnicode(static_cast<unsigned char>(c))) {
            AppendUtf8(out, *u);
        }
    }
    return out;
}

// Texts of every length around the sixteen-byte steps, with a run of letters А..я, of ASCII or of
// other bytes starting at every place: the conversion goes over runs of plain bytes and of
// letters at once and over the last bytes through copies, so a run cut short, taken too far or
// read past the text shows here. Around it the text is of each other kind.
TEST(Unicode1251, RunsOfEveryKindAtEveryPlaceConvertAsByteByByte) {
    // 0x98 has no character; 0xB8 and 0x80 are letters outside А..я; 0x01 a control byte.
    const std::string_view kinds[] = {"\xC0\xDF\xE0\xEF\xF0\xFF\xD1\xCA", "ab c~{&<",
                                      "\xB8\x80\x98\x01\xA8\xB9"};
    for (const std::string_view fill : kinds) {
        for (const std::string_view run : kinds) {
            for (std::size_t length = 0; length <= 40; ++length) {
                for (std::size_t at = 0; at <= length; ++at) {
                    std::string text;
                    for (std::size_t i = 0; i < length; ++i) {
                        const std::string_view from = i >= at && i < at + 9 ? run : fill;
                        text.push_back(from[i % from.size()]);
                    }
                    const std::string expected = utf8ByteByByte(text);
                    ASSERT_EQ(Cp1251ToUtf8(text), expected) << length << " " << at;
                    // Into memory of exactly the room promised, as the writers give it.
                    std::string room(kUtf8Room * text.size() + 1, '\0');
                    const char* end = PutCp1251AsUtf8(room.data(), text);
                    ASSERT_EQ(
                        std::string_view(room.data(), static_cast<std::size_t>(end - room.data())),
                        expected)
                        << length << " " << at;
                }
            }
        }
    }
}

// A table of forms, as the writers make theirs: the special bytes in their own form, the rest as
// UTF-8, whatever stands around them.
TEST(Unicode1251, FormsOfSpecialBytesAmongLettersAndPlainBytes) {
    const auto forms = MakeByteForms<8>([](char c) {
        return std::string(c == '&' ? "&amp;" : c == '<' ? "&lt;" : "");
    });
    struct Case {
        std::string_view text;
        std::string_view expected;
    };
    for (const Case& c : {
             Case{"", ""},
             Case{"&", "&amp;"},
             Case{"\xC0&\xFF", "\xD0\x90&amp;\xD1\x8F"},
             Case{"\xD1\xEA\xEE\xEB\xFC\xEA\xEE how much is 1 + 1 < 3?",
                  "\xD0\xA1\xD0\xBA\xD0\xBE\xD0\xBB\xD1\x8C\xD0\xBA\xD0\xBE how much is 1 + 1 &lt; "
                  "3?"},
             Case{"0123456789abcde&0123456789abcdef\xE0",
                  "0123456789abcde&amp;0123456789abcdef\xD0\xB0"},
             Case{"\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0\xE0<",
                  "\xD0\xB0\xD0\xB0\xD0\xB0\xD0\xB0\xD0\xB0\xD0\xB0\xD0\xB0\xD0\xB0\xD0\xB0\xD0\xB0"
                  "\xD0\xB0\xD0\xB0\xD0\xB0\xD0\xB0\xD0\xB0\xD0\xB0\xD0\xB0&lt;"},
             Case{"\xB8\x98\t>", "\xD1\x91\t>"},
         }) {
        // Room for the longest form of each byte and the N bytes copied past the last.
        std::string room(5 * c.text.size() + 8, '\0');
        const char* end = PutThroughForms<'&', '<'>(forms, room.data(), c.text);
        EXPECT_EQ(std::string_view(room.data(), static_cast<std::size_t>(end - room.data())),
                  c.expected)
            << c.text;
    }
}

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
