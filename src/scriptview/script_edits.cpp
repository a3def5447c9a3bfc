#include "script_edits.h"

#include <algorithm>

namespace morvex {

std::optional<int> free_line_number(std::vector<long long> used, long long after) {
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    const auto free_from = [&](long long first) -> std::optional<int> {
        auto at = std::lower_bound(used.begin(), used.end(), first);
        for (long long n = first; n <= highest_line_number; ++n, ++at) {
            if (at == used.end() || *at != n) return static_cast<int>(n);
        }
        return std::nullopt;
    };
    if (after >= 0 && after < highest_line_number)
        if (const auto n = free_from(after + 1)) return n;
    return free_from(1);
}

std::string new_statement_text(int number) { return std::to_string(number) + " DONOWT 0 0 0 0 0"; }

std::string no_free_number_message(const std::string& tag) {
    return "There is no free line number left in level " + tag + ": the game numbers its lines 0 to " +
           std::to_string(highest_line_number) + ".";
}

} // namespace morvex
