#pragma once

#include <QString>

#include "document_session.h"
#include "level.h"

class QWidget;

namespace morvex {

// Edit > Map Properties (modal). True when OK rewrote the level's header lines,
// as one step of the session.
bool show_map_properties(QWidget* parent, DocumentSession& session);

// Edit > Program Code (modal): the level's statements.
void show_program_code(QWidget* parent, const MissionDocument& doc, int level_line);

// Help > About (modal).
void show_about(QWidget* parent, const QString& install_dir);

} // namespace morvex
