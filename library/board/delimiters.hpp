// Finding the bytes that structure a board file, "," and the line-end bytes
// CR and LF, quickly: everything else in a file is cell text that readers
// pass over. On x86-64 sixteen bytes are compared at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brenlow3::detail {

inline bool IsDelimiter(char c) noexcept { return c == ',' || c == '\r' || c == '\n'; }

// The bits set in x: the processor's own count where the build may use it,
// else a few steps of arithmetic (rather than the library's loop).
inline int BitsSet64(std::uint64_t x) noexcept {
#if defined(__POPCNT__)
    return __builtin_popcountll(x);
#else
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
#endif
}

// Calls f(p) for every delimiter p in [begin, end), in order, until f returns
// false; returns whether every call returned true.
template <typename F>
inline bool ForEachDelimiter(const char* begin, const char* end, F&& f) {
    const char* p = begin;
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
            _mm_cmpeq_epi8(x, comma), _mm_or_si128(_mm_cmpeq_epi8(x, cr), _mm_cmpeq_epi8(x, lf)))));
        while (mask != 0) {
            const char* const d = p + __builtin_ctz(mask);
            mask &= mask - 1;
            if (!f(d)) {
                return false;
            }
        }
        p += 16;
    }
#endif
    for (; p != end; ++p) {
        if (IsDelimiter(*p) && !f(p)) {
            return false;
        }
    }
    return true;
}

// Where 64 bytes from p hold a ",", a line-end byte, and one of the letters
// of the cells that are not numbered ("M", "?", "N"): bit i for byte p[i].
struct Masks64 {
    std::uint64_t comma = 0;
    std::uint64_t lineEnd = 0;
    std::uint64_t letter = 0;
};

inline Masks64 MasksOf64(const char* p) noexcept {
    Masks64 masks;
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i mine = _mm_set1_epi8('M');
    const __m128i unknown = _mm_set1_epi8('?');
    const __m128i safe = _mm_set1_epi8('N');
    for (int i = 0; i < 4; ++i) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const auto bits = [](__m128i m) {
            return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m)));
        };
        masks.comma |= bits(_mm_cmpeq_epi8(x, comma)) << (16 * i);
        masks.lineEnd |= bits(_mm_or_si128(_mm_cmpeq_epi8(x, cr), _mm_cmpeq_epi8(x, lf))) << (16 * i);
        masks.letter |= bits(_mm_or_si128(_mm_cmpeq_epi8(x, mine),
                                          _mm_or_si128(_mm_cmpeq_epi8(x, unknown), _mm_cmpeq_epi8(x, safe))))
                        << (16 * i);
    }
#else
    for (int i = 0; i < 64; ++i) {
        const char c = p[i];
        const std::uint64_t bit = std::uint64_t{1} << i;
        masks.comma |= c == ',' ? bit : 0;
        masks.lineEnd |= c == '\r' || c == '\n' ? bit : 0;
        masks.letter |= c == 'M' || c == '?' || c == 'N' ? bit : 0;
    }
#endif
    return masks;
}

// Whether a field's text makes a numbered cell: anything but "M", "?", "N"
// and the empty text.
inline bool IsNumberedField(const char* text, std::size_t size) noexcept {
    if (size != 1) {
        return size != 0;
    }
    const char c = text[0];
    return c != 'M' && c != '?' && c != 'N';
}

}  // namespace brenlow3::detail
