#include "main_window.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QScrollBar>
#include <QUndoStack>

#include "check_level_window.h"
#include "kill_frenzy_wizard.h"
#include "level_chooser.h"
#include "main_window_parts.h"
#include "map_canvas.h"
#include "prompts.h"
#include "recent_files.h"
#include "save_backup.h"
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

// The editor's words for a name that holds no regular file; `kind` is the
// file layer's "a FIFO", "a folder" and so on.
QString special_file_text(const std::string& kind) {
    return QStringLiteral("That is %1, not a regular file: nothing was read.").arg(QString::fromStdString(kind));
}

// What keeps a name from being opened, as the editor says it: "No such file!"
// for a name that holds nothing, the kind of anything that is no regular file.
std::optional<QString> open_refusal(const std::string& path) {
    if (const std::optional<FileFailure> special = special_file_failure(path)) return special_file_text(special->detail);
    if (!disk_identity(path)) return QStringLiteral("No such file!");
    return std::nullopt;
}

// A save refused for passing the reader's cap says why; any other failure
// gives its number.
QString save_failure_text(const FileFailure& failure, const std::string& path) {
    if (failure.kind == FailureKind::save_over_size_cap)
        return QString::fromStdString(save_over_size_cap_message(path));
    return QString::fromStdString(error_message(failure));
}

} // namespace

// -- Reading a file and choosing its level -----------------------------------

void MainWindow::read_command_line() {
    if (app_.command_line_used) return;
    // Tried once per run: a missing file is reported once, not after every Close.
    app_.command_line_used = true;
    const std::string path = app_.command_line;
    {
        BusyPointer busy(Qt::WaitCursor);
        show();
        repaint();
    }
    // Saves cut short whose backups are in the user's own folder.
    for (const FoundBackup& found : backups_in_user_folder()) offer_backup(found);
    if (path.empty()) return;
    if (const std::optional<QString> refusal = open_refusal(path)) {
        inform(*refusal);
        return;
    }
    session_.set_path(path);
    read_and_choose(path, "Morvex2");
}

void MainWindow::offer_backup(const FoundBackup& found) {
    if (found.state == BackupState::file_is_old) {
        // The save had not begun: the file and the backup are the same.
        drop_backup(found);
        return;
    }
    const bool mixed = found.state == BackupState::file_is_mixed;
    MessageRequest question;
    question.text = QString::fromStdString(backup_message(found)) +
                    (mixed ? QStringLiteral("\n\nRestore the file from the backup?")
                           : QStringLiteral("\n\nRestore the file as it was before that save?"));
    question.buttons = ButtonSet::yes_no;
    question.icon = MessageIcon::exclamation;
    question.default_button = mixed ? Button::yes : Button::no;
    if (app_.prompts->message(this, question) == Button::yes) {
        if (const std::optional<FileFailure> failure = restore_backup(found))
            inform(QString::fromStdString(error_message(*failure)));
    } else if (!mixed) {
        // The file is whole: the copy from before the save is let go.
        drop_backup(found);
    }
}

bool MainWindow::read_and_choose(const std::string& path, const char* program) {
    if (const std::optional<FoundBackup> found = find_backup(path)) offer_backup(*found);
    ReadOutcome outcome;
    {
        BusyPointer busy(Qt::WaitCursor);
        outcome = session_.read_file(path);
    }
    watch_file();
    if (!outcome.ok()) {
        if (outcome.failure->kind == FailureKind::too_large) {
            // Both messages, and then the editor goes on with no document: nothing
            // was changed, so there is no reason to end the program.
            for (const std::string& text : too_large_messages(path, program)) inform(QString::fromStdString(text));
        } else if (outcome.failure->kind == FailureKind::over_size_cap) {
            inform(QString::fromStdString(over_size_cap_message(path)));
        } else if (outcome.failure->kind == FailureKind::not_regular_file) {
            inform(special_file_text(outcome.failure->detail));
        } else {
            inform(QString::fromStdString(error_message(*outcome.failure)));
        }
        return false;
    }
    show_level_chooser(outcome.levels);
    return true;
}

void MainWindow::watch_file() {
    if (!watcher_) {
        watcher_ = new QFileSystemWatcher(this);
        connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] { file_changed_on_disk(); });
    }
    if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
    if (!doc_.mission_path.empty() && doc_.known_identity) watcher_->addPath(from_path(doc_.mission_path));
}

void MainWindow::file_changed_on_disk() {
    if (asking_reload_ || doc_.line_count == 0 || doc_.mission_path.empty() || !doc_.known_identity) return;
    // A file replaced by a rename is no longer watched: watch the name again.
    watch_file();
    const std::optional<DiskIdentity> now = disk_identity(doc_.mission_path);
    if (!now || *now == *doc_.known_identity) return;
    // Unsaved changes are not thrown away for it: the next save asks instead.
    if (session_.modified()) return;
    MessageRequest question;
    question.text = QStringLiteral("The file has been changed by another program. Read it again?");
    question.buttons = ButtonSet::yes_no;
    question.icon = MessageIcon::exclamation;
    question.default_button = Button::yes;
    asking_reload_ = true;
    const Button answer = app_.prompts->message(this, question);
    asking_reload_ = false;
    if (answer != Button::yes) return;
    const std::string path = doc_.mission_path;
    if (!close_file()) return;
    session_.set_path(path);
    read_and_choose(path, "Morvex");
}

bool MainWindow::may_overwrite() {
    if (!doc_.known_identity) return true;
    const std::optional<DiskIdentity> now = disk_identity(doc_.mission_path);
    // A file that is gone has nothing to lose.
    if (!now || *now == *doc_.known_identity) return true;
    MessageRequest question;
    question.text = QStringLiteral("The file has been changed by another program since it was opened or saved.");
    question.buttons = ButtonSet::save_anyway_cancel;
    question.icon = MessageIcon::exclamation;
    question.default_button = Button::cancel;
    return app_.prompts->message(this, question) == Button::yes;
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
    watch_file();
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
    const std::string path = to_path(*chosen);
    if (const std::optional<QString> refusal = open_refusal(path)) {
        inform(*refusal);
        return;
    }
    if (doc_.line_count != 0 && !close_file()) return;
    session_.set_path(path);
    // Only a file that was read goes into the recent files.
    if (!read_and_choose(path, "Morvex")) return;
    store_recent(add_opened_file(app_.recent_files, recent_menu_, *chosen));
    refresh_recent_menu();
}

void MainWindow::open_recent(int n) {
    const QString name = app_.recent_files[static_cast<size_t>(n)];
    const std::string path = to_path(name);
    if (const std::optional<QString> refusal = open_refusal(path)) {
        inform(*refusal);
        return;
    }
    if (doc_.line_count != 0 && !close_file()) return;
    session_.set_path(path);
    if (!read_and_choose(path, "Morvex")) return;
    store_recent(move_entry_to_top(app_.recent_files, recent_menu_, n));
    refresh_recent_menu();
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
    watch_file();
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
        message.text = save_failure_text(failure, doc_.mission_path);
    }
    app_.prompts->message(this, message);
}

bool MainWindow::save_file() {
    if (!may_overwrite()) return false;
    std::optional<FileFailure> failure;
    {
        BusyPointer busy(Qt::BusyCursor);
        failure = session_.save(doc_.mission_path);
    }
    if (failure) {
        report_save_failure(*failure);
        return false;
    }
    watch_file();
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
        inform(save_failure_text(*failure, to_path(path)));
        return SaveAsResult::failed;
    }
    watch_file();
    return SaveAsResult::saved;
}

} // namespace morvex
