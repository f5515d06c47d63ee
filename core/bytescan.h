// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace examora {

// Which of a few kinds of bytes stand in sixteen bytes at once, for the passes that look at every
// byte of a file or a text: bit i of a mask is byte i.
struct ByteScan {
    static constexpr std::size_t kWidth = 16;

    // Bytes equal to any of the given ones, and with high or control set also every byte from
    // 0x80 up or below 0x20.
    template <unsigned char... Bytes>
    static std::uint32_t Match(const char* p, bool high = false, bool control = false) {
        return MatchIn<Bytes...>(Load(p), high, control);
    }

    // Whether Match marks byte b.
    template <unsigned char... Bytes>
    static bool Marks(unsigned char b, bool high = false, bool control = false) {
        return ((b == Bytes) || ...) || (high && b >= 0x80) || (control && b < 0x20);
    }

    // Match over [p, end) where fewer than kWidth bytes are left, a byte at a time.
    template <unsigned char... Bytes>
    static std::uint32_t MatchTail(const char* p, const char* end, bool high = false,
                                   bool control = false) {
        std::uint32_t mask = 0;
        for (std::size_t i = 0; p + i < end; ++i) {
            if (Marks<Bytes...>(static_cast<unsigned char>(p[i]), high, control)) {
                mask |= std::uint32_t{1} << i;
            }
        }
        return mask;
    }

    // Match over [p, end) where fewer than kWidth bytes are left, at most two loads: a range of
    // four bytes or more is looked at as FindWith looks at it, as its first and its last four or
    // eight, which overlap, so that no byte outside it is read.
    template <unsigned char... Bytes>
    static std::uint32_t MatchShort(const char* p, const char* end, bool high = false,
                                    bool control = false) {
        const auto n = static_cast<std::size_t>(end - p);
        if (n < 4) {
            return MatchTail<Bytes...>(p, end, high, control);
        }
        const std::size_t half = n >= 8 ? 8 : 4;
        const std::uint32_t mask = MatchIn<Bytes...>(LoadPair(p, end - half, half), high, control);
        const std::uint32_t part = (std::uint32_t{1} << half) - 1;
        return (mask & part) | ((mask >> half) & part) << (n - half);
    }

    // The first byte of [p, end) that Match marks, or end.
    template <unsigned char... Bytes>
    static const char* Find(const char* p, const char* end, bool high = false,
                            bool control = false) {
        return FindWith(p, end,
                        [&](const Bytes16& v) { return MatchIn<Bytes...>(v, high, control); });
    }

    // The first c in [p, end), or end: memchr without a call, for the short ranges of a text.
    static const char* FindByte(const char* p, const char* end, char c) {
        return FindWith(p, end, [c](const Bytes16& v) { return MatchByte(v, c); });
    }

    // Bytes from 0xC0 among sixteen: the letters А..я of Windows-1251.
    static std::uint32_t Letters(const char* p) { return LettersIn(Load(p)); }

    // The UTF-8 of sixteen bytes taken as letters А..я (U+0410..U+044F), two bytes each: 32
    // bytes at out, of which those for the letters in front count.
    static void PutLetters(const char* p, char* out);

    // The way back: the UTF-8 letters А..я (D0 90..D0 BF, D1 80..D1 8F) that stand in front of
    // sixteen bytes, as their Windows-1251 bytes C0..FF; 8 bytes at out, of which the returned
    // count (0..8) is the letters'.
    static std::size_t TakeLetters(const char* p, char* out);

    // How many of sixteen bytes, from the front, are ASCII or whole two-byte UTF-8 characters
    // (a lead byte C2..DF and a continuation byte); pairs gets how many of those characters.
    static std::size_t TwoByteFront(const char* p, std::size_t& pairs);

  private:
#if defined(__SSE2__)
    using Bytes16 = __m128i;

    static Bytes16 Load(const char* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }

    static Bytes16 LoadByte(char c) {
        return _mm_cvtsi32_si128(static_cast<unsigned char>(c));
    }

    // Two pieces of `half` bytes (4 or 8) side by side in the low lanes, the rest zero.
    static Bytes16 LoadPair(const char* first, const char* second, std::size_t half) {
        if (half == 8) {
            std::uint64_t a = 0;
            std::uint64_t b = 0;
            std::memcpy(&a, first, 8);
            std::memcpy(&b, second, 8);
            return _mm_set_epi64x(static_cast<long long>(b), static_cast<long long>(a));
        }
        std::uint32_t a = 0;
        std::uint32_t b = 0;
        std::memcpy(&a, first, 4);
        std::memcpy(&b, second, 4);
        return _mm_set_epi32(0, 0, static_cast<int>(b), static_cast<int>(a));
    }

