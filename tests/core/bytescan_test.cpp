// SPDX-License-Identifier: GPL-3.0-or-later
#include "bytescan.h"

#include <gtest/gtest.h>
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

} // namespace
} // namespace examora
