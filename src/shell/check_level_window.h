#pragma once

#include <vector>

#include <QDialog>

#include "document_session.h"
#include "level.h"
#include "mission_check.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace morvex {

// Tools > Check Level...: the loaded level's findings, one a row (severity
// icon, line, code, message). Modeless; Check Again checks the level as it is
// now, and the window checks again by itself after every step of the session's
// history (an edit, Undo or Redo): a finding names its line by index, which may
// hold another line after a step. Double-clicking a finding about an object
// line asks the session to show that object (the map selects it and scrolls it
// into view); every finding shows its line's text below the list.
class CheckLevelWindow : public QDialog {
    Q_OBJECT
public:
    CheckLevelWindow(QWidget* parent, DocumentSession& session);

    // Checks the level named by level.current_level and lists what it finds.
    void check_again();
    // What a double-click on row `row` does.
    void open_finding(int row);

    const std::vector<Finding>& findings() const { return findings_; }
    QTreeWidget* list() const { return list_; }

private:
    DocumentSession& session_;
    const MissionDocument& doc_;
    const LevelState& level_;
    std::vector<Finding> findings_;
    QTreeWidget* list_ = nullptr;
    QLabel* clean_ = nullptr;
    QLineEdit* line_text_ = nullptr;
    QPushButton* again_ = nullptr;
};

} // namespace morvex
