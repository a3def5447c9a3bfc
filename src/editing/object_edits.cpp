// Placeholder until insert and delete land.
#include "object_edits.h"

namespace morvex {

InsertOutcome insert_object(MissionDocument&, LevelState&, InsertKind) { return {}; }
void delete_object(MissionDocument&, LevelState&, int, int) {}

} // namespace morvex