    template <unsigned char... Bytes>
    static std::uint32_t MatchIn(const Bytes16& v, bool high, bool control) {
        __m128i hit = _mm_setzero_si128();
        ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(Bytes))))),
         ...);
        if (control) {
            const __m128i limit = _mm_set1_epi8(0x1F);
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(_mm_max_epu8(v, limit), limit));
        }
        auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(hit));
        if (high) {
            mask |= static_cast<std::uint32_t>(_mm_movemask_epi8(v));
        }
        return mask;
    }

    static std::uint32_t MatchByte(const Bytes16& v, char c) {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
    }

    static std::uint32_t LettersIn(const Bytes16& v) {
        return static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8('\xC0')), v)));
    }
#else
    struct Bytes16 {
        unsigned char b[kWidth];
    };

    static Bytes16 Load(const char* p) {
        Bytes16 v;
        std::memcpy(v.b, p, kWidth);
        return v;
    }

    static Bytes16 LoadByte(char c) {
        Bytes16 v{};
        v.b[0] = static_cast<unsigned char>(c);
        return v;
    }

    static Bytes16 LoadPair(const char* first, const char* second, std::size_t half) {
        Bytes16 v{};
        std::memcpy(v.b, first, half);
        std::memcpy(v.b + half, second, half);
        return v;
    }

    template <unsigned char... Bytes>
    static std::uint32_t MatchIn(const Bytes16& v, bool high, bool control) {
        std::uint32_t mask = 0;
        for (std::size_t i = 0; i < kWidth; ++i) {
            mask |= Marks<Bytes...>(v.b[i], high, control) ? std::uint32_t{1} << i : 0;
        }
        return mask;
    }

    static std::uint32_t MatchByte(const Bytes16& v, char c) {
        std::uint32_t mask = 0;
        for (std::size_t i = 0; i < kWidth; ++i) {
            mask |= v.b[i] == static_cast<unsigned char>(c) ? std::uint32_t{1} << i : 0;
        }
        return mask;
    }

    static std::uint32_t LettersIn(const Bytes16& v) {
        std::uint32_t mask = 0;
        for (std::size_t i = 0; i < kWidth; ++i) {
            mask |= v.b[i] >= 0xC0 ? std::uint32_t{1} << i : 0;
        }
        return mask;
    }
#endif

    // Sixteen bytes at a time, the last of a range of at least kWidth in the last kWidth. A
    // shorter range of four bytes or more is looked at as its first and its last four or eight,
    // which overlap, so that no byte outside it is read.
    template <typename Matcher>
    static const char* FindWith(const char* p, const char* end, Matcher match) {
        const auto width = static_cast<std::ptrdiff_t>(kWidth);
        const std::ptrdiff_t n = end - p;
        if (n < width) {
            if (n < 4) {
                for (; p < end; ++p) {
                    if ((match(LoadByte(*p)) & 1) != 0) {
                        return p;
                    }
                }
                return end;
            }
            const std::size_t half = n >= 8 ? 8 : 4;
            const std::uint32_t mask = match(LoadPair(p, end - half, half));
            const std::uint32_t low = mask & ((std::uint32_t{1} << half) - 1);
            if (low != 0) {
                return p + std::countr_zero(low);
            }
            const std::uint32_t upper = (mask >> half) & ((std::uint32_t{1} << half) - 1);
            return upper == 0 ? end : end - half + std::countr_zero(upper);
        }
        for (; end - p >= width; p += width) {
            if (const std::uint32_t mask = match(Load(p))) {
                return p + std::countr_zero(mask);
            }
        }
        if (p == end) {
            return end;
        }
        const auto seen = static_cast<int>(width - (end - p));
        const std::uint32_t mask = match(Load(end - width)) >> seen;
        return mask == 0 ? end : p + std::countr_zero(mask);
    }
};

// А..п (C0..EF) are D0 90..D0 BF, р..я (F0..FF) D1 80..D1 8F.
#if defined(__SSE2__)
inline void ByteScan::PutLetters(const char* p, char* out) {
    const __m128i v = Load(p);
    // All ones for р..я: the lead byte one more, the second 0x40 less.
    const __m128i late = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8('\xF0')), v);
    const __m128i lead = _mm_sub_epi8(_mm_set1_epi8('\xD0'), late);
    const __m128i next = _mm_sub_epi8(_mm_sub_epi8(v, _mm_set1_epi8(0x30)),
                                      _mm_and_si128(late, _mm_set1_epi8(0x40)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(lead, next));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + kWidth), _mm_unpackhi_epi8(lead, next));
}

