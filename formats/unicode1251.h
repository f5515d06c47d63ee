// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bytescan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace examora::formats {

// UTF-8, the formats' own text, and Windows-1251 text as UTF-8 (the code page itself is the
// core's, cp1251.h).

// Appends c in UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// Decodes the UTF-8 sequence at text[pos]; returns its length (1..4), or 0 for a malformed
// sequence (then c is left unchanged).
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& c);

// Windows-1251 text as UTF-8; pos of the first byte 0x98 in badPos (npos when none), which is
// left out of the result.
std::string Cp1251ToUtf8(std::string_view text, std::size_t* badPos = nullptr);

// Appends Windows-1251 text as UTF-8, byte 0x98 left out (callers report it first).
void AppendCp1251AsUtf8(std::string& out, std::string_view text);

// Room a writer gives PutCp1251AsUtf8 for each byte of its text, and one more for the text.
inline constexpr std::size_t kUtf8Room = 3;

// AppendCp1251AsUtf8 into memory at out that has room for kUtf8Room bytes a byte of text and one
// more; returns the end of what it wrote. For writers that make a whole question in one piece.
char* PutCp1251AsUtf8(char* out, std::string_view text);

// What one byte of Windows-1251 text becomes in a file a writer makes: its first `length` bytes.
// All N are copied at once, so the writer leaves room for N beyond the end. Aligned so that a
// byte's form is found by a shift.
template <std::size_t N> struct alignas(std::bit_ceil(N + 1)) ByteForm {
    std::array<char, N> bytes{};
    unsigned char length = 0;
};

// Each byte's form: what replace gives for it, or where that is empty its UTF-8.
template <std::size_t N, typename Replace>
std::array<ByteForm<N>, 256> MakeByteForms(Replace replace) {
    std::array<ByteForm<N>, 256> forms{};
    for (std::size_t b = 0; b < forms.size(); ++b) {
        const char c = static_cast<char>(b);
        const std::string instead = replace(c);
        char* const start = forms[b].bytes.data();
        char* end = start;
        if (!instead.empty()) {
            end = std::copy(instead.begin(), instead.end(), start);
        } else {
            char utf8[kUtf8Room + 1];
            const char* last = PutCp1251AsUtf8(utf8, std::string_view(&c, 1));
            end = std::copy(static_cast<const char*>(utf8), last, start);
        }
        forms[b].length = static_cast<unsigned char>(end - start);
    }
    return forms;
}

// One run of the text at s, where sixteen bytes can be read, into out through a table of each
// byte's form: plain bytes or letters А..я together, any other byte alone. Returns the end of
// what it wrote; up to 32 bytes past it may be written.
template <unsigned char... Special, std::size_t N>
[[gnu::always_inline]] inline char* PutRun(const std::array<ByteForm<N>, 256>& forms, char* out,
                                           const char*& s) {
    constexpr std::size_t kWidth = ByteScan::kWidth;
    const std::uint32_t looked = ByteScan::Match<Special...>(s, true, true);
    if ((looked & 1) == 0) {
        const auto plain = static_cast<std::size_t>(std::countr_zero(looked | 1U << kWidth));
        std::memcpy(out, s, kWidth);
        s += plain;
        return out + plain;
    }
    if (const auto letters = static_cast<std::size_t>(std::countr_one(ByteScan::Letters(s)))) {
        ByteScan::PutLetters(s, out);
        s += letters;
        return out + 2 * letters;
    }
    const ByteForm<N>& form = forms[static_cast<unsigned char>(*s++)];
    std::memcpy(out, form.bytes.data(), N);
    return out + form.length;
}

// n bytes, at least one word and at most two, copied as their first and last word, which may
// overlap: two loads and two stores, whatever n is.
template <typename Word> inline void PutEnds(char* out, const char* s, std::size_t n) {
    Word first = 0;
    Word last = 0;
    std::memcpy(&first, s, sizeof(Word));
    std::memcpy(&last, s + n - sizeof(Word), sizeof(Word));
    std::memcpy(out, &first, sizeof(Word));
    std::memcpy(out + n - sizeof(Word), &last, sizeof(Word));
}

// Fewer than sixteen bytes copied as they are, none read or written outside them; returns the
// end.
inline char* PutFew(char* out, const char* s, std::size_t n) {
    if (n >= 8) {
        PutEnds<std::uint64_t>(out, s, n);
    } else if (n >= 4) {
        PutEnds<std::uint32_t>(out, s, n);
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            out[i] = s[i];
        }
    }
    return out + n;
}

// The text into out through a table of each byte's form; returns the end. Special names the
// ASCII bytes from 0x20 up whose form is not the byte itself; the forms of the letters А..я are
// their UTF-8. Runs go over at once while sixteen bytes are left to read; of the last ones,
// looked at together once, the plain runs are copied and the other bytes go one by one. Each
// byte's form fits the room the writer gives it, and a run of sixteen bytes has room for the 32
// a run may write.
template <unsigned char... Special, std::size_t N>
char* PutThroughForms(const std::array<ByteForm<N>, 256>& forms, char* out,
                      std::string_view cp1251) {
    const char* s = cp1251.data();
    const char* const end = s + cp1251.size();
    while (end - s >= static_cast<std::ptrdiff_t>(ByteScan::kWidth)) {
        out = PutRun<Special...>(forms, out, s);
    }
    if (s == end) {
        return out;
    }
    const auto n = static_cast<std::size_t>(end - s);
    const std::uint32_t looked = ByteScan::MatchShort<Special...>(s, end, true, true);
    for (std::size_t i = 0; i < n;) {
        const auto plain = static_cast<std::size_t>(std::countr_zero(looked >> i | 1U << (n - i)));
        if (plain > 0) {
            out = PutFew(out, s + i, plain);
            i += plain;
            continue;
        }
        const ByteForm<N>& form = forms[static_cast<unsigned char>(s[i++])];
        std::memcpy(out, form.bytes.data(), N);
        out += form.length;
    }
    return out;
}

// Each byte's form in UTF-8 (0x98 has none), for PutThroughForms: PutCp1251AsUtf8 made where a
// writer converts text after text.
const std::array<ByteForm<4>, 256>& Utf8Forms();

// Bytes copied as they are; returns the end.
inline char* PutBytes(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// Room of at least size bytes in room, for a writer to make a piece in; its bytes are
// whatever they were.
inline char* RoomFor(std::string& room, std::size_t size) {
    if (room.size() < size) {
        room.resize(std::max(size, 2 * room.size()));
    }
    return room.data();
}

// "U+2212 MINUS SIGN": the code and, where known, the character's Unicode name.
std::string DescribeCharacter(char32_t c);

} // namespace examora::formats
