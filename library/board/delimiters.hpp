// Finding the bytes that structure a board file, "," and the line-end bytes
// CR and LF, quickly: everything else in a file is cell text that readers
// pass over. On x86-64 sixteen bytes are compared at a time.
#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brenlow3::detail {

inline bool IsDelimiter(char c) noexcept { return c == ',' || c == '\r' || c == '\n'; }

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
