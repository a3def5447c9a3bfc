#pragma once

#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "mission_document.h"
#include "object_kind.h"
#include "object_tables.h"

namespace morvex {

// The one selected map object, or none (index 0).
struct Selection {
    ObjectKind kind = ObjectKind::parked_car;
    int index = 0;
    bool has() const { return index >= 1; }
    void clear() { kind = ObjectKind::parked_car; index = 0; }
};

// What the level loader records about the level being edited.
// The header fields change only through set_level_header.
struct LevelState {
    ReadOnly<std::string> current_level;
    ReadOnly<int> level_line;
    ObjectTables object_tables;
    Selection selection;
};

struct ScannedObject {
    ObjectKind kind;
    int index;  // 1-based within the kind
    int line;   // index in mission_lines
    double x;
    double y;
};

struct LevelScan {
    std::optional<int> level_line;   // nothing when no line holds the tag
    ObjectTables object_tables;
    std::vector<ScannedObject> objects; // in file order
};

// Scans the level's object part: from the first line holding the tag (a later
// line holding it again moves the header there) to the line before the level's
// first end marker. Co-ordinates that cannot be cut read as 0 on that axis.
// The document keeps the level's numbers (level_numbers) from the scan.
LevelScan scan_level(const MissionDocument& doc, std::string_view tag);

// Block co-ordinates of an object line as the level loader reads them.
std::pair<double, double> object_block(std::string_view line);

// Line indices the Program Code window lists: the lines between the first end
// marker from `level_line` on and the next end marker (or the table's end).
std::vector<int> program_listing(const MissionDocument& doc, int level_line);
// The same listing with its run of empty lines at the table's end given by
// count: `lines`, then the `empty_after` lines that follow the last of them.
struct ProgramListing {
    std::vector<int> lines;
    int empty_after = 0;
};
ProgramListing list_program(const MissionDocument& doc, int level_line);

// -- The few ways the document changes. Each keeps `tables` naming the right lines.

// Lines p..line_limit-1 move down one place (the line at line_limit drops out),
// line p becomes `text`, line_count grows by one.
void insert_line_at(MissionDocument& doc, ObjectTables& tables, int p, std::string text);
// One line of a series of inserts, `at` as insert_line_at would be given it.
struct LineInsert {
    int at;
    std::string text;
};
// The same as insert_line_at for each line in turn, but every line moves once,
// in one pass, and the change record notes the inserts as the calls would. Each
// insert lies below the one before it and within the document as it stands
// then (at most one past its last line), and all of them fit below line_limit.
// False, with nothing changed, otherwise.
[[nodiscard]] bool insert_line_series(MissionDocument& doc, ObjectTables& tables, std::vector<LineInsert> inserts);
// Lines after p up to line_count move up one place; line_count shrinks by one.
// Lines above line_count stay where they are. An entry of `tables` naming line p
// goes (later entries of its kind move up one index). False, with nothing
// changed, when p is not a line of the document.
[[nodiscard]] bool remove_line_at(MissionDocument& doc, ObjectTables& tables, int p);
// Lines p..line_count move to p+k.., lines p..p+k-1 become empty, line_count grows
// by k. One pass; `progress(done, total)` is called as lines move. False, with
// nothing changed, when the lines would not fit below line_limit.
[[nodiscard]] bool open_lines_at(MissionDocument& doc, ObjectTables& tables, int p, int k,
                   const std::function<void(int done, int total)>& progress = {});

// How open_lines_at reports a move: `total` positions, one more done with each
// line moved, reported each time more than a twentieth of the total is done
// since the last report; `finish()` reports the whole total.
class MoveProgress {
public:
    MoveProgress(int total, const std::function<void(int done, int total)>& progress);
    // How many lines may move before the next report is due, so that a mover
    // can move them in one go.
    int quiet_moves() const { return progress_ ? reported_ + step_ + 1 - done_ : std::numeric_limits<int>::max(); }
    // `n` more lines moved; reports at every point that moving them one at a
    // time would.
    void moved(int n = 1);
    void finish() const;

private:
    const std::function<void(int, int)>& progress_;
    int total_, step_, done_ = 0, reported_ = 0;
};

// One opening of a series, `at` and `count` as open_lines_at would be given them.
struct LineOpening {
    int at;
    int count;
};
// The same as open_lines_at for each opening in turn, but every line moves once,
// in one pass, and the change record notes the openings as the calls would.
// Each opening lies at or below the point of the one before it. `progress`
// reports the one pass as open_lines_at reports its move, from the first opening
// point. False, with nothing changed, when the openings are out of that order or
// the lines would not fit below line_limit.
[[nodiscard]] bool open_line_series(MissionDocument& doc, ObjectTables& tables, const std::vector<LineOpening>& openings,
                      const std::function<void(int done, int total)>& progress = {});

// The level's object tables as an edit changes them, each change noted in the
// open record so that Undo gives the tables back with the lines.
// Object `line` of `kind` joins the tables as the kind's last; returns its index.
int add_object(MissionDocument& doc, ObjectTables& tables, ObjectKind kind, int line);
// Object `index` of `kind` leaves the tables; its line stays.
void drop_object(MissionDocument& doc, ObjectTables& tables, ObjectKind kind, int index);
// The tables become `fresh`, read anew from the lines (a line written in the
// object part may have become an object or stopped being one).
void replace_object_tables(MissionDocument& doc, ObjectTables& tables, ObjectTables fresh);

// The text between the line's first " (" and first ")" becomes x,y,4. False when
// the line has no such parentheses (it is then left alone).
[[nodiscard]] bool rewrite_coordinates(MissionDocument& doc, int line_index, long long x, long long y);

// Entry i (1..table_size-1, above line_count too) becomes `text`.
void replace_line(MissionDocument& doc, int i, std::string_view text);
// Each of `lines` (entries as replace_line takes them, each once) takes its
// text out of `text`, as replace_line would one by one, in one write of the
// table and one change of the record: what rewriting many lines costs is a
// copy of their new bytes (the record keeps the old ones where the table
// held them).
void replace_lines(MissionDocument& doc, std::span<const LineText> lines, std::string_view text);
// The same, the line table taking the memory of `text` where it can.
void replace_lines(MissionDocument& doc, std::span<const LineText> lines, ByteStore&& text);
// The same, the record taking the memory of `lines` too.
void replace_lines(MissionDocument& doc, std::vector<LineText>&& lines, ByteStore&& text);
// Adds `text` as line line_count + 1. False, with nothing changed, when the
// file already holds line_limit lines.
[[nodiscard]] bool append_line(MissionDocument& doc, std::string text);
// The level being edited gets its tag and header line.
void set_level_header(MissionDocument& doc, LevelState& level, std::string tag, int line);
// The level as loading `tag` leaves it: the scan's header line (0 without
// one) and object tables, nothing selected.
LevelState loaded_level(std::string tag, LevelScan scan);

// Whether a comment is open where line `line` starts, counted from line
// `from` (which starts outside comments) on.
bool comment_open_at(const MissionDocument& doc, int from, int line);
// Line `p`, or the first line after it that starts outside comments when a
// comment is open where `p` starts (counted from `from`): where a new line can
// go without falling inside a comment. `p` itself when the comment never closes.
int outside_comments_from(const MissionDocument& doc, int from, int p);

// The highest number the game can hold on a line: it numbers a level's lines
// from 0 to 32767.
constexpr double highest_game_number = 32767;

// The first of `count` numbers in a row, each from 1 to 32767, that no line of
// the level carries (objects and statements alike, the text outside comments)
// and that are not among `taken`: for new lines where the level's highest + 1
// would pass the game's range. Nothing when the level has no such run.
std::optional<double> free_number_run(const MissionDocument& doc, int level_line, int count,
                                      const std::vector<double>& taken = {});

struct HighestNumber {
    double highest;
    std::optional<int> holder; // the first line carrying the highest number
    std::optional<int> marker; // the end marker that stopped the walk
};

// Walks lines f..line_limit-1; stops when the next line is an end marker.
HighestNumber find_highest_number(const MissionDocument& doc, int first, double start);

// The numbers of a level, as one walk of its lines finds them: the object part
// from the header on, and the program part from the end marker that closes the
// object part. Markers and holders are as the walks find them, also when they
// lie in lines above line_count.
struct LevelNumbers {
    HighestNumber objects;                // find_highest_number(doc, level_line, 0)
    std::optional<HighestNumber> program; // find_highest_number(doc, *objects.marker, 0)
    // Line by line from the object part's marker to the program part's: each
    // line's number, NaN for a line without one.
    std::vector<double> program_numbers;

    // Whether a numbered line of the program part carries `number`.
    bool program_uses(double number) const;
};

// The document keeps the numbers of the level last asked about, and the line
// edits of this file update them, so that asking again after an edit costs no
// walk. Valid until the document next changes.
const LevelNumbers& level_numbers(const MissionDocument& doc, int level_line);

} // namespace morvex
