#pragma once

/// @brief Byte scans the table readers run over every byte of a layout: finding a line break and
/// finding the field separators of a line. Sixteen bytes at a time where the processor has SSE2
/// (every x86-64 processor), one at a time elsewhere; both give the same answers.

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define PARVIX_SCAN_SSE2 1
#endif

namespace parvix::scan {

#if PARVIX_SCAN_SSE2
/// Bit i set when byte i of the 16 at `p` equals `c`.
inline unsigned matches(const char* p, __m128i c) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, c)));
}
#endif

/// The first CR or LF in [p, end), or end.
inline const char* findLineBreak(const char* p, const char* end) {
#if PARVIX_SCAN_SSE2
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf))));
        if (mask)
            return p + std::countr_zero(mask);
    }
#endif
    while (p < end && *p != '\n' && *p != '\r')
        ++p;
    return p;
}

/// f(offset) for the offset of every `sep` in [0, size) of `data`, in order.
template <class F> void forEachByte(const char* data, std::size_t size, char sep, F&& f) {
    std::size_t i = 0;
#if PARVIX_SCAN_SSE2
    const __m128i wanted = _mm_set1_epi8(sep);
    for (; i + 16 <= size; i += 16) {
        for (unsigned mask = matches(data + i, wanted); mask; mask &= mask - 1)
            f(i + static_cast<std::size_t>(std::countr_zero(mask)));
    }
#endif
    for (; i < size; ++i)
        if (data[i] == sep)
            f(i);
}

/// Writes the offsets of the first `max` bytes equal to `sep` in [0, size) of `data` to `out`, in
/// order; returns how many it wrote (fewer than `max` when the data has fewer).
inline std::size_t firstPositions(const char* data, std::size_t size, char sep, std::uint32_t* out,
                                  std::size_t max) {
    std::size_t count = 0;
    if (max == 0)
        return 0;
    std::size_t i = 0;
#if PARVIX_SCAN_SSE2
    const __m128i wanted = _mm_set1_epi8(sep);
    for (; i + 16 <= size; i += 16) {
        for (unsigned mask = matches(data + i, wanted); mask; mask &= mask - 1) {
            out[count] =
                static_cast<std::uint32_t>(i) + static_cast<std::uint32_t>(std::countr_zero(mask));
            if (++count == max)
                return count;
        }
    }
#endif
    for (; i < size; ++i)
        if (data[i] == sep) {
            out[count] = static_cast<std::uint32_t>(i);
            if (++count == max)
                return count;
        }
    return count;
}

} // namespace parvix::scan