inline std::size_t ByteScan::TakeLetters(const char* p, char* out) {
    const __m128i v = Load(p);
    // The eight pairs' first and second bytes, each in eight lanes.
    const __m128i leads = _mm_packus_epi16(_mm_and_si128(v, _mm_set1_epi16(0xFF)), v);
    const __m128i nexts = _mm_packus_epi16(_mm_srli_epi16(v, 8), v);
    const __m128i early = _mm_cmpeq_epi8(leads, _mm_set1_epi8('\xD0'));
    const __m128i late = _mm_cmpeq_epi8(leads, _mm_set1_epi8('\xD1'));
    // After D0 the second byte runs from 90 (А) for 0x30 letters, after D1 from 80 (р) for 0x10.
    const __m128i index = _mm_sub_epi8(
        nexts, _mm_add_epi8(_mm_set1_epi8('\x80'), _mm_and_si128(early, _mm_set1_epi8(0x10))));
    const __m128i last =
        _mm_add_epi8(_mm_set1_epi8(0x0F), _mm_and_si128(early, _mm_set1_epi8(0x20)));
    const __m128i letter =
        _mm_and_si128(_mm_or_si128(early, late), _mm_cmpeq_epi8(_mm_max_epu8(index, last), last));
    // А is C0, р is F0.
    const __m128i bytes = _mm_add_epi8(
        index, _mm_add_epi8(_mm_set1_epi8('\xF0'), _mm_and_si128(early, _mm_set1_epi8('\xD0'))));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
    const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(letter)) & 0xFFU;
    return static_cast<std::size_t>(std::countr_one(mask));
}

inline std::size_t ByteScan::TwoByteFront(const char* p, std::size_t& pairs) {
    const __m128i v = Load(p);
    const auto high = static_cast<std::uint32_t>(_mm_movemask_epi8(v));
    const __m128i fromLead = _mm_sub_epi8(v, _mm_set1_epi8('\xC2'));
    const __m128i leadLast = _mm_set1_epi8(0x1D);
    const auto leads = static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(fromLead, leadLast), leadLast)));
    const auto continuations = static_cast<std::uint32_t>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8('\xC0')), _mm_set1_epi8('\x80'))));
    // A lead byte with a continuation byte after it; a lead in the last byte waits for the next
    // sixteen.
    const std::uint32_t whole = leads & (continuations >> 1);
    const std::uint32_t alone = high & ~(whole | whole << 1);
    const auto front = static_cast<std::size_t>(std::countr_zero(alone | 1U << kWidth));
    // Counted by halves, not with std::popcount, which without the POPCNT instruction of later
    // processors is a call.
    std::uint32_t bits = whole & ((1U << front) - 1);
    bits -= (bits >> 1) & 0x5555U;
    bits = (bits & 0x3333U) + ((bits >> 2) & 0x3333U);
    bits = (bits + (bits >> 4)) & 0x0F0FU;
    pairs = static_cast<std::size_t>((bits + (bits >> 8)) & 0x1FU);
    return front;
}
#else
inline void ByteScan::PutLetters(const char* p, char* out) {
    for (std::size_t i = 0; i < kWidth; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        const bool late = b >= 0xF0;
        out[2 * i] = static_cast<char>(late ? 0xD1 : 0xD0);
        out[2 * i + 1] = static_cast<char>(late ? b - 0x70 : b - 0x30);
    }
}

inline std::size_t ByteScan::TakeLetters(const char* p, char* out) {
    std::size_t n = 0;
    for (; n < kWidth / 2; ++n) {
        const auto lead = static_cast<unsigned char>(p[2 * n]);
        const auto next = static_cast<unsigned char>(p[2 * n + 1]);
        if (lead == 0xD0 && next >= 0x90 && next <= 0xBF) {
            out[n] = static_cast<char>(next + 0x30);
        } else if (lead == 0xD1 && next >= 0x80 && next <= 0x8F) {
            out[n] = static_cast<char>(next + 0x70);
        } else {
            break;
        }
    }
    return n;
}

inline std::size_t ByteScan::TwoByteFront(const char* p, std::size_t& pairs) {
    std::size_t i = 0;
    pairs = 0;
    while (i < kWidth) {
        const auto b = static_cast<unsigned char>(p[i]);
        if (b < 0x80) {
            ++i;
        } else if (b >= 0xC2 && b <= 0xDF && i + 1 < kWidth &&
                   (static_cast<unsigned char>(p[i + 1]) & 0xC0) == 0x80) {
            ++pairs;
            i += 2;
        } else {
            break;
        }
    }
    return i;
}
#endif

} // namespace examora
