#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// What each keyword of a level's two parts takes: for every value after the
// keyword, whether it names another line (and which part's), and how many
// values the game reads where that is known. One table per part.
namespace morvex {

// What a value after a keyword stands for.
enum class FieldRule : std::uint8_t {
    value,              // a plain number
    message,            // a text message number
    unknown,            // nobody knows: never a reference, never a finding
    object,             // an object line's number
    object_or_zero,     // an object line's number; 0 names none
    object_or_minus1,   // an object line's number; -1 names none
    object_if_positive, // an object line's number when above 0
    object_or_random,   // an object line's number; -2 picks at random
    statement,          // a statement line's number
    jump,               // a statement to go on at; 0 is the next line, -1 stops
    computed_jump,      // a jump to this number plus an index the game works out
};

constexpr int most_fields = 5;

struct KeywordRule {
    std::string_view keyword;
    std::array<FieldRule, most_fields> fields;
    // The numbers of values the game reads, where known: [fewest, most].
    // Both 0 when not known.
    std::uint8_t fewest = 0, most = 0;
    bool count_known() const { return most > 0; }
};

enum class TablePart : std::uint8_t { objects, program };

// The rule of a keyword in the given part's table; nothing when the table
// does not hold it.
const KeywordRule* keyword_rule(TablePart part, std::string_view keyword);

// Every rule of one part's table, in the table's order.
struct RuleList {
    const KeywordRule* first;
    std::size_t count;
    const KeywordRule* begin() const { return first; }
    const KeywordRule* end() const { return first + count; }
};
RuleList keyword_rules(TablePart part);

} // namespace morvex
