/*
 * Carries out the Edit menu's commands and restores the selection after Undo or Redo. Each command
 * first checks edit_menu_usable(), then hands the work to the session, the tracker of other
 * objects, the canvas or a dialog. The selection has two homes: the level state holds an object of
 * the five kinds, the canvas a marker of another kind, so deleting and showing properties look at
 * both.
 */
#include "main_window.h"

#include "kill_frenzy_wizard.h"
#include "main_window_parts.h"
#include "map_canvas.h"
#include "prompts.h"
#include "other_properties_dialog.h"
#include "properties_dialog.h"
#include "script_edits.h"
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
    const std::optional<OtherObject> other = canvas_->selected_other();
    if (!edit_menu_usable() || (!level_.selection.has() && !other)) return;
    MessageRequest question;
    question.text = QStringLiteral("Are you sure you want to delete?");
    question.title = QStringLiteral("Delete Comfirmation");
    question.buttons = ButtonSet::yes_no;
    question.icon = MessageIcon::critical;
    question.default_button = Button::no;
    if (app_.prompts->message(this, question) != Button::yes) return;

    BusyPointer busy(Qt::BusyCursor);
    // A marker of another kind goes first: its line is removed through the tracker, and the
    // level's own selection is not deleted with it.
    if (other) {
        (void)others_->remove(*other);
        canvas_->select_none();
        set_selection_items(false);
        return;
    }
    // Copied, so kind and index stay fixed whatever the deletion does to the live selection.
    const Selection selected = level_.selection;
    session_.delete_object(selected.kind, selected.index);
    session_.selection().clear();
    set_selection_items(false);
}

void MainWindow::properties_command() {
    if (!edit_menu_usable()) return;
    if (const std::optional<OtherObject> other = canvas_->selected_other()) return other_properties(*other);
    if (!level_.selection.has()) return;
    const Selection selected = level_.selection;
    view_prop(this, session_, selected.index, selected.kind);
    session_.end_key_run();
    // Leaves window_activated no chosen level to load from here on.
    app_.pending_level.clear();
}

// An object of another kind: its line, and the script view to edit it in.
void MainWindow::other_properties(const OtherObject& object) {
    // The dialog gets a copy of the line's text and only answers whether to edit; the change
    // itself is made in the script window.
    const OtherPropertiesFields fields{others_->name_of(object), object.line, object.x, object.y,
                                       std::string(doc_.line(object.line))};
    const bool edit = view_other_prop(this, fields);
    session_.end_key_run();
    if (edit) edit_in_script(object.line);
}

void MainWindow::insert_command(InsertKind kind) {
    if (!edit_menu_usable()) return;
    InsertOutcome outcome;
    {
        // The inner scope ends the hourglass before a message is shown.
        BusyPointer busy(Qt::WaitCursor);
        outcome = session_.insert(kind);
    }
    if (outcome.message) inform(QString::fromStdString(*outcome.message));
}

void MainWindow::map_properties_command() {
    if (!edit_menu_usable()) return;
    show_map_properties(this, session_);
    session_.end_key_run();
}

// The view gets the const document, not the session, so it has no step to make through it.
void MainWindow::program_code_command() {
    if (!edit_menu_usable()) return;
    show_program_code(this, doc_, level_.level_line);
}

void MainWindow::kill_frenzy_command() {
    if (!edit_menu_usable()) return;
    // The pointer turns null once the closed wizard is deleted, so a second command raises the
    // open one and a later one builds anew.
    if (wizard_) {
        wizard_->raise();
        wizard_->activateWindow();
        return;
    }
    wizard_ = new KillFrenzyWizard(this, session_, app_.install_dir, *app_.prompts);
    wizard_->setAttribute(Qt::WA_DeleteOnClose);
    // However the wizard ends, the keys go to the map again at once: the
    // window system need not hand the focus back to this window by itself.
    connect(wizard_, &KillFrenzyWizard::closed, this, [this] {
        activateWindow();
        canvas_->setFocus(Qt::ActiveWindowFocusReason);
    });
    wizard_->show();
}

// -- History ---------------------------------------------------------------------

void MainWindow::undo_command() {
    // The script window's undo request also arrives here and meets the same check.
    if (!edit_menu_usable()) return;
    BusyPointer busy(Qt::WaitCursor);
    session_.undo();
}

void MainWindow::redo_command() {
    if (!edit_menu_usable()) return;
    BusyPointer busy(Qt::WaitCursor);
    session_.redo();
}

void MainWindow::show_history_state(std::optional<StepObject> object) {
    // A marker whose line is still an object of another kind stays selected.
    set_selection_items(!object && canvas_->selected_other());
    if (!object) return;
    // The index is looked up afresh because a step can shift it; if the object is gone, nothing is
    // selected and the items stay off.
    if (const auto index = session_.index_of(*object)) canvas_->select_object(object->kind, *index, Qt::LeftButton);
}

} // namespace morvex
