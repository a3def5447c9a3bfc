#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "level.h"
#include "object_kind.h"

// What one user command changed in the document, kept so that it can be taken
// back and done again. The edit functions of level.h write into the record
// that is open on the document; nothing else does.
namespace morvex {

// One change, kept as small as it can be: its place, and whatever it took out
// of the document (taking the change back or doing it again swaps that with
// what is in the document now). Moved lines are never copied.
// The lines a lines_replaced change rewrote and their other texts, kept
// where the line table held them rather than copied.
struct ReplacedLines {
    std::vector<LineText> places; // each line, and where its other text lies in `kept`
    LineTable::KeptTexts kept;
};

struct LineChange {
    enum class Kind : std::uint8_t {
        replaced, // line `at`; text: its other text
        inserted, // line `at` was inserted; text: the line pushed out at line_limit, or, undone, the inserted line
        removed,  // line `at` was removed; text: that line (nothing once undone)
        opened,   // lines at..at+count-1 were opened; texts: the entries above line_count the
                  // opening overwrote, or, undone, the opened lines (empty: all of them empty)
        header,   // the level's header; at and text: the other header line and tag
        object_added,    // object `count` of kind `object`, on line `at`, joined the object tables
        object_removed,  // object `count` of kind `object`, on line `at`, left the object tables
        tables_replaced, // the object tables were read anew; `count`: where the record keeps the other ones
        lines_replaced,  // lines were rewritten in one write, all within at..at+count-1;
                         // replaced: which, and their other texts
    };
    Kind kind;
    int at = 0;
    int count = 0;
    std::string text;
    std::vector<std::string> texts;
    ObjectKind object = ObjectKind::parked_car;
    // lines_replaced: one entry (held apart, so that the other kinds of
    // change stay small).
    std::vector<ReplacedLines> replaced{};
};

// What taking a record back or doing it again did to the level's objects, in
// the order it did it, each index as it was at that moment: an object added
// (later ones of its kind move down one index), removed (later ones move up),
// or rewritten with other co-ordinates (these are told after the others, with
// the index the object has at the end).
struct ObjectChange {
    enum class What : std::uint8_t { added, removed, rewritten };
    What what;
    ObjectKind kind;
    int index;
};

struct ObjectChanges {
    std::vector<ObjectChange> changes;
    // The tables were put back whole: any object may have changed.
    bool tables_replaced = false;
};

class ChangeRecord {
public:
    bool empty() const { return changes_.empty(); }
    const std::vector<LineChange>& changes() const { return changes_; }

    // Takes the changes back, last first: the document's lines, line_count,
    // the level's header and its object tables are as they were before. The
    // changes of the objects are added to `told` when it is given.
    void undo(MissionDocument& doc, LevelState& level, ObjectChanges* told = nullptr);
    // Does the changes again, first first, after undo.
    void redo(MissionDocument& doc, LevelState& level, ObjectChanges* told = nullptr);

    // The bytes the record holds, texts included.
    std::size_t memory_bytes() const;

    // Adds the changes of `later`, a record made right after this one, while
    // both are done. A line replaced again keeps one note: its text before the first.
    void append(const ChangeRecord& later);

    // -- Called by the edit functions as they change the document.
    void note_replaced(int at, std::string_view old_text);
    // Lines were rewritten in one write: `places` names where each one's text
    // before lies in `kept`.
    void note_lines_replaced(std::vector<LineText> places, LineTable::KeptTexts kept);
    void note_inserted(int at, std::string_view pushed_out);
    void note_removed(int at, std::string_view removed);
    void note_opened(int at, int count, std::vector<std::string> overwritten);
    void note_header(int old_line, const std::string& old_tag);
    void note_object_added(ObjectKind kind, int index, int line);
    void note_object_removed(ObjectKind kind, int index, int line);
    void note_tables(ObjectTables old_tables);
    // Ends recording: what only recording needed is let go.
    void close();

private:
    // Lines opened by this record that are still whole: a line replaced inside
    // one needs no note, since taking the opening back keeps the opened lines' text.
    bool inside_opened(int line) const;
    void shift_opened(int at, int delta);

    std::vector<LineChange> changes_;
    std::vector<std::pair<int, int>> opened_; // [first, end)
    // The tables a tables_replaced change swaps with the level's.
    std::vector<ObjectTables> tables_;
};

// Opens a record on the document for the time of one command. Records do not
// nest: a command is one record.
class ChangeRecording {
public:
    explicit ChangeRecording(MissionDocument& doc);
    ~ChangeRecording();
    ChangeRecording(const ChangeRecording&) = delete;
    ChangeRecording& operator=(const ChangeRecording&) = delete;

    // Stops recording and hands over what was recorded.
    ChangeRecord finish();
    // Hands over what was recorded so far and goes on recording into a new record.
    ChangeRecord cut();

private:
    MissionDocument& doc_;
    ChangeRecord record_;
    bool open_ = true;
};

} // namespace morvex
