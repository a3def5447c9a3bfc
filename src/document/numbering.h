#pragma once

#include <cmath>
#include <optional>

// How the editor numbers the lines it adds to a level.
namespace morvex {

// Every whole number up to this one is held exactly by a double; above it some
// are not, so highest + 1 could give highest again.
constexpr double largest_exact_number = 9007199254740992.0; // 2^53

// The number a new line takes: the level's highest number plus one, exactly
// (9.5 gives 10.5). When the caller goes on to number `span` lines in a row from
// `highest` (highest + 1 .. highest + span), every one of them must be exact.
// Nothing when they cannot be: a highest number that is not finite ("1E400"
// reads as infinity) or reaches 2^53.
inline std::optional<double> number_after(double highest, int span = 1) {
    if (!std::isfinite(highest) || span < 1) return std::nullopt;
    const double last = highest + span;
    if (last > largest_exact_number || last - highest != span) return std::nullopt;
    return highest + 1;
}

} // namespace morvex
