// SPDX-License-Identifier: GPL-3.0-or-later
#include "bytescan.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace examora {
namespace {

// Every length a text or a line end can have around the sixteen-byte steps, and every place of
// the byte looked for in it: the pieces are read in overlapping loads, so a byte missed or a byte
// found outside the range shows here. The range lies inside marked bytes on both sides.
TEST(ByteScan, FindsTheFirstMarkedByteAtEveryPlaceOfEveryLength) {
    struct Case {
        const char* name;
        char marked;
        const char* (*find)(const char*, const char*);
    };
    const Case cases[] = {
        {"a byte of the set", '~',
         [](const char* p, const char* end) { return ByteScan::Find<'~', '`'>(p, end); }},
        {"a control byte", '\x01',
         [](const char* p, const char* end) { return ByteScan::Find<0x98>(p, end, false, true); }},
        {"a byte from 0x80", '\xC0',
         [](const char* p, const char* end) { return ByteScan::Find<>(p, end, true); }},
        {"one byte", '\n',
         [](const char* p, const char* end) { return ByteScan::FindByte(p, end, '\n'); }},
    };
    for (const Case& c : cases) {
        for (std::size_t length = 0; length <= 40; ++length) {
            // Marked bytes stand just outside the range.
            std::string text(length + 2, 'a');
            text.front() = text.back() = c.marked;
            const char* begin = text.data() + 1;
            const char* end = begin + length;
            EXPECT_EQ(c.find(begin, end), end) << c.name << ", length " << length;
            for (std::size_t at = 0; at < length; ++at) {
                std::string marked = text;
                marked[1 + at] = c.marked;
                if (at + 1 < length) {
                    marked[2 + at] = c.marked; // a second one after it must not be taken first
                }
                const char* b = marked.data() + 1;
                EXPECT_EQ(c.find(b, b + length) - b, static_cast<std::ptrdiff_t>(at))
                    << c.name << ", length " << length << ", at " << at;
            }
        }
    }
}

TEST(ByteScan, MatchMarksEachKindOfByte) {
    std::string bytes(ByteScan::kWidth, 'a');
    bytes[0] = '~';
    bytes[3] = '\x1F';
    bytes[5] = ' ';
    bytes[7] = '\x80';
    bytes[9] = '\x7F';
    bytes[15] = '\xFF';
    EXPECT_EQ(ByteScan::Match<'~'>(bytes.data()), 0x0001U);
    EXPECT_EQ(ByteScan::Match<>(bytes.data(), false, true), 0x0008U);
    EXPECT_EQ(ByteScan::Match<>(bytes.data(), true), 0x8080U);
    EXPECT_EQ((ByteScan::Match<'~', ' '>(bytes.data(), true, true)), 0x80A9U);
    EXPECT_EQ((ByteScan::MatchTail<'~', ' '>(bytes.data(), bytes.data() + 8, true, true)), 0xA9U);
}

// A short range is read in two overlapping loads: every mask of marked bytes at every length
// below sixteen comes out as the byte-by-byte one, with marked bytes just outside the range and
// the zero bytes a load of four leaves counting as control bytes only where they stand.
TEST(ByteScan, MatchShortMarksWhatMatchTailMarksAtEveryLength) {
    for (std::size_t length = 1; length < ByteScan::kWidth; ++length) {
        for (std::size_t pattern = 0; pattern < 64; ++pattern) {
            std::string text(length + 2, '~');
            for (std::size_t i = 0; i < length; ++i) {
                // Each place takes a kind from the pattern: plain, the byte, high or control.
                const std::size_t kind = (pattern * 7 + i * (pattern % 5 + 1)) % 4;
                text[1 + i] = kind == 0 ? 'a' : kind == 1 ? '~' : kind == 2 ? '\xC0' : '\x01';
            }
            const char* begin = text.data() + 1;
            const char* end = begin + length;
            EXPECT_EQ((ByteScan::MatchShort<'~'>(begin, end, true, true)),
                      (ByteScan::MatchTail<'~'>(begin, end, true, true)))
                << "length " << length << ", pattern " << pattern;
            EXPECT_EQ((ByteScan::MatchShort<'~'>(begin, end)),
                      (ByteScan::MatchTail<'~'>(begin, end)))
                << "length " << length << ", pattern " << pattern;
        }
    }
}

// The UTF-8 letters А..я give their Windows-1251 bytes up to the first pair that is none: a
// letter's neighbours in the code (Ё, ё, the bytes just outside each range), a Latin letter, a
// lead byte without its second byte, at every one of the eight places.
TEST(ByteScan, TakeLettersStopsAtTheFirstPairThatIsNoLetter) {
    std::string letters;
    std::string cp1251;
    for (int b = 0xC0; b <= 0xFF; ++b) {
        const bool late = b >= 0xF0;
        letters += static_cast<char>(late ? 0xD1 : 0xD0);
        letters += static_cast<char>(late ? b - 0x70 : b - 0x30);
        cp1251 += static_cast<char>(b);
    }
    char out[8];
    for (std::size_t at = 0; at < cp1251.size(); at += 8) {
        ASSERT_EQ(ByteScan::TakeLetters(letters.data() + 2 * at, out), 8U) << "at " << at;
        EXPECT_EQ(std::string(out, 8), cp1251.substr(at, 8)) << "at " << at;
    }
    const char* const breakers[] = {"\xD0\x81", "\xD1\x91", "\xD0\x8F", "\xD0\xC0", "\xD1\x90",
                                    "\xD1\x7F", "ab",       "\xCF\xBF", "\xD2\x80", "a\xD0"};
    for (const char* breaker : breakers) {
        for (std::size_t k = 0; k < 8; ++k) {
            std::string bytes = letters.substr(64, 2 * k) + breaker;
            bytes.resize(ByteScan::kWidth, 'a');
            ASSERT_EQ(ByteScan::TakeLetters(bytes.data(), out), k) << "before place " << k;
            EXPECT_EQ(std::string(out, k), cp1251.substr(32, k)) << "before place " << k;
        }
    }
}

// The front of ASCII and whole two-byte characters, against a byte-by-byte reading of sixteen
// bytes drawn (the same each run) from ASCII, lead bytes at and past the range's edges and
// continuation bytes.
TEST(ByteScan, TwoByteFrontReadsAsByteByByte) {
    const unsigned char kinds[] = {'a',  0x7F, 0xC1, 0xC2, 0xD0, 0xDF,
                                   0xE0, 0xF0, 0x80, 0xBF, 0xC0, 0xFF};
    std::uint32_t seed = 12345;
    for (int round = 0; round < 20000; ++round) {
        char bytes[ByteScan::kWidth];
        for (char& b : bytes) {
            seed = seed * 1103515245U + 12345U;
            // Mostly pairs of a lead and a continuation, so that long fronts are met too.
            const std::size_t pick = (seed >> 16) % (2 * std::size(kinds));
            b = static_cast<char>(pick < std::size(kinds) ? kinds[pick]
                                  : (&b - bytes) % 2 == 0 ? 0xD0
                                                          : 0x90);
        }
        std::size_t expectedPairs = 0;
        std::size_t expected = 0;
        while (expected < ByteScan::kWidth) {
            const auto b = static_cast<unsigned char>(bytes[expected]);
            if (b < 0x80) {
                ++expected;
            } else if (b >= 0xC2 && b <= 0xDF && expected + 1 < ByteScan::kWidth &&
                       (static_cast<unsigned char>(bytes[expected + 1]) & 0xC0) == 0x80) {
                ++expectedPairs;
                expected += 2;
            } else {
                break;
            }
        }
        std::size_t pairs = 99;
        ASSERT_EQ(ByteScan::TwoByteFront(bytes, pairs), expected) << "round " << round;
        ASSERT_EQ(pairs, expectedPairs) << "round " << round;
    }
}

} // namespace
} // namespace examora
