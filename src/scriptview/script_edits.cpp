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

namespace morvex {

namespace {

// The stretch [lo, hi) of lines, counted as they stand after each change so
// far, outside which every line is one the step did not touch.
struct Stretch {
    int lo = 0, hi = 0, delta = 0;
    bool any = false;
    void touch(int at) {
        if (!any) lo = hi = at;
        any = true;
        lo = std::min(lo, at);
        hi = std::max(hi, at);
    }
    void replaced(int at) {
        touch(at);
        hi = std::max(hi, at + 1);
    }
    void inserted(int at, int count) {
        touch(at);
        hi += count;
        delta += count;
    }
    void removed(int at, int count) {
        touch(at);
        hi = std::max(hi, at + count) - count;
        delta -= count;
    }
};

} // namespace

ChangedLines changed_lines(const ChangeRecord& record, bool undone) {
    Stretch stretch;
    bool header = false;
    const auto& changes = record.changes();
    const auto apply = [&](const LineChange& change) {
        using Kind = LineChange::Kind;
        switch (change.kind) {
        case Kind::replaced: stretch.replaced(change.at); break;
        case Kind::inserted:
            if (undone) stretch.removed(change.at, 1);
            else stretch.inserted(change.at, 1);
            break;
        case Kind::removed:
            if (undone) stretch.inserted(change.at, 1);
            else stretch.removed(change.at, 1);
            break;
        case Kind::opened:
            if (undone) stretch.removed(change.at, change.count);
            else stretch.inserted(change.at, change.count);
            break;
        case Kind::header: header = true; break;
        }
    };
    if (undone)
        for (auto at = changes.rbegin(); at != changes.rend(); ++at) apply(*at);
    else
        for (const LineChange& change : changes) apply(change);
    ChangedLines lines;
    lines.header = header;
    lines.any = stretch.any;
    if (!stretch.any) return lines;
    lines.first = stretch.lo;
    lines.added = stretch.hi - stretch.lo;
    lines.removed = lines.added - stretch.delta;
    return lines;
}

} // namespace morvex
