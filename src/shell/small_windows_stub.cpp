// Placeholders until the map properties, program code, status and about windows land.
#include "small_windows.h"
#include "status_window.h"

namespace morvex {

bool show_map_properties(QWidget*, MissionDocument&, LevelState&) { return false; }
void show_program_code(QWidget*, const MissionDocument&, int) {}
void show_about(QWidget*, const QString&) {}

StatusWindow::StatusWindow(QWidget* parent) : QDialog(parent) {}
void StatusWindow::set_status_text(const QString&) {}
void StatusWindow::set_maximum(int) {}
void StatusWindow::set_value(int) {}
void StatusWindow::bring_to_front() {}
QString StatusWindow::status_text() const { return {}; }
int StatusWindow::maximum() const { return 0; }
int StatusWindow::value() const { return 0; }

} // namespace morvex
