#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "line_table.h"

namespace morvex {

// The most lines a mission file may have.
constexpr int line_limit = 60000;
// Entries 0..61000: entry 0 is never used, 60001..61000 are spare room so that
// a scan looking one line past the last line it examines stays in the table.
constexpr int table_size = 61001;
constexpr int level_count = 18;
// The most bytes a mission file may have. 60000 lines of the longest lines the
// game's files hold come to a few megabytes; a file beyond this is something
// else (a disk image, a log, a sparse file) and is refused before it is read.
constexpr long long mission_size_cap = 64LL * 1024 * 1024;

// The header tags of the 18 levels the game knows, in the chooser's order.
extern const std::array<std::string_view, level_count> level_tags;

// Index 0..17 of a tag in level_tags, or nothing.
std::optional<int> level_tag_index(std::string_view tag);

// Which file a name held and how it was then (device, inode, size, time of
// the last change): compared before a save, it tells whether another program
// changed the file since it was read or saved.
struct DiskIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;
    friend bool operator==(const DiskIdentity&, const DiskIdentity&) = default;
};

class ChangeRecord;
struct DocumentAccess;

// A field everyone reads and only the document's edit functions change, so
// that every change of the file passes through them and lands in the open
// change record. The compiler refuses an assignment from anywhere else.
template <typename T>
class ReadOnly {
public:
    ReadOnly() = default;
    operator const T&() const { return value_; }
    // A text field reads as a string_view too, as a plain std::string does.
    operator std::string_view() const
        requires std::is_same_v<T, std::string>
    {
        return value_;
    }
    const T& get() const { return value_; }
    friend bool operator==(const ReadOnly& a, const T& b) { return a.value_ == b; }
    friend bool operator==(const ReadOnly& a, const ReadOnly& b) { return a.value_ == b.value_; }

private:
    friend struct DocumentAccess;
    T value_{};
};

// Where the edit functions write down what they change. Copying a document
// copies its lines, never the record that another copy is filling.
class RecordSlot {
public:
    RecordSlot() = default;
    RecordSlot(const RecordSlot&) {}
    RecordSlot& operator=(const RecordSlot&) { return *this; }

private:
    friend struct DocumentAccess;
    ChangeRecord* open = nullptr;
};

struct LevelNumberIndex;

// The numbers of the level last asked about (level_numbers in level.h), line by
// line. Any change of the lines drops them, except the edits that update them;
// a copy of the document copies them with its lines.
class NumberSlot {
public:
    NumberSlot();
    NumberSlot(const NumberSlot& other);
    NumberSlot& operator=(const NumberSlot& other);
    NumberSlot(NumberSlot&& other) noexcept;
    NumberSlot& operator=(NumberSlot&& other) noexcept;
    ~NumberSlot();

private:
    friend struct DocumentAccess;
    std::unique_ptr<LevelNumberIndex> index;
};

// The open mission file. Lines are bytes without their line end; nothing in the
// editor decodes them, so a line no edit replaced is written back as it was read.
// The lines change only through the edit functions of level.h.
struct MissionDocument {
    MissionDocument();

    ReadOnly<LineTable> mission_lines;
    ReadOnly<int> line_count;
    std::string mission_path;
    // The file at mission_path as it was when it was last read or saved.
    std::optional<DiskIdentity> known_identity;
    // The file's last line ended with the file, without CR LF: a save writes
    // it back the same way, so that a file comes back byte for byte.
    bool ends_without_line_end = false;
    RecordSlot recording;
    mutable NumberSlot numbers;

    // Good until the next change of the document.
    std::string_view line(int i) const { return mission_lines.get()[i]; }
    // The last line a walk up the table needs to look at (at most line_limit):
    // every entry above it is empty, and an empty line is never a tag, a
    // marker, an object, a counter or a map line.
    int last_used_line() const { return std::min(mission_lines.get().high_water(), line_limit); }
};

// -- Changes of the whole table, which no change record takes back: the
// editor starts a new history after them.

// The table is emptied and entries 1..n become `lines`.
void start_document(MissionDocument& doc, const std::vector<std::string>& lines);
// Close: line_count becomes 0 and the table is emptied.
void close_document(MissionDocument& doc);

