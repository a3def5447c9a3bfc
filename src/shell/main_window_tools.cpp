#include "main_window.h"

#include <QAction>

#include "check_level_window.h"
#include "document_session.h"
#include "renumber_dialog.h"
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

// Renumbering rewrites numbers inside lines and moves none: the object
// tables and the icons stay as they are, and the views hear of each line.
void MainWindow::renumber_level_command() {
    if (!action(QStringLiteral("tools_menu"))->isEnabled() || !level_.level_line) return;
    auto choice = ask_renumber_level(this, doc_, level_.current_level.get());
    session_.end_key_run();
    if (!choice) return;
    const Selection selected = level_.selection;
    EditStep step(session_, QString::fromLatin1(renumber_step_name(choice->part)),
                  session_.object_at(selected.kind, selected.index));
    if (!apply_renumber(step.document(), std::move(choice->plan))) return;
    step.set_after(session_.object_at(selected.kind, selected.index));
    step.commit();
}

} // namespace morvex
