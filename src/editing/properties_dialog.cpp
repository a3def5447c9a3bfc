// Placeholder until the Properties dialog lands.
#include "properties_dialog.h"

namespace morvex {

std::optional<std::pair<double, double>> view_prop(QWidget*, MissionDocument&, const LevelState&, int, int) {
    return std::nullopt;
}

} // namespace morvex