// Each failure kind has a fixed number, the N of "Error N has occured", kept
// the same from release to release so that a number in a user's note always
// names the same failure.
enum class FailureKind {
    too_large,
    no_such_file,   // 53 File not found
    cannot_open,    // 75 Path/File access error
    empty_file,     // 62 Input past end of file
    read_error,     // 57 Device I/O error
    already_open,   // 70 Permission denied: busy, locked or not writable
    path_not_found, // 76 Path not found
    disk_full,      // 61 Disk full
    write_error,    // 57 Device I/O error
    over_size_cap,    // 7 Out of memory: more bytes than mission_size_cap
    not_regular_file, // 75 Path/File access error: a folder, FIFO, device or socket
    save_over_size_cap, // 7 Out of memory: the document's bytes would pass mission_size_cap
};

struct FileFailure {
    FailureKind kind;
    int number;          // the number shown in "Error N has occured"
    std::string detail;  // the system's own reason, for the command-line tool
};

int failure_number(FailureKind kind);

using LevelPresence = std::array<bool, level_count>;

// The identity of the regular file `path` names (through symbolic links), or
// nothing when it names none.
std::optional<DiskIdentity> disk_identity(const std::string& path);

struct ReadOutcome {
    LevelPresence levels{};
    std::optional<FileFailure> failure;
    DiskIdentity identity; // of the file read, taken on its open descriptor
    bool ok() const { return !failure; }
};

// Reads the file into entries 1..n and sets line_count to n. A line ends at
// CR LF or at a lone CR; a lone LF stays in the line's text. Entries above n are
// emptied, so nothing of an earlier file stays. On failure line_count is 0.
// Only a regular file is read (anything else fails at once, without waiting on
// a FIFO or a device); the file is read a chunk at a time and reading stops at
// the line past line_limit or the byte past mission_size_cap, so memory stays
// near the size of the lines kept.
//
// `large_pages`: a big file's bytes go into memory that the system may give
// in pages of 2 MB (where it does), which it hands over with one fault each
// instead of one for every 4 kB: for a program that reads a file and is
// done (the command-line tool), where those faults are much of its time. The
// last large page may reach past the file's end by at most a sixteenth of
// the file, so the editor, which keeps a file for long, reads into plain memory.
enum class ReadMemory { plain, large_pages };
ReadOutcome read_mission_file(MissionDocument& doc, const std::string& path, ReadMemory memory = ReadMemory::plain);

// The same, from bytes already in memory.
ReadOutcome read_mission_bytes(MissionDocument& doc, std::string_view bytes);

// The not_regular_file failure when the path (after symbolic links) names
// something that exists and is not a regular file; nothing for a regular file
// or a name that does not exist. Never opens the path.
std::optional<FileFailure> special_file_failure(const std::string& path);

// Entries 1..line_count, each followed by CR LF (the last one without, when
// the file read had none there): the bytes a save writes.
std::string serialize_mission(const MissionDocument& doc);

// Writes entries 1..line_count, each followed by CR LF. The old file is replaced
// only once every byte of the new one is on disk, and the folder is synced
// after, so a failed or killed save never leaves the user with half a file. A
// symbolic link is written through, also when the file it names does not
// exist yet. An existing target that is not a regular file is refused
// untouched; so is a document whose bytes would pass mission_size_cap. The copy
// takes the file's owner, then its mode, then its extended attributes (an
// access list among them). A file with other names (hard links), one in a
// folder where no new file can be made, or one whose owner or attributes a new
// file cannot take on is overwritten in place: its old contents go into a
// backup first (save_backup.h), its new size is reserved on disk, and the
// backup goes once the new contents are on disk.
std::optional<FileFailure> write_mission_file(const MissionDocument& doc, const std::string& path);

// "Error N has occured", the text the editor shows for any other failure.
std::string error_message(const FileFailure& failure);
// The heading of the help page's and the README's section on how to report a
// problem, which the second message names: the project has no web site to send
// the user to.
inline constexpr std::string_view reporting_section = "Reporting a problem";
// The two messages of a file that is too large; `program` is "Morvex" or "Morvex2".
std::array<std::string, 2> too_large_messages(const std::string& path, const std::string& program);
// The message of a file beyond mission_size_cap.
std::string over_size_cap_message(const std::string& path);
// The message of a save refused because the document's bytes would pass
// mission_size_cap (the file keeps what it held).
std::string save_over_size_cap_message(const std::string& path);

} // namespace morvex
