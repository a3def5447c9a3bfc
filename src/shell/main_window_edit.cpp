#include "main_window.h"

#include <algorithm>

#include <QUndoStack>

#include "change_record.h"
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
    const std::optional<StepObject> deleted = object_at(selected.kind, selected.index);
    delete_object(doc_, level_, selected.kind, selected.index);
    canvas_->remove_icon(selected.kind, selected.index);
    level_.selection.clear();
    set_selection_items(false);
    end_step({QStringLiteral("Delete ") + step_kind_name(selected.kind), deleted, std::nullopt, std::nullopt});
}

void MainWindow::properties_command() {
    if (!edit_menu_usable() || !level_.selection.has()) return;
    const Selection selected = level_.selection;
    const auto block = view_prop(this, doc_, level_, selected.index, selected.kind);
    if (block) canvas_->move_icon_to_block(selected.kind, selected.index, block->first, block->second);
    const std::optional<StepObject> edited = object_at(selected.kind, selected.index);
    end_step({step_kind_name(selected.kind) + QStringLiteral(" Properties"), edited, edited, std::nullopt});
    app_.pending_level.clear();
}

void MainWindow::insert_command(InsertKind kind) {
    if (!edit_menu_usable()) return;
    InsertOutcome outcome;
    {
        BusyPointer busy(Qt::WaitCursor);
        outcome = insert_object(doc_, level_, kind);
        if (outcome.inserted) canvas_->place_icon(outcome.kind, outcome.index, outcome.x, outcome.y);
        keep_icons_with_tables();
        end_step({QStringLiteral("Insert ") + step_kind_name(insert_kind_object_kind(kind)), std::nullopt,
                  object_at(outcome.kind, outcome.index), std::nullopt});
    }
    if (outcome.message) inform(QString::fromStdString(*outcome.message));
}

void MainWindow::map_properties_command() {
    if (!edit_menu_usable()) return;
    show_map_properties(this, doc_, level_);
    end_step({QStringLiteral("Map Properties"), std::nullopt, std::nullopt, std::nullopt});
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
        keep_icons_with_tables();
        std::optional<StepObject> first;
        if (!objects.empty()) first = StepObject{objects.front().kind, objects.front().line};
        end_step({QStringLiteral("Kill Frenzy"), std::nullopt, first, std::nullopt});
    });
    // However the wizard ends, the keys go to the map again at once: the
    // window system need not hand the focus back to this window by itself.
    connect(wizard_, &KillFrenzyWizard::closed, this, [this] {
        activateWindow();
        canvas_->setFocus(Qt::ActiveWindowFocusReason);
    });
    wizard_->show();
}

// -- History ---------------------------------------------------------------------

void MainWindow::build_history() {
    history_ = new QUndoStack(this);
    history_->setObjectName(QStringLiteral("edit_history"));
    connect(history_, &QUndoStack::cleanChanged, this, [this](bool clean) { doc_.document_modified = !clean; });
    recording_ = std::make_unique<ChangeRecording>(doc_);
}

std::optional<StepObject> MainWindow::object_at(ObjectKind kind, int index) const {
    if (!level_.object_tables.has(kind, index)) return std::nullopt;
    return StepObject{kind, level_.object_tables.line_of(kind, index)};
}

void MainWindow::end_step(StepInfo info) {
    if (!info.key_run) ++key_run_;
    ChangeRecord record = recording_->cut();
    if (record.empty()) {
        // A command that changed no line (a drop on the block the line already
        // holds) leaves the document as the history says it is.
        doc_.document_modified = !history_->isClean();
        return;
    }
    history_->push(new DocumentStep(std::move(record), std::move(info), doc_, level_,
                                    [this](std::optional<StepObject> object) { show_history_state(object); }));
}

void MainWindow::moved_step(ObjectKind kind, int index) {
    const std::optional<StepObject> moved = object_at(kind, index);
    std::optional<int> run;
    if (last_input_was_key_) run = key_run_;
    end_step({QStringLiteral("Move ") + step_kind_name(kind), moved, moved, run});
}

void MainWindow::start_history(bool saved) {
    recording_.reset();
    history_->clear();
    // A new document matches no file: undoing all of its steps leaves it
    // modified. A document just read matches its file; clearing a stack that
    // is already empty keeps whatever clean state it had, so it is set here.
    if (saved) history_->setClean();
    else history_->resetClean();
    recording_ = std::make_unique<ChangeRecording>(doc_);
    ++key_run_;
}

// A change still being made is not a step yet; taking steps back under it
// would undo the wrong lines.
void MainWindow::undo_command() {
    if (!edit_menu_usable() || recording_->pending()) return;
    ++key_run_;
    history_->undo();
}

void MainWindow::redo_command() {
    if (!edit_menu_usable() || recording_->pending()) return;
    ++key_run_;
    history_->redo();
}

void MainWindow::show_history_state(std::optional<StepObject> object) {
    BusyPointer busy(Qt::WaitCursor);
    canvas_->select_none();
    set_selection_items(false);
    level_.object_tables = scan_level(doc_, level_.current_level.get()).object_tables;
    place_icons_from_tables();
    if (!object) return;
    const std::vector<int>& lines = level_.object_tables.of(object->kind);
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == object->line) {
            canvas_->select_object(object->kind, static_cast<int>(i) + 1, Qt::LeftButton);
            return;
        }
}

// The view stays as it is: zoom, scroll position, grid and background are the
// canvas's own, and a hidden kind stays hidden. The icons are placed in the
// order of their lines, as loading the level places them, so that where
// objects share a block the one whose line comes later lies on top again.
void MainWindow::place_icons_from_tables() {
    canvas_->clear_icons();
    canvas_->reserve_icons(level_.object_tables);
    struct Placing {
        int line;
        ObjectKind kind;
        int index;
    };
    std::vector<Placing> order;
    for (ObjectKind kind : object_kinds) {
        const std::vector<int>& lines = level_.object_tables.of(kind);
        for (size_t i = 0; i < lines.size(); ++i) order.push_back({lines[i], kind, static_cast<int>(i) + 1});
    }
    std::stable_sort(order.begin(), order.end(), [](const Placing& a, const Placing& b) { return a.line < b.line; });
    for (const Placing& p : order) {
        const auto [x, y] = object_block(doc_.line(p.line));
        canvas_->place_icon(p.kind, p.index, x, y);
    }
    for (ObjectKind kind : object_kinds)
        if (!canvas_->kind_visible(kind)) canvas_->set_kind_visible(kind, false);
}

// A level that runs on into lines an earlier, longer file left above line_count
// can have objects on the table's last lines; an insert pushes such a line out
// of the table and its entry leaves object_tables. Every later icon of its kind
// would then stand for the next object's line, so the icons are drawn again.
void MainWindow::keep_icons_with_tables() {
    if (!level_.object_tables.entries_dropped) return;
    level_.object_tables.entries_dropped = false;
    canvas_->select_none();
    set_selection_items(false);
    place_icons_from_tables();
}

} // namespace morvex
