#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "level.h"

// What the Map Properties dialog shows of a level's header lines, and how its
// OK writes the boxes back. No window code: the dialog only fills its controls
// from a MapPropertiesForm and hands the edited one back.
namespace morvex {

// The four mission counters, in the dialog's order of rewriting.
enum class Counter { target_score, secret_missions, normal_missions, total_missions };
constexpr int counter_count = 4;

// The numbers of the 18 level tags, in the Mission ID list's order ("1", "2", "1001", ...).
const std::array<std::string, level_count>& mission_ids();

struct CounterBox {
    std::optional<int> line; // the counter's line; nothing leaves the box disabled
    std::string value;       // the value, without the space that follows it
};

struct MapPropertiesForm {
    // Index into mission_ids(); nothing when the level's tag is none of them
    // (the list is then empty and disabled).
    std::optional<int> mission_id;

    // The first line with a comma from the header line on; nothing disables the
    // name, map file, cars and cops boxes.
    std::optional<int> map_line;
    std::string description;
    // The map line's third field with its leading space; nothing when the line
    // has fewer than three commas (the box is then disabled).
    std::optional<std::string> map_file;
    std::string cars_to_track;
    // The level settings line's fifth number as a tick; nothing when the line
    // has fewer than five numbers or the number is neither 0 nor 1.
    std::optional<bool> cops;

    std::array<CounterBox, counter_count> counters;

    CounterBox& counter(Counter c) { return counters[static_cast<size_t>(c)]; }
    const CounterBox& counter(Counter c) const { return counters[static_cast<size_t>(c)]; }
};

// Reads the form from the lines of the level whose header is `level.level_line`.
// The scan runs from the header line to the level's first end marker: the map
// line is the first line with a comma, a counter is a line holding its keyword
// with one space on each side, and a later counter line replaces an earlier one.
MapPropertiesForm read_map_properties(const MissionDocument& doc, const LevelState& level);

// OK: writes the boxes of `edited` back into the lines that read_map_properties
// finds now. Only what the dialog shows is replaced (the tag in the header line,
// the map line's first and third fields, the level settings line's first and
// fifth numbers, each found counter's value); every other character of those
// lines stays as it was, and a box left unchanged leaves its field untouched.
// When a Mission ID is chosen, current_level changes too.
void apply_map_properties(MissionDocument& doc, LevelState& level, const MapPropertiesForm& edited);

} // namespace morvex
