#pragma once

// The byte work of a renumbering plan: numbers written and read as words,
// the pieces of a line between them copied sixteen bytes at a time, and the
// marks of a usual statement line that its values are read from.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#define MORVEX_RENUMBER_MARKS 1
#else
#define MORVEX_RENUMBER_MARKS 0
#endif

#include "line_table.h"

namespace morvex::renumbering {

// The numbers a part's lines are found by at once: 0..32767.
constexpr long long small_numbers = 32768;

// A new number (0..32768, past the highest only in a plan that is refused)
// in plain decimal: its digits in the low bytes of a word, the rest 0, and
// their count. Made as one word: digit by digit, the divisions wait on each
// other and cost more than the rest of a line.
inline std::uint64_t number_word(std::uint32_t number, std::size_t& digits) {
    static constexpr char pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                    "8081828384858687888990919293949596979899";
    const auto pair = [](std::uint32_t n) {
        std::uint16_t two;
        std::memcpy(&two, pairs + 2 * n, 2);
        return static_cast<std::uint64_t>(two);
    };
    const std::uint32_t hundreds = number / 100, ten_thousands = hundreds / 100;
    // Counted without branches: the numbers of a line vary in length, and a
    // wrong guess costs more than the sum.
    digits = 1 + static_cast<std::size_t>(number >= 10) + static_cast<std::size_t>(number >= 100) +
             static_cast<std::size_t>(number >= 1000) + static_cast<std::size_t>(number >= 10000);
    // Bytes 0..4: the five digits with leading zeros, the leading ones then shifted out.
    const std::uint64_t word = static_cast<std::uint64_t>('0' + ten_thousands % 10) |
                               pair(hundreds - 100 * ten_thousands) << 8 | pair(number - 100 * hundreds) << 24;
    static_assert(std::endian::native == std::endian::little, "the word's first byte is its lowest");
    return word >> (8 * (5 - digits));
}

// Writes a new number at `out`, and up to 8 bytes in all that the caller
// writes over; returns the end of the digits.
inline char* write_number(char* out, std::uint32_t number) {
    std::size_t digits;
    const std::uint64_t word = number_word(number, digits);
    std::memcpy(out, &word, 8);
    return out + digits;
}

// Copies `n` bytes, from sizeof(Word) to twice that many, as two words that
// may overlap.
template <typename Word>
inline void copy_as_two_words(char* out, const char* from, size_t n) {
    Word head, tail;
    std::memcpy(&head, from, sizeof(Word));
    std::memcpy(&tail, from + n - sizeof(Word), sizeof(Word));
    std::memcpy(out, &head, sizeof(Word));
    std::memcpy(out + n - sizeof(Word), &tail, sizeof(Word));
}

// Copies `n` bytes; the pieces between a line's numbers are short, and a call
// of memcpy for each costs more than the copy.
inline void copy_bytes(char* out, const char* from, size_t n) {
    if (n >= 16) {
        std::memcpy(out, from, n);
    } else if (n >= 8) {
        copy_as_two_words<std::uint64_t>(out, from, n);
    } else if (n >= 4) {
        copy_as_two_words<std::uint32_t>(out, from, n);
    } else if (n > 0) {
        out[0] = from[0];
        out[n / 2] = from[n / 2];
        out[n - 1] = from[n - 1];
    }
}

// A line's pieces between numbers are copied this many bytes at a time where
// the line holds that many from the piece's start.
constexpr size_t piece = 16;
static_assert(readable_past >= piece, "sixteen bytes can be read from any byte of a line");

// A statement line of up to 64 bytes without comments or line feeds (nearly
// every one), with a bit for each byte that is no space and one for each
// digit. Read sixteen bytes at a time: the line table's stores can be read
// that far past any text's end. A line holding a tab, a carriage return, the
// end-of-file byte, any other byte below 32 or one above 127 is left to the
// model's reading; in the others, the words the model cuts the line into
// are the runs of bytes that are no space.
struct MarkedLine {
    static constexpr size_t most = 64;
    std::uint64_t ink = 0, digits = 0;

    bool read(std::string_view line) {
        const size_t n = line.size();
        if (n == 0 || n > most) return false;
        std::uint64_t spaces = 0, digit = 0, odd = 0;
        for (size_t at = 0; at < n; at += 16) {
#if MORVEX_RENUMBER_MARKS
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + at));
            // Bytes from 128 on compare as below 0.
            const __m128i low = _mm_cmplt_epi8(v, _mm_set1_epi8(' '));
            const __m128i digit_hits = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)),
                                                     _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
            const auto bits = [at](__m128i hits) {
                return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits))) << at;
            };
            spaces |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')));
            digit |= bits(digit_hits);
            odd |= bits(low);
#else
            for (size_t k = at; k < at + 16; ++k) {
                const auto c = static_cast<unsigned char>(line.data()[k]);
                spaces |= static_cast<std::uint64_t>(c == ' ') << k;
                digit |= static_cast<std::uint64_t>(c >= '0' && c <= '9') << k;
                odd |= static_cast<std::uint64_t>(c < ' ' || c > 127) << k;
            }
#endif
        }
        const std::uint64_t inside = n == most ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
        if (odd & inside) return false;
        ink = ~spaces & inside;
        digits = digit & inside;
        return true;
    }
};

// The number that `size` digits (1 to 8), the low bytes of `x`, write:
// read as one word, without a branch a digit.
inline std::uint32_t digits_value(std::uint64_t x, size_t size) {
    // The digits moved up to the word's top, the first the most significant
    // (the bytes past them shifted out); then pairs, fours and eights summed.
    std::uint64_t v = x << (8 * (8 - size));
    v = ((v & 0x0F0F0F0F0F0F0F0F) * 2561) >> 8;
    v = ((v & 0x00FF00FF00FF00FF) * 6553601) >> 16;
    v = ((v & 0x0000FFFF0000FFFF) * 42949672960001) >> 32;
    return static_cast<std::uint32_t>(v);
}

// A new number as written, for a plain 8-byte store: its digits in the low
// bytes, their count in the top byte; `same` marks a number that a field
// holding it keeps. 0 for none.
constexpr int shown_count_shift = 56;
constexpr std::uint64_t shown_same = std::uint64_t{1} << 48;

inline std::uint64_t shown_number(std::uint32_t number, bool same) {
    std::size_t count;
    const std::uint64_t word = number_word(number, count);
    return word | static_cast<std::uint64_t>(count) << shown_count_shift | (same ? shown_same : 0);
}

// Writes a shown number at `out` (8 bytes written over) and returns the end of its digits.
inline char* write_shown(char* out, std::uint64_t shown) {
    std::memcpy(out, &shown, 8);
    return out + (shown >> shown_count_shift);
}

// Bytes [at, to) of a line to `out`, sixteen at a time: up to fifteen bytes
// past `to` are read (see readable_past) and written over at `out` (the
// caller writes them next or gives them up).
inline void copy_piece(char* out, const char* line, size_t at, size_t to) {
    // Nearly every piece between two numbers is one word of sixteen.
    std::memcpy(out, line + at, piece);
    for (size_t j = at + piece; j < to;) {
        out += piece;
        std::memcpy(out, line + j, piece);
        j += piece;
    }
}

} // namespace morvex::renumbering
