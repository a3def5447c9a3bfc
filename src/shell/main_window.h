#pragma once

#include <memory>
#include <optional>

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include "app_state.h"
#include "document_session.h"
#include "edit_history.h"
#include "level.h"
#include "object_edits.h"
#include "other_objects_tracker.h"
#include "recent_files.h"
#include "script_edits.h"

class QAction;
class QFileSystemWatcher;
class QMenu;
class QUndoStack;

namespace morvex {

struct FoundBackup;
class CheckLevelWindow;
class HelpWindow;
class KillFrenzyWizard;
class MapCanvas;
class ScriptLevelModel;
class ScriptWindow;

// What ask_to_save decided.
enum class SaveQuestion {
    go_on,
    cancelled,      // the user answered Cancel
    save_abandoned, // Yes, but the save did not happen (dialog cancelled or the write failed)
};

enum class SaveAsResult { saved, cancelled, failed };

// Things done once per run before the main window is built: the install
// folder is recorded in the settings and the command line kept for the window.
void start_program(AppState& app, const std::string& command_line);
void start_program(AppState& app, const QString& command_line);
// The program's arguments as one path: joined by single spaces, as bytes.
std::string command_line_of(int argc, char** argv);

// "Morvex2" (Form1): the map canvas under the menu bar, and every command of
// the menus, over the document session it is given. Close brings the icons,
// zoom, scrolling, check marks and caption back to their start.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(DocumentSession& session, AppState& app);
    ~MainWindow() override;

    // Shows the window and reads the command-line file, once per run.
    void start_up();

    MapCanvas* canvas() const { return canvas_; }
    QAction* action(const QString& name) const;
    QMenu* car_popup() const { return car_popup_; }

    // The chosen level is loaded the first time the window is active after Edit.
    void window_activated();
    void window_deactivated();
    void load_level(const QString& tag);

    // File menu.
    void new_file();
    void open_file();
    bool save_file();
    SaveAsResult save_as();
    bool close_file();
    void exit_program();
    void open_recent(int n);
    SaveQuestion ask_to_save();
    // The open file changed on disk: with no unsaved changes, offer to read it again.
    void file_changed_on_disk();
    // Runs before the window closes for any reason; false keeps it open.
    bool closing_step();
    // The desktop session ends: the window keeps its position and, while the
    // desktop lets it ask, asks to save. False when the user chose to stay.
    bool end_session(bool may_ask);

    // View menu.
    void set_city_background(const QString& picture);
    void zoom_command(int factor);
    void grid_command();
    void kind_command(ObjectKind kind);
    void all_objects_command();
    void no_objects_command();
    // View > Objects > Other Objects; the item's mark is kept in the settings.
    void others_command();
    void no_background_command();
    void other_background_command();
    void game_map_background_command();

    // Edit and Help menus.
    void undo_command();
    void redo_command();
    QUndoStack* history() const { return session_.history(); }
    DocumentSession& session() const { return session_; }
    void delete_command();
    void select_none_command();
    void properties_command();
    void insert_command(InsertKind kind);
    void map_properties_command();
    void program_code_command();
    void kill_frenzy_command();
    void help_contents_command();
    void about_command();

    // Tools menu.
    void check_level_command();
    void renumber_level_command();

    // View > Script and Find Uses.
    void script_command();
    void find_uses_command();
    ScriptWindow* script_window() const;

    KillFrenzyWizard* kill_frenzy_wizard() const;
    HelpWindow* help_window() const;
    CheckLevelWindow* check_level_window() const;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_menus();
    void build_canvas();
    void build_window();
    void place_window();
    void reset_menus();
    void refresh_recent_menu();
    void store_recent(const RecentStores& stores);
    void read_command_line();
    bool read_and_choose(const std::string& path, const char* program);
    void offer_backup(const FoundBackup& found);
    // Whether a save may overwrite the file: asks when another program changed it.
    bool may_overwrite();
    void watch_file();
    void show_level_chooser(const LevelPresence& levels);
    void report_save_failure(const FileFailure& failure);
    void store_window_position();
    void enable_document_menus(bool enabled);
    void set_selection_items(bool enabled);
    void set_background_marks(QAction* marked);
    void apply_zoom_marks();
    bool edit_menu_usable() const;
    bool view_menu_usable() const;
    void inform(const QString& text);

    // The session's signals the window follows: the menus and the selection.
    void follow_session();
    // After Undo or Redo: `object` selected when it still exists.
    void show_history_state(std::optional<StepObject> object);

    DocumentSession& session_;
    const MissionDocument& doc_;
    const LevelState& level_;
    AppState& app_;
    MapCanvas* canvas_ = nullptr;
    OtherObjectsTracker* others_ = nullptr; // the objects of the other kinds in the level
    QMenu* car_popup_ = nullptr;
    RecentMenu recent_menu_;
    QString open_dialog_path_;
    bool ending_session_ = false;
    int zoom_mark_ = 1; // the zoom item that carries the check mark
    void close_document_windows();

    // The script window: its level, and the edits it asks for.
    void build_script_level();
    void show_script_level();
    void script_follow(const ChangedLines& changed);
    void show_script_line(ObjectKind kind, int index);
    // The line of the selected object, of the five kinds or another (0 for none).
    int selected_line() const;
    void other_properties(const OtherObject& object);
    // Opens the script view at `line` with its editor open.
    void edit_in_script(int line);
    void choose_object_line(int line);
    bool in_object_part(int line) const;
    void script_edit_line(int line, const std::string& bytes);
    void script_insert_line(int after);
    void script_delete_line(int line);
    void follow_session_for_script();
    QPointer<ScriptWindow> script_;
    std::unique_ptr<ScriptLevelModel> script_level_;
    ChangedLines script_changes_; // told by the session, not yet taken in by the model
    QPointer<KillFrenzyWizard> wizard_;
    QPointer<HelpWindow> help_;
    QPointer<CheckLevelWindow> check_;
    QFileSystemWatcher* watcher_ = nullptr;
    bool asking_reload_ = false;
};

} // namespace morvex
