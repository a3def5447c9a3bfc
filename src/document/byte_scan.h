#pragma once

#include <bit>
#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Searches over a file's bytes that the reading makes for every line, done
// sixteen bytes at a time where the processor allows: finding a line's end
// and whether the line holds a "{" or a "[" (what the comment rule and the
// level tags start with) is one pass instead of three searches.
namespace morvex::byte_scan {

// Where the line starting at `p` ends: the index of the first '\r' in
// [0, n), or n when there is none; `marked` is set (never cleared) when a
// "{" or a "[" lies before that end.
inline std::size_t line_end(const char* p, std::size_t n, bool& marked) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), brace = _mm_set1_epi8('{'), bracket = _mm_set1_epi8('[');
    // Bits of the 16 bytes from `at` on, those below `skip` left out.
    const auto block = [&](std::size_t at, unsigned skip, std::size_t& end) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        const unsigned ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr))) >> skip << skip;
        unsigned marks = static_cast<unsigned>(
                             _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, brace), _mm_cmpeq_epi8(v, bracket)))) >>
                         skip << skip;
        if (ends) {
            const unsigned first = static_cast<unsigned>(std::countr_zero(ends));
            marks &= (1u << first) - 1;
            end = at + first;
        }
        if (marks) marked = true;
        return ends != 0;
    };
    std::size_t end = n;
    for (; i + 16 <= n; i += 16)
        if (block(i, 0, end)) return end;
    // The last bytes: the sixteen that end at n, those scanned already left out.
    if (i < n && n >= 16) {
        block(n - 16, static_cast<unsigned>(i - (n - 16)), end);
        return end;
    }
#endif
    for (; i < n; ++i) {
        if (p[i] == '\r') return i;
        if (p[i] == '{' || p[i] == '[') marked = true;
    }
    return n;
}

// Whether the text holds byte `a` or byte `b`.
inline bool holds_either(std::string_view text, char a, char b) {
    const char* p = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
#if defined(__SSE2__)
    if (n >= 16) {
        const __m128i first = _mm_set1_epi8(a), second = _mm_set1_epi8(b);
        const auto hits = [&](std::size_t at) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
            return _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, first), _mm_cmpeq_epi8(v, second))) != 0;
        };
        for (; i + 16 <= n; i += 16)
            if (hits(i)) return true;
        // The last sixteen bytes, over some looked at already.
        return i < n && hits(n - 16);
    }
#endif
    for (; i < n; ++i)
        if (p[i] == a || p[i] == b) return true;
    return false;
}

} // namespace morvex::byte_scan
