/*
 * Works out the number and text of a new statement, and folds the separate line changes of one
 * history step into a single stretch. changed_lines replays a record's changes in the order they
 * take effect and feeds them to ChangedLines::add, so that a model can take the whole step in with
 * one update.
 */
#include "script_edits.h"

#include <algorithm>

namespace morvex {

std::optional<int> free_line_number(std::vector<long long> used, long long after) {
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    // Walks n and the sorted list in step, which works only because duplicates are gone; the first
    // n the list does not match is free. With 5, 6 and 8 used and a start at 6, 6 matches and 7
    // meets 8, so 7 is returned.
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

// The stretch is kept as [first, first + added) on the lines as they stand
// after each change so far, with removed - added the lines it lost.
void ChangedLines::add(int at, int gone, int came) {
    int end = first + added;
    const int delta = added - removed;
    if (!any) first = end = at;
    any = true;
    first = std::min(first, at);
    end = std::max(end, at + gone) - gone + came;
    added = end - first;
    removed = added - (delta + came - gone);
}

ChangedLines changed_lines(const ChangeRecord& record, bool undone) {
    ChangedLines lines;
    const auto apply = [&](const LineChange& change) {
        using Kind = LineChange::Kind;
        switch (change.kind) {
        case Kind::replaced: lines.add(change.at, 1, 1); break;
        case Kind::lines_replaced: lines.add(change.at, change.count, change.count); break;
        case Kind::inserted: undone ? lines.add(change.at, 1, 0) : lines.add(change.at, 0, 1); break;
        case Kind::removed: undone ? lines.add(change.at, 0, 1) : lines.add(change.at, 1, 0); break;
        case Kind::opened: undone ? lines.add(change.at, change.count, 0) : lines.add(change.at, 0, change.count); break;
        case Kind::header: lines.header = true; break;
        case Kind::object_added:
        case Kind::object_removed:
        case Kind::tables_replaced: break; // the object tables, no line
        }
    };
    // Each position counts on the lines as they stood at that change, so undoing has to start from
    // the last one.
    const auto& changes = record.changes();
    if (undone)
        for (auto at = changes.rbegin(); at != changes.rend(); ++at) apply(*at);
    else
        for (const LineChange& change : changes) apply(change);
    return lines;
}

} // namespace morvex
