#include "main_window.h"

#include <QAction>

#include "check_level_window.h"
#include "side_window.h"

namespace morvex {

// -- Tools menu ------------------------------------------------------------------

CheckLevelWindow* MainWindow::check_level_window() const { return check_; }

void MainWindow::check_level_command() {
    QAction* tools = action(QStringLiteral("tools_menu"));
    if (!tools->isEnabled()) return;
    if (check_) {
        check_->check_again();
    } else {
        check_ = new CheckLevelWindow(this, session_);
        check_->setAttribute(Qt::WA_DeleteOnClose);
        // The findings name lines of the loaded level; once no level is loaded
        // (Close, or Open reading another file) they name nothing.
        connect(tools, &QAction::changed, check_, [this, tools] {
            if (!tools->isEnabled() && check_) check_->close();
        });
    }
    // Beside the map, not over it.
    show_beside(*check_, *this, QStringLiteral("CheckLevel"));
    check_->raise();
    check_->activateWindow();
}

} // namespace morvex
