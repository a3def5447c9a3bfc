#include "main_window.h"

#include <QCloseEvent>
#include <QScrollBar>
#include <QUndoStack>

#include "check_level_window.h"
#include "kill_frenzy_wizard.h"
#include "level_chooser.h"
#include "main_window_parts.h"
#include "map_canvas.h"
#include "prompts.h"
#include "recent_files.h"
#include "script_level_model.h"
#include "script_window.h"
#include "shell_settings.h"

namespace morvex {

using namespace window_parts;

namespace {

const QString mission_filter = QStringLiteral("Mission.ini files (*.ini)|*.ini");

// The lines a new document starts with: level 1 with its map line and
// settings, an empty object part, and a program part holding one statement.
const std::vector<std::string> new_document = {
    "[1]", "Easy Liberty City NEW, 22, nyc.cmp, 0,", "100 1 1 1 1 0", "", "", "", "", "-1", "",
    "0 DONOWT 0 0 0 0 0", "", "-1"};

} // namespace

// -- Reading a file and choosing its level -----------------------------------

void MainWindow::read_command_line() {
    if (app_.command_line.isEmpty() || app_.command_line_used) return;
    // Tried once per run: a missing file is reported once, not after every Close.
    app_.command_line_used = true;
    const QString path = app_.command_line;
    {
        BusyPointer busy(Qt::WaitCursor);
        show();
        repaint();
    }
    if (!file_exists(path)) {
        inform(QStringLiteral("No such file!"));
        return;
    }
    session_.set_path(to_path(path));
    read_and_choose(path, "Morvex2");
}

void MainWindow::read_and_choose(const QString& path, const char* program) {
    ReadOutcome outcome;
    {
        BusyPointer busy(Qt::WaitCursor);
        outcome = session_.read_file(to_path(path));
    }
    if (!outcome.ok()) {
        if (outcome.failure->kind == FailureKind::too_large) {
            // Both messages, and then the editor goes on with no document: nothing
            // was changed, so there is no reason to end the program.
            for (const std::string& text : too_large_messages(to_path(path), program))
                inform(QString::fromStdString(text));
        } else if (outcome.failure->kind == FailureKind::over_size_cap) {
            inform(QString::fromStdString(over_size_cap_message(to_path(path))));
        } else {
            inform(QString::fromStdString(error_message(*outcome.failure)));
        }
        return;
    }
    show_level_chooser(outcome.levels);
}

void MainWindow::show_level_chooser(const LevelPresence& levels) {
    LevelChooser chooser(this, levels, *app_.prompts);
    connect(&chooser, &LevelChooser::levelChosen, this, [this](int option) {
        BusyPointer busy(Qt::WaitCursor);
        app_.pending_level = QLatin1String(level_tags[static_cast<size_t>(option - 1)].data());
        set_city_background(city_picture(option));
    });
    chooser.exec();
    // The level loads when the window is active again; when it already is (the
    // activation came while the chooser was closing), load it now.
    if (!app_.pending_level.isEmpty()) {
        activateWindow();
        if (isActiveWindow()) window_activated();
    }
}

// -- File commands -------------------------------------------------------------

SaveQuestion MainWindow::ask_to_save() {
    if (!session_.modified()) return SaveQuestion::go_on;
    MessageRequest question;
    question.text = QStringLiteral("Save changes?");
    question.title = QStringLiteral("Morvex Exit Warning");
    question.buttons = ButtonSet::yes_no_cancel;
    question.icon = MessageIcon::exclamation;
    question.default_button = Button::yes;
    const Button answer = app_.prompts->message(this, question);
    if (answer == Button::cancel) return SaveQuestion::cancelled;
    if (answer == Button::no) return SaveQuestion::go_on;

    BusyPointer busy(Qt::BusyCursor);
    if (!doc_.mission_path.empty()) {
        // A failed save keeps the command from going on, so the changes the
        // user wanted kept are never thrown away behind an error message.
        if (!save_file()) return SaveQuestion::save_abandoned;
    } else {
        app_.save_as_pending = true;
        const SaveAsResult result = save_as();
        const bool cancelled = !app_.save_as_pending;
        app_.save_as_pending = false;
        if (cancelled || result != SaveAsResult::saved) return SaveQuestion::save_abandoned;
    }
    return SaveQuestion::go_on;
}

bool MainWindow::closing_step() {
    if (ending_session_) return true;
    const SaveQuestion answer = ask_to_save();
    if (answer == SaveQuestion::save_abandoned) return false;
    store_window_position();
    return answer == SaveQuestion::go_on;
}

void MainWindow::store_window_position() {
    if (isMinimized() || isMaximized()) return;
    store_position(pos());
}

bool MainWindow::end_session(bool may_ask) {
    store_window_position();
    // Logging out must not throw away unsaved work: while the desktop lets us
    // ask, the user gets the save question and may stop the logout.
    if (may_ask && ask_to_save() != SaveQuestion::go_on) return false;
    ending_session_ = true;
    app_.prompts->end_program(0);
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (closing_step()) event->accept();
    else event->ignore();
}

void MainWindow::exit_program() {
    if (closing_step()) app_.prompts->end_program(0);
}

// An open wizard works on the document and level it was opened for; once they
// are gone it must not write its frenzy into whatever comes next. The checker's
// findings name lines of that level, which name nothing in the next document.
void MainWindow::close_document_windows() {
    if (wizard_) wizard_->close();
    if (check_) check_->close();
    if (script_) script_->close();
    // The next level loaded builds its own.
    script_level_.reset();
}

void MainWindow::new_file() {
    if (ask_to_save() != SaveQuestion::go_on) return;
    close_document_windows();
    // The view stays at its zoom; the bars go back to 0 so that the remembered
    // values the next scroll works from are the bars' own.
    canvas_->vscroll()->setValue(0);
    canvas_->hscroll()->setValue(0);
    canvas_->view().last_hscroll_value = 0;
    canvas_->view().last_vscroll_value = 0;

    enable_document_menus(true);
    set_selection_items(false);
    set_city_background(nyc_picture);

    app_.pending_level.clear();
    session_.start_new(new_document);
}

void MainWindow::open_file() {
    FileRequest request;
    request.mode = FileRequest::Mode::open;
    request.title = QStringLiteral("Open A File");
    request.filter = mission_filter;
    request.initial_path = open_dialog_path_;
    const std::optional<QString> chosen = app_.prompts->choose_file(this, request);
    if (!chosen) return;
    open_dialog_path_ = *chosen;
    update();
    if (!file_exists(*chosen)) {
        inform(QStringLiteral("No such file!"));
        return;
    }
    if (doc_.line_count != 0 && !close_file()) return;
    session_.set_path(to_path(*chosen));
    store_recent(add_opened_file(app_.recent_files, recent_menu_, *chosen));
    refresh_recent_menu();
    read_and_choose(*chosen, "Morvex");
}

void MainWindow::open_recent(int n) {
    const QString path = app_.recent_files[static_cast<size_t>(n)];
    if (!file_exists(path)) {
        inform(QStringLiteral("No such file!"));
        return;
    }
    if (doc_.line_count != 0 && !close_file()) return;
    session_.set_path(to_path(path));
    store_recent(move_entry_to_top(app_.recent_files, recent_menu_, n));
    refresh_recent_menu();
    read_and_choose(path, "Morvex");
}

bool MainWindow::close_file() {
    {
        BusyPointer busy(Qt::BusyCursor);
        if (!closing_step()) return false;
    }
    BusyPointer busy(Qt::BusyCursor);
    close_document_windows();
    build_window();
    repaint();
    session_.close();
    return true;
}

void MainWindow::report_save_failure(const FileFailure& failure) {
    MessageRequest message;
    if (failure.kind == FailureKind::already_open) {
        message.text = QStringLiteral(
            "That file appears to be already open, or you are attempting to reopen it.\n"
            "Could not save changes, try closing the file first.");
        message.icon = MessageIcon::exclamation;
    } else {
        message.text = QString::fromStdString(error_message(failure));
    }
    app_.prompts->message(this, message);
}

bool MainWindow::save_file() {
    std::optional<FileFailure> failure;
    {
        BusyPointer busy(Qt::BusyCursor);
        failure = session_.save(doc_.mission_path);
    }
    if (failure) {
        report_save_failure(*failure);
        return false;
    }
    return true;
}

SaveAsResult MainWindow::save_as() {
    FileRequest request;
    request.mode = FileRequest::Mode::save;
    request.title = QStringLiteral("Save File As");
    request.filter = mission_filter;
    request.initial_path = from_path(doc_.mission_path);
    const std::optional<QString> chosen = app_.prompts->choose_file(this, request);
    if (!chosen) {
        app_.save_as_pending = false;
        return SaveAsResult::cancelled;
    }
    QString path = *chosen;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".ini");
    // The caption keeps the path the level was loaded from.
    const std::string previous_path = doc_.mission_path;
    session_.set_path(to_path(path));
    std::optional<FileFailure> failure;
    {
        BusyPointer busy(Qt::BusyCursor);
        failure = session_.save(doc_.mission_path);
    }
    if (failure) {
        // The document stays open and unsaved, under its old name.
        session_.set_path(previous_path);
        // The two-line message about a file already open belongs to Save; Save As
        // reports every failure by its number.
        inform(QString::fromStdString(error_message(*failure)));
        return SaveAsResult::failed;
    }
    return SaveAsResult::saved;
}

} // namespace morvex
