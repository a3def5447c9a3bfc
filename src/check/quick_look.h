#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The looks the checker takes at nearly every object line and statement
// before its rules: whether the line's number is a few plain digits, and
// whether its co-ordinates are "(x,y,z)" of one to three plain digits with x
// and y on the map. A line that passes both has nothing the number and
// co-ordinate rules report; any other line goes through those rules. Each
// look has a plain form a byte at a time, and a quick one reading eight or
// sixteen bytes at once where the line holds that many from the place looked
// at (no byte past the text is read); tests/check/quick_look_test.cpp holds
// the two to the same answers.
namespace morvex::check_detail {

// Whether `text` is one to nine plain digits.
inline bool few_digits_by_bytes(std::string_view text) {
    if (text.empty() || text.size() > 9) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The same for bytes [begin, end) of `line`.
[[gnu::always_inline]] inline bool few_digits(std::string_view line, std::size_t begin, std::size_t end) {
    const std::size_t n = end - begin;
    if (n == 0 || n > 8 || line.size() - begin < 8) return few_digits_by_bytes(line.substr(begin, n));
    std::uint64_t word;
    std::memcpy(&word, line.data() + begin, 8);
    // Each byte minus '0' is at most 9 when neither it nor it plus 0x76 has
    // its top bit set; a byte that fails sets its top bit itself, so a carry
    // it passes on can only add to a failure already seen.
    const std::uint64_t lows = word ^ 0x3030303030303030u;
    const std::uint64_t tops = (lows | (lows + 0x7676767676767676u)) & 0x8080808080808080u;
    const std::uint64_t kept = n == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
    // The bytes of the word in the line's order, the first the lowest.
    if constexpr (std::endian::native == std::endian::little) return (tops & kept) == 0;
    else return few_digits_by_bytes(line.substr(begin, n));
}

// Whether `text` starts "(x,y,z)" with x, y and z one to three plain digits
// and x and y from 0 to 255 (x up to the first ",", y up to the next, z up to
// the first ")").
inline bool coordinates_on_map_by_bytes(std::string_view text) {
    if (text.size() < 7 || text.front() != '(') return false;
    const char* at = text.data() + 1;
    const char* const end = text.data() + text.size();
    int values[3];
    for (int axis = 0; axis < 3; ++axis) {
        const char* const limit = end - at > 3 ? at + 3 : end;
        const char* digit = at;
        int value = 0;
        for (; digit < limit; ++digit) {
            const unsigned d = static_cast<unsigned char>(*digit) - unsigned{'0'};
            if (d > 9) break;
            value = value * 10 + static_cast<int>(d);
        }
        if (digit == at || digit == end || *digit != (axis < 2 ? ',' : ')')) return false;
        values[axis] = value;
        at = digit + 1;
    }
    return values[0] <= 255 && values[1] <= 255;
}

// The same, from marks of the first sixteen bytes when the text holds them
// ("(255,255,999)" takes thirteen).
[[gnu::always_inline]] inline bool coordinates_on_map(std::string_view text) {
#if defined(__SSE2__)
    if (text.size() < 16 || text.front() != '(') return coordinates_on_map_by_bytes(text);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data()));
    const auto marks = [](__m128i hits) { return static_cast<unsigned>(_mm_movemask_epi8(hits)); };
    // Bytes from 0x80 up compare below '0' as signed bytes: no digits.
    const unsigned digits =
        marks(_mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1))));
    const unsigned commas = marks(_mm_cmpeq_epi8(v, _mm_set1_epi8(',')));
    const unsigned closes = marks(_mm_cmpeq_epi8(v, _mm_set1_epi8(')')));
    // The first two commas and the first ")"; every byte between the "(" and
    // the ")" but those commas a digit, one to three between each two.
    const unsigned first = static_cast<unsigned>(std::countr_zero(commas | 0x10000u));
    const unsigned second = static_cast<unsigned>(std::countr_zero((commas & (commas - 1)) | 0x10000u));
    const unsigned close = static_cast<unsigned>(std::countr_zero(closes | 0x10000u));
    if (close > 15 || second > close || first - 2 > 2 || second - first - 2 > 2 || close - second - 2 > 2) return false;
    const unsigned inside = ((1u << close) - 2) & ~(1u << first) & ~(1u << second);
    if ((digits & inside) != inside) return false;
    // x and y: three digits are at most 255.
    const char* x = text.data() + 1;
    const char* y = text.data() + first + 1;
    return (first < 4 || (x[0] - '0') * 100 + (x[1] - '0') * 10 + (x[2] - '0') <= 255) &&
           (second - first < 4 || (y[0] - '0') * 100 + (y[1] - '0') * 10 + (y[2] - '0') <= 255);
#else
    return coordinates_on_map_by_bytes(text);
#endif
}

} // namespace morvex::check_detail
