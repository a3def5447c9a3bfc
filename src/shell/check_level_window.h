#pragma once

#include <functional>
#include <vector>

#include <QDialog>

#include "level.h"
#include "mission_check.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace morvex {

class MapCanvas;

// Tools > Check Level...: the loaded level's findings, one a row (severity
// icon, line, code, message). Modeless; Check Again checks the level as it is
// now, and the main window has it check again after every step of the
// history (an edit, Undo or Redo). Double-clicking a finding about an object line selects that object on
// the map and scrolls it into view; every finding shows its line's text below
// the list.
class CheckLevelWindow : public QDialog {
    Q_OBJECT
public:
    // `canvas` gives the main window's current map (Close builds a new one).
    CheckLevelWindow(QWidget* parent, const MissionDocument& doc, const LevelState& level,
                     std::function<MapCanvas*()> canvas);

    // Checks the level named by level.current_level and lists what it finds.
    void check_again();
    // What a double-click on row `row` does.
    void open_finding(int row);

    const std::vector<Finding>& findings() const { return findings_; }
    QTreeWidget* list() const { return list_; }

private:
    const MissionDocument& doc_;
    const LevelState& level_;
    std::function<MapCanvas*()> canvas_;
    std::vector<Finding> findings_;
    QTreeWidget* list_ = nullptr;
    QLabel* clean_ = nullptr;
    QLineEdit* line_text_ = nullptr;
    QPushButton* again_ = nullptr;
};

} // namespace morvex
