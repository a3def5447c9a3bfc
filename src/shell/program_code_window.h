#pragma once

#include <QDialog>

#include "mission_document.h"

class QListWidget;
class QMenuBar;

namespace morvex {

// Form11, "Program Code": the statements of the level whose header is
// `level_line`, one list item per line, as they stand in the document.
class ProgramCodeWindow : public QDialog {
    Q_OBJECT
public:
    ProgramCodeWindow(QWidget* parent, const MissionDocument& doc, int level_line);
    QListWidget* list() const { return list_; }

    // Only the Close menu entry closes the window: it has no close box, and
    // Escape does nothing.
    void reject() override {}

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QMenuBar* menu_bar_ = nullptr;
    QListWidget* list_ = nullptr;
};

} // namespace morvex
