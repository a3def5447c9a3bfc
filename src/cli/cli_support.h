#pragma once

#include <optional>
#include <string>
#include <vector>

#include "level.h"
#include "mission_document.h"

namespace morvex::cli {

using Args = std::vector<std::string>;

constexpr int exit_ok = 0;
constexpr int exit_failure = 1;
constexpr int exit_usage = 2;

// Prints "usage: morvex2-cli <usage>" to standard error and returns exit_usage.
int usage_error(const std::string& usage);
// Prints the message and a line end to standard error and returns exit_failure.
int fail(const std::string& message);

// Reads FILE as the editor's Open does. On failure prints the editor's message(s)
// and returns nothing.
std::optional<LevelPresence> read_or_report(MissionDocument& doc, const std::string& path);

// Reads FILE and scans level TAG as the editor loads it. On failure prints the
// editor's message (or "Level TAG not found") and returns nothing.
std::optional<LevelScan> scan_or_report(MissionDocument& doc, const std::string& path, const std::string& tag);
// The loaded level's state, as the editor holds it after the load.
LevelState level_state(LevelScan scan, const std::string& tag);

// A tag argument: one of the 18 level tags, or nothing.
std::optional<std::string> level_tag_argument(const std::string& text);

// Takes "-o OUT" out of the arguments; returns false on a dangling -o.
bool take_output_option(Args& args, std::optional<std::string>& out);

// Writes the document as Save does, to OUT or to standard output.
int emit_document(const MissionDocument& doc, const std::optional<std::string>& out);

// Writes one line of raw bytes followed by "\n" to standard output.
void print_line(const std::string& bytes);

// The commands. Each gets the arguments after its name.
int cmd_levels(Args args);
int cmd_objects(Args args);
int cmd_program(Args args);
int cmd_resave(Args args);
int cmd_insert(Args args);
int cmd_delete(Args args);
int cmd_move(Args args);
int cmd_kill_frenzy(Args args);
int cmd_render_map(Args args);
int cmd_check(Args args);

} // namespace morvex::cli
