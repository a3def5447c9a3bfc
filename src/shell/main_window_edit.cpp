#include "main_window.h"

#include "kill_frenzy_wizard.h"
#include "main_window_parts.h"
#include "map_canvas.h"
#include "prompts.h"
#include "properties_dialog.h"
#include "small_windows.h"

namespace morvex {

using namespace window_parts;

// -- Edit menu -------------------------------------------------------------------

void MainWindow::inform(const QString& text) {
    MessageRequest message;
    message.text = text;
    app_.prompts->message(this, message);
}

void MainWindow::select_none_command() {
    if (!edit_menu_usable()) return;
    canvas_->select_none();
}

void MainWindow::delete_command() {
    if (!edit_menu_usable() || !level_.selection.has()) return;
    MessageRequest question;
    question.text = QStringLiteral("Are you sure you want to delete?");
    question.title = QStringLiteral("Delete Comfirmation");
    question.buttons = ButtonSet::yes_no;
    question.icon = MessageIcon::critical;
    question.default_button = Button::no;
    if (app_.prompts->message(this, question) != Button::yes) return;

    BusyPointer busy(Qt::BusyCursor);
    doc_.document_modified = true;
    const Selection selected = level_.selection;
    delete_object(doc_, level_, selected.kind, selected.index);
    canvas_->remove_icon(selected.kind, selected.index);
    level_.selection.clear();
    set_selection_items(false);
}

void MainWindow::properties_command() {
    if (!edit_menu_usable() || !level_.selection.has()) return;
    const Selection selected = level_.selection;
    const auto block = view_prop(this, doc_, level_, selected.index, selected.kind);
    if (block) canvas_->move_icon_to_block(selected.kind, selected.index, block->first, block->second);
    app_.pending_level.clear();
}

void MainWindow::insert_command(InsertKind kind) {
    if (!edit_menu_usable()) return;
    InsertOutcome outcome;
    {
        BusyPointer busy(Qt::WaitCursor);
        outcome = insert_object(doc_, level_, kind);
        if (outcome.inserted) canvas_->place_icon(outcome.kind, outcome.index, outcome.x, outcome.y);
    }
    if (outcome.message) inform(QString::fromStdString(*outcome.message));
}

void MainWindow::map_properties_command() {
    if (!edit_menu_usable()) return;
    show_map_properties(this, doc_, level_);
}

void MainWindow::program_code_command() {
    if (!edit_menu_usable()) return;
    show_program_code(this, doc_, level_.level_line);
}

void MainWindow::kill_frenzy_command() {
    if (!edit_menu_usable()) return;
    if (wizard_) {
        wizard_->raise();
        wizard_->activateWindow();
        return;
    }
    wizard_ = new KillFrenzyWizard(this, doc_, level_, app_.install_dir, *app_.prompts);
    wizard_->setAttribute(Qt::WA_DeleteOnClose);
    connect(wizard_, &KillFrenzyWizard::objectsAdded, this, [this](const std::vector<ScannedObject>& objects) {
        for (const ScannedObject& object : objects)
            canvas_->place_icon(object.kind, object.index, object.x, object.y);
    });
    wizard_->show();
}

} // namespace morvex
