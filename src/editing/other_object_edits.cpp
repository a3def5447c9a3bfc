/*
 * Moving replaces an object's whole line with text worked out beforehand; deleting takes the line
 * out.
 */
#include "other_object_edits.h"

namespace morvex {

bool move_other_object(MissionDocument& doc, const ScriptModel& model, const OtherObject& object, long long x,
                       long long y) {
    auto moved = moved_line(doc, model, object, x, y);
    if (!moved) return false;
    replace_line(doc, object.line, std::move(*moved));
    return true;
}

bool delete_other_object(MissionDocument& doc, LevelState& level, const OtherObject& object) {
    // Removing a line shifts those below it, so the tables' line numbers must follow.
    return remove_line_at(doc, level.object_tables, object.line);
}

} // namespace morvex
