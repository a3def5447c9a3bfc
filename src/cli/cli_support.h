#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level.h"
#include "mission_document.h"

namespace morvex::cli {

using Args = std::vector<std::string>;

constexpr int exit_ok = 0;
constexpr int exit_failure = 1;
constexpr int exit_usage = 2;

// Prints the text and a line end to standard error. The tool writes through
// stdio, not iostreams: the streams' set-up alone took a quarter of its
// page faults at start (bench/bench_cli_startup).
void print_error(std::string_view text);
// Prints "usage: morvex2-cli <usage>" to standard error and returns exit_usage.
int usage_error(const std::string& usage);
// Prints the message and a line end to standard error and returns exit_failure.
int fail(const std::string& message);

// Reads FILE as the editor's Open does. On failure prints the editor's message(s)
// (or, for anything but a regular file, what it is) and returns nothing.
std::optional<LevelPresence> read_or_report(MissionDocument& doc, const std::string& path);

// Reads FILE and finds level TAG as the editor loads it, reading no more of
// the level than the command needs. On failure prints the editor's message
// (or "Level TAG not found") and returns nothing.
// For the commands whose output is the document alone (insert, kill-frenzy)
// or the program part (program): the level's header line without its object
// tables, which an edit would keep up to date and the tool drop unread.
std::optional<LevelState> header_or_report(MissionDocument& doc, const std::string& path, const std::string& tag);
// The same for an insert or a Kill Frenzy, with the level's numbers when the
// walk that finds the header finds them too (walk_uncommented_level: no line
// of the level holds a comment), so that the edit walks the level no more.
struct HeaderAndNumbers {
    LevelState level;
    std::optional<LevelNumbers> uncommented_numbers;
};
std::optional<HeaderAndNumbers> header_and_numbers_or_report(MissionDocument& doc, const std::string& path,
                                                             const std::string& tag);
// The same for an edit of one object (delete, move): the header as far as the
// walk went, and the tables holding only `kind`'s objects up to `index` (every
// one of the kind when the level has fewer), all such an edit reads.
std::optional<LevelState> objects_up_to_or_report(MissionDocument& doc, const std::string& path,
                                                  const std::string& tag, ObjectKind kind, long long index);

// A tag argument: one of the 18 level tags, or nothing.
std::optional<std::string> level_tag_argument(const std::string& text);

// Takes "-o OUT" out of the arguments; returns false on a dangling -o.
bool take_output_option(Args& args, std::optional<std::string>& out);

// Writes the document as Save does, to OUT or to standard output. An OUT that
// names a folder, FIFO, device or socket is refused and left as it is.
int emit_document(const MissionDocument& doc, const std::optional<std::string>& out);

// When the path names something other than a regular file (a folder, FIFO,
// device or socket, also through symbolic links), prints why nothing is read
// from it or written to it and returns true. Looks without opening the path.
bool refuse_special_file(const std::string& path, bool writing);
// The same for render-map's OUT, which is written into as it stands, never
// replaced: a character device (/dev/stdout on a terminal, /dev/full) takes the
// picture, as does standard output through a pipe (/dev/stdout names no FIFO
// of the file system); a FIFO (whose write could wait for ever for a reader),
// a folder, a socket or a block device is refused.
bool refuse_picture_target(const std::string& path);

// Standard output goes through one buffer of the tool's own and is written in
// large pieces (most commands' whole output in one write): a write into
// stdio for each line cost more than the rest of listing a big level.
// The document's bytes as a save writes them, to standard output.
void print_document(const MissionDocument& doc);
// Raw bytes to standard output.
void print_bytes(std::string_view bytes);
// One line of raw bytes followed by "\n".
void print_line(std::string_view bytes);
// Room for `most` more bytes (a few hundred at the most) at the end of the
// output; output_used(n) then keeps the first n written there.
char* output_room(std::size_t most);
void output_used(std::size_t n);
// Writes what was gathered and flushes standard output; false when a write failed.
bool flush_output();
// Why the first failed write of standard output failed, as the system says it.
std::string output_error();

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
int cmd_renumber(Args args);
int cmd_uses(Args args);
int cmd_refs(Args args);

} // namespace morvex::cli
