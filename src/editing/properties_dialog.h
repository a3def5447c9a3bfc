#pragma once

#include <optional>
#include <utility>

#include "level.h"

class QWidget;

namespace morvex {

// Opens the Properties dialog (modal) for object `index` of `kind`. When OK
// rebuilt the line, returns the block (x, y) the object's icon moves to.
std::optional<std::pair<double, double>> view_prop(QWidget* parent, MissionDocument& doc,
                                                   const LevelState& level, int index, int kind);

} // namespace morvex
