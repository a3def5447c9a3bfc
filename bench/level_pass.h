#pragma once

// The floor of any work over a level's lines: one pass that looks at every
// byte of each line once.
#include <algorithm>
#include <string_view>

#include "baseline.h"
#include "mission_document.h"

namespace morvex::bench {

inline double one_pass_seconds(const MissionDocument& doc) {
    return fastest_seconds([&] {
        size_t blanks = 0;
        for (int i = 1; i <= doc.line_count; ++i) {
            const std::string_view line = doc.line(i);
            blanks += static_cast<size_t>(std::count(line.begin(), line.end(), ' '));
        }
        benchmark::DoNotOptimize(blanks);
    });
}

} // namespace morvex::bench
