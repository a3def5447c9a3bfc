#pragma once

#include <optional>
#include <string>
#include <vector>

// The script window's new lines: a statement that does nothing, under a
// number no line of the level holds yet. No Qt.
namespace morvex {

// The game numbers a level's lines 0..32767.
constexpr long long highest_line_number = 32767;

// The first number after `after` that `used` does not hold, up to
// highest_line_number; past it, the lowest free number from 1 on (0 is the
// statement the game runs every time, never a new one). Nothing when every
// number is taken. `used` need not be sorted.
std::optional<int> free_line_number(std::vector<long long> used, long long after);

// "N DONOWT 0 0 0 0 0": a statement the user then writes over.
std::string new_statement_text(int number);

// "There is no free line number left in level [1]: the game numbers its lines
// 0 to 32767."
std::string no_free_number_message(const std::string& tag);

} // namespace morvex

#include "change_record.h"

namespace morvex {

// The lines one step of the history touched, as one stretch: lines
// [first, first + removed) as they were are lines [first, first + added)
// after it, and every line outside it is a line the step did not touch (moved
// by added - removed when it lies below). `header` is set when the step moved
// the level's header, which no stretch of lines describes.
struct ChangedLines {
    bool any = false;
    bool header = false;
    int first = 0;
    int removed = 0;
    int added = 0;

    // One change more, made after the ones added so far and counted on the
    // lines as they stood then: lines at..at+gone-1 gave way to at..at+came-1.
    void add(int at, int gone, int came);
};
// The stretch of a record's changes; `undone` reads them as Undo applies them.
ChangedLines changed_lines(const ChangeRecord& record, bool undone);

} // namespace morvex
