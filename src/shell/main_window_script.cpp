#include "main_window.h"

#include <QAction>

#include "document_session.h"
#include "latin1.h"
#include "map_canvas.h"
#include "script_edits.h"
#include "script_format.h"
#include "script_level_model.h"
#include "script_window.h"
#include "side_window.h"

namespace morvex {

namespace {

// (kind, index) of the map object whose line is `line`, if one is.
std::optional<std::pair<ObjectKind, int>> object_on_line(const LevelState& level, int line) {
    for (const ObjectKind kind : object_kinds) {
        const auto& lines = level.object_tables.of(kind);
        const auto at = std::find(lines.begin(), lines.end(), line);
        if (at != lines.end()) return std::pair{kind, static_cast<int>(at - lines.begin()) + 1};
    }
    return std::nullopt;
}

} // namespace

ScriptWindow* MainWindow::script_window() const { return script_; }

// View > Script: the window opens beside the map, where it was last time.
void MainWindow::script_command() {
    if (!view_menu_usable()) return;
    if (!script_) {
        script_ = new ScriptWindow(this);
        script_->setAttribute(Qt::WA_DeleteOnClose);
        connect(script_, &ScriptWindow::objectLineChosen, this, &MainWindow::choose_object_line);
        connect(script_, &ScriptWindow::lineEditWanted, this, &MainWindow::script_edit_line);
        connect(script_, &ScriptWindow::insertLineWanted, this, &MainWindow::script_insert_line);
        connect(script_, &ScriptWindow::deleteLineWanted, this, &MainWindow::script_delete_line);
        connect(script_, &ScriptWindow::undoWanted, this, &MainWindow::undo_command);
        connect(script_, &ScriptWindow::redoWanted, this, &MainWindow::redo_command);
        show_script_level();
    }
    // Beside the map, not over it, or where the user left it.
    show_beside(*script_, *this, QStringLiteral("ScriptWindow"));
    script_->raise();
    script_->activateWindow();
}

// A level was loaded. The script window reads the level's reference model
// that the tracker of the other objects keeps for the map, built once per
// level and kept up to date by every step: opening the window builds none.
void MainWindow::build_script_level() {
    script_level_.reset();
    script_changes_ = {};
    if (script_) show_script_level();
}

void MainWindow::show_script_level() {
    if (!script_) return;
    if (!script_level_ && !level_.current_level.get().empty())
        script_level_ = std::make_unique<ScriptLevelModel>(doc_, others_->model());
    script_->set_level(script_level_.get(), &doc_);
    if (const int line = selected_line()) script_->show_line(line);
}

// A step was done (an edit in any window, Redo) or undone: the model reads
// again the lines it touched, and the script window shows them.
void MainWindow::script_follow(const ChangedLines& changed) {
    if (!script_level_) return;
    script_level_->follow(changed, level_.current_level.get());
    if (!script_) return;
    script_->lines_changed(changed.first, changed.header ? 0 : changed.added - changed.removed);
    if (const int line = selected_line()) script_->show_line(line);
}

int MainWindow::selected_line() const {
    if (level_.selection.has()) return level_.object_tables.line_of(level_.selection.kind, level_.selection.index);
    if (const std::optional<OtherObject> other = canvas_->selected_other()) return other->line;
    return 0;
}

void MainWindow::show_script_line(ObjectKind kind, int index) {
    if (script_ && level_.object_tables.has(kind, index))
        script_->show_line(level_.object_tables.line_of(kind, index));
}

void MainWindow::choose_object_line(int line) {
    if (const auto object = object_on_line(level_, line)) return session_.show(object->first, object->second);
    // A marker hidden by View > Objects is not chosen: the map would show no selection.
    if (!canvas_->others_visible() || !others_->on_line(line)) return;
    canvas_->select_other(line, Qt::LeftButton);
    canvas_->scroll_to_other(line);
}

// Find Uses on the map's pop-up: the selected object's line in the script.
void MainWindow::find_uses_command() {
    if (!edit_menu_usable()) return;
    const int line = selected_line();
    if (!line) return;
    script_command();
    if (!script_) return;
    script_->show_line(line);
    script_->find_uses();
}

void MainWindow::edit_in_script(int line) {
    script_command();
    if (!script_ || !script_->lines()->shows(line)) return;
    script_->show_line(line);
    script_->edit_line();
}

// The session tells each change of the lines as it makes a step, Undo or
// Redo; the model takes them in as one stretch once the step is done. A step
// that is cancelled tells the lines it takes back while it is still open: the
// model never saw them change, so they are not its.
void MainWindow::follow_session_for_script() {
    connect(&session_, &DocumentSession::linesChanged, this, [this](int at, int removed, int added) {
        if (!session_.step_open()) script_changes_.add(at, removed, added);
    });
    connect(&session_, &DocumentSession::headerChanged, this, [this] {
        if (!session_.step_open()) script_changes_.header = true;
    });
    connect(&session_, &DocumentSession::stepDone, this, [this] {
        const ChangedLines changed = script_changes_;
        script_changes_ = {};
        script_follow(changed);
    });
}

// -- Edits from the script window ------------------------------------------------------

bool MainWindow::in_object_part(int line) const {
    const auto end = script_level_->model().objects_end();
    return !end || line <= *end;
}

// A line written or removed in the header or object part may have become an
// object or stopped being one: the step reads the object tables anew, and the
// map places its icons again from them.
static void rescan_objects(EditStep& step) { step.rescan_tables(); }

void MainWindow::script_edit_line(int line, const std::string& bytes) {
    if (!edit_menu_usable() || !script_level_ || !script_level_->model().in_level(line)) return;
    if (doc_.line(line) == bytes) return;
    if (line == level_.level_line && !contains(bytes, level_.current_level.get())) {
        inform(QStringLiteral("The level's first line must keep its tag %1.").arg(shown(level_.current_level.get())));
        return;
    }
    const bool objects = in_object_part(line);
    EditStep step(session_, QStringLiteral("Edit Line %1").arg(line));
    replace_line(step.document(), line, bytes);
    if (objects) rescan_objects(step);
    step.commit();
}

void MainWindow::script_insert_line(int after) {
    if (!edit_menu_usable() || !script_level_ || !script_level_->in_program(after)) return;
    if (doc_.line_count >= line_limit) {
        inform(QStringLiteral("The file already holds %1 lines, the most a mission file may have. Nothing was inserted.")
                   .arg(doc_.line_count));
        return;
    }
    const std::optional<int> number =
        free_line_number(script_level_->numbers_used(), script_level_->number_above(after));
    if (!number) {
        inform(QString::fromStdString(no_free_number_message(level_.current_level.get())));
        return;
    }
    {
        EditStep step(session_, QStringLiteral("Insert Line %1").arg(after + 1));
        insert_line_at(step.document(), step.level().object_tables, after + 1, new_statement_text(*number));
        step.commit();
    }
    script_->show_line(after + 1);
    script_->lines()->open_editor();
}

void MainWindow::script_delete_line(int line) {
    if (!edit_menu_usable() || !script_level_ || !script_level_->model().in_level(line)) return;
    if (line == level_.level_line) {
        inform(QStringLiteral("The level's first line holds its tag %1 and cannot be deleted here.")
                   .arg(shown(level_.current_level.get())));
        return;
    }
    const bool objects = in_object_part(line);
    EditStep step(session_, QStringLiteral("Delete Line %1").arg(line));
    if (!remove_line_at(step.document(), step.level().object_tables, line)) return;
    if (objects) rescan_objects(step);
    step.commit();
}

} // namespace morvex
