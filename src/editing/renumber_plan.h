#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "renumber.h"

// The renumbering worked out on a level's lines as the reference model reads
// them: which lines hold which number where, and which fields name which lines.
namespace morvex::renumbering {

enum class Space { objects, statements };

struct ByteSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};

struct NumberedLine {
    int line = 0;
    Space space = Space::statements;
    long long number = 0;
    bool plain = true; // the number is written as digits alone
    ByteSpan span;     // of the number in the line
};

enum class FieldRole { object, statement, unknown };

struct FieldUse {
    int line = 0;
    std::string keyword;
    int field = 0;
    FieldRole role = FieldRole::unknown;
    long long number = 0;
    ByteSpan span;
    std::vector<int> targets; // lines of the named part holding the number
};

// Numbers that a line names by counting on from the one a field holds (MPHONE's
// phones and the jump per answered phone, MODEL_HUNT's cars): those lines must
// keep consecutive numbers.
struct CountedRun {
    int line = 0;
    std::string keyword;
    Space space = Space::statements;
    long long first = 0;
    long long count = 0;
};

struct LevelLines {
    int first_line = 0; // the level's header
    int last_line = 0;  // the end marker of its program part, or its last line
    std::vector<NumberedLine> numbered; // in file order
    std::vector<FieldUse> uses;         // in file order
    std::vector<CountedRun> runs;
};

// The plan for `lines`, whose text is read from `doc`.
RenumberPlan make_plan(const MissionDocument& doc, const LevelLines& lines, const RenumberRequest& request);

} // namespace morvex::renumbering
