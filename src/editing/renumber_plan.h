#pragma once

#include "renumber.h"
#include "script_model.h"

// The renumbering worked out on a level as the reference model reads it.
namespace morvex::renumbering {

// How the values of a line are found. `fast`: a statement line without
// comments reads its values from its own bytes, and the model's references
// are asked only where a value is not in one of the common forms; `model`:
// every line's values come from the model's references. Both give the same
// plan byte for byte; `model` is what the fast reading is tested against.
enum class PlanPath { fast, model };

// The plan for the level `model` reads in `doc`. Two passes over the model's
// lines and no copy of them: the editor keeps the model of the level it shows.
RenumberPlan make_plan(const MissionDocument& doc, const ScriptModel& model, const RenumberRequest& request,
                       PlanPath path = PlanPath::fast);

// The number the part's first line in the range holds, as make_plan starts it
// by default (lines numbered 0 keep theirs and are passed over).
std::optional<long long> first_number(const ScriptModel& model, const MissionDocument& doc, RenumberPart part,
                                      std::optional<std::pair<int, int>> lines);

} // namespace morvex::renumbering
