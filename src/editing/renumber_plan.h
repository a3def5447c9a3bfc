#pragma once

#include "renumber.h"
#include "script_model.h"

// The renumbering worked out on a level as the reference model reads it.
namespace morvex::renumbering {

// The plan for the level `model` reads in `doc`. Two passes over the model's
// lines and no copy of them: the editor keeps the model of the level it shows.
RenumberPlan make_plan(const MissionDocument& doc, const ScriptModel& model, const RenumberRequest& request);

// The number the part's first line in the range holds, as make_plan starts it
// by default (lines numbered 0 keep theirs and are passed over).
std::optional<long long> first_number(const ScriptModel& model, const MissionDocument& doc, RenumberPart part,
                                      std::optional<std::pair<int, int>> lines);

} // namespace morvex::renumbering
