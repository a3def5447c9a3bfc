#pragma once

#include <QString>

#include "level.h"

class QWidget;

namespace morvex {

// Edit > Map Properties (modal). True when OK rewrote the level's header lines.
bool show_map_properties(QWidget* parent, MissionDocument& doc, LevelState& level);

// Edit > Program Code (modal): the level's statements.
void show_program_code(QWidget* parent, const MissionDocument& doc, int level_line);

// Help > About (modal).
void show_about(QWidget* parent, const QString& install_dir);

} // namespace morvex
