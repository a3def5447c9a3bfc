#pragma once

#include "level.h"
#include "other_objects.h"
#include "script_model.h"

// Moving and deleting the objects of the other kinds (doors, phones, peds
// and the rest): the pure part, which the editor and the command line share.
namespace morvex {

// The object goes to block (x, y): only its line's x and y change, as
// moved_line writes them. False, with nothing changed, when they cannot be
// rewritten. `model` is the level's model as the document stands.
[[nodiscard]] bool move_other_object(MissionDocument& doc, const ScriptModel& model, const OtherObject& object,
                                     long long x, long long y);

// Removes the object's line; the five kinds' tables keep naming their lines.
// False, with nothing changed, when the line is not in the document.
[[nodiscard]] bool delete_other_object(MissionDocument& doc, LevelState& level, const OtherObject& object);

} // namespace morvex
