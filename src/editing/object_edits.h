#pragma once

#include <optional>
#include <string>

#include "level.h"

// Inserting and deleting map objects: the pure part, with no window.
namespace morvex {

enum class InsertKind { parked, powerup, player };

struct InsertOutcome {
    bool inserted = false;
    ObjectKind kind = ObjectKind::parked_car; // the new object's kind
    int index = 0;  // its index within the kind (its icon's index)
    double x = 0, y = 0; // its block, for the icon
    // A message for the user: why nothing was inserted, or what was left out.
    std::optional<std::string> message;
};

// The kind of object an Insert item adds.
ObjectKind insert_kind_object_kind(InsertKind kind);

// The line a new object gets: its number followed by the kind's template.
std::string object_template_line(InsertKind kind, double number);

// Adds the object with the next free number (the highest plus one) and its
// template line; a powerup also gets its POWERUP_ON statement. Keeps every table
// entry naming its line. Nothing is inserted when the file is full or the
// highest number is too large to count on from.
InsertOutcome insert_object(MissionDocument& doc, LevelState& level, InsertKind kind);
// The same with the numbers walk_uncommented_level (level_walk.h) gave for
// the level's header line: no comment is open anywhere in the level, so the
// new lines go where the rule puts them without a walk looking for one.
InsertOutcome insert_object(MissionDocument& doc, LevelState& level, InsertKind kind,
                            const LevelNumbers& uncommented_numbers);

// Removes object `index` of `kind`: its line and its table entry; later entries
// of the kind move up one index, and every entry keeps naming its line.
// An object that does not exist changes nothing; one whose line lies above
// line_count (left by an earlier file) loses only its entry.
void delete_object(MissionDocument& doc, LevelState& level, ObjectKind kind, int index);

enum class MoveResult {
    moved,          // the line holds the new co-ordinates (also when it held them already)
    no_such_object, // the level has no object `index` of the kind
    no_coordinates, // the line has no " (" ... ")" to rewrite: it stays as it was
};

// Object `index` of `kind` goes to block (x, y): the text between its line's
// first " (" and first ")" becomes x,y,4. A drop on the map, an arrow press and
// the command line's `move` all write through here.
[[nodiscard]] MoveResult move_object(MissionDocument& doc, const LevelState& level, ObjectKind kind, int index,
                                     long long x, long long y);

} // namespace morvex
