#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mission_document.h"

// The mission checker: what in a level keeps the game (or the editor) from
// reading it as written. It reads a level the way the game and the level
// loader do (comments left out) and reports only what its rules name; what a
// value means comes from the keyword tables, and a value whose role nobody
// knows is never reported.
namespace morvex {

enum class Severity { error, warning };

// Every code a finding can carry. The names (code_name) are stable: scripts and
// the help page refer to them.
enum class CheckCode {
    no_objects_end,
    no_program_end,
    no_map_line,
    bad_settings_line,
    duplicate_number,
    bad_coordinates,
    missing_statement,
    missing_object,
    off_map,
    tag_repeated,
    unknown_map,
    odd_number,
    lone_lf,
    forward_reference,
    unknown_keyword,
    value_count,
    unclosed_comment,
    tag_twice,
};
constexpr int check_code_count = 18;

std::string_view code_name(CheckCode code);   // "duplicate-number" ...
// A code's severity. duplicate-number is an error where some line refers to
// the number (the reference is ambiguous) and a warning where none does; this
// gives the error.
Severity code_severity(CheckCode code);
std::string_view severity_name(Severity severity); // "error" or "warning"

struct Finding {
    Severity severity;
    std::string level;   // the level's tag, "[1]"
    int line;            // 1-based index into mission_lines
    CheckCode code;
    std::string message; // names the values involved; may quote bytes of the line
};

// Every level present in the file, its findings sorted by line.
std::vector<Finding> check_mission(const MissionDocument& doc);
// One level; nothing when no line holds the tag.
std::vector<Finding> check_level(const MissionDocument& doc, std::string_view tag);

struct FindingCounts {
    int errors = 0;
    int warnings = 0;
};
FindingCounts count_findings(const std::vector<Finding>& findings);
// "N errors, M warnings"
std::string counts_text(FindingCounts counts);

} // namespace morvex
