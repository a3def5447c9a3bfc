#pragma once

#include <thread>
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
//
// The check runs on a thread of its own over a copy of the document, so that
// no keypress, drag or Undo waits for it. From the step until its result is in,
// the window says it is checking and its rows, which may name lines that have
// moved, take no double-click; steps that come while a check runs are checked
// together once it ends.
class CheckLevelWindow : public QDialog {
    Q_OBJECT
public:
    CheckLevelWindow(QWidget* parent, DocumentSession& session);
    ~CheckLevelWindow() override;

    // Checks the level named by level.current_level as it is now; the list
    // shows what it finds once the check ends (checked()).
    void check_again();
    // True from a check_again until the list shows its result.
    bool checking() const { return running_; }
    // What a double-click on row `row` does; nothing while checking.
    void open_finding(int row);

    const std::vector<Finding>& findings() const { return findings_; }
    QTreeWidget* list() const { return list_; }

signals:
    // The list shows the level as it stands now.
    void checked();

private:
    void start_check();
    void show_findings(std::vector<Finding> findings, const std::string& tag);

    DocumentSession& session_;
    const MissionDocument& doc_;
    const LevelState& level_;
    std::vector<Finding> findings_;
    QTreeWidget* list_ = nullptr;
    QLabel* clean_ = nullptr;
    QLineEdit* line_text_ = nullptr;
    QPushButton* again_ = nullptr;
    std::thread worker_;
    bool running_ = false;
    bool again_wanted_ = false;
};

} // namespace morvex
