/*
 * Builds the editor's main window and joins its menus, map canvas, session and script view. Menu
 * items are QActions with fixed object names, and later code reaches their marks and enabled
 * states through action(), so the names act as keys. Start-up has a fixed order: start_program()
 * fills AppState, the constructor builds menus, canvas and session links before it sets the fresh
 * state, and start_up() shows the window and reads the command line. A level waits in
 * app_.pending_level: activating the window loads it, deactivating drops it.
 */
#include "main_window.h"

#include <filesystem>

#include <array>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSessionManager>
#include <QUndoStack>

#include "change_record.h"
#include "help_window.h"
#include "side_window.h"
#include "kill_frenzy_wizard.h"
#include "map_canvas.h"
#include "window_units.h"
#include "main_window_parts.h"
#include "prompts.h"
#include "script_level_model.h"
#include "script_window.h"
#include "shell_settings.h"
#include "small_windows.h"

// Q_INIT_RESOURCE declares a function of the global namespace, so it has to be used outside
// morvex; hence this small wrapper. It registers the compiled-in resources even when they are
// linked from a static library.
static void init_shell_resources() { Q_INIT_RESOURCE(morvex2); }

namespace morvex {

using namespace window_parts;

namespace {

// The item is owned by its menu. The name is what action() searches for, so it has to be unique
// among the window's actions.
QAction* add_item(QMenu* menu, const char* name, const QString& caption,
                  const QKeySequence& shortcut = {}) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty()) item->setShortcut(shortcut);
    return item;
}

// With parent_menu the new menu becomes a submenu and bar is not used; with null it goes on the
// bar. The menu and its title action share one name: action("edit_menu") looks for a QAction and
// so gets the title, whose enabled state decides whether the menu can be opened.
QMenu* add_menu(QWidget* owner, QMenu* parent_menu, QMenuBar* bar, const char* name,
                const QString& caption) {
    auto* menu = new QMenu(caption, owner);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    if (parent_menu) parent_menu->addMenu(menu);
    else bar->addMenu(menu);
    return menu;
}

} // namespace

void start_program(AppState& app, const std::string& command_line) {
    record_install_dir(find_install_dir());
    app.app_title = QStringLiteral("Morvex2");
    // A relative path names a file in the folder the program was started from;
    // the caption and every later use want the full path. The bytes stay as
    // given: a name that is no valid UTF-8 still names its file.
    std::error_code ignored;
    // Started in /games/a, the argument ../b/x.ini becomes /games/b/x.ini. The error_code form
    // reports failure by an empty path instead of an exception, which leaves the same value as a
    // start without arguments.
    app.command_line = command_line.empty()
                           ? command_line
                           : std::filesystem::absolute(command_line, ignored).lexically_normal().string();
}

void start_program(AppState& app, const QString& command_line) {
    start_program(app, to_path(command_line));
}

std::string command_line_of(int argc, char** argv) {
    std::string joined;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) joined += ' ';
        joined += argv[i];
    }
    return joined;
}

MainWindow::MainWindow(DocumentSession& session, AppState& app)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      session_(session), doc_(session.document()), level_(session.level()), app_(app) {
    init_shell_resources();
    setObjectName(QStringLiteral("Form1"));
    // The same picture as the desktop entry's icon.
    QIcon icon;
    icon.addFile(QStringLiteral(":/morvex2/app/morvex2-48.png"));
    icon.addFile(QStringLiteral(":/morvex2/app/morvex2-256.png"));
    setWindowIcon(icon);
    // A palette set on the window is passed on to its children, so the grey would colour the menu
    // bar too if its roles were not set back below.
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(grey);
    setAutoFillBackground(true);
    // Keeps the bar inside the window on every platform; build_window() adds its height to that of
    // the map.
    menuBar()->setNativeMenuBar(false);
    // The menu bar keeps the desktop's own colours over the grey window.
    QPalette menu_colours = menuBar()->palette();
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
        menu_colours.setColor(role, QApplication::palette().color(role));
    menuBar()->setPalette(menu_colours);
    menuBar()->setAutoFillBackground(true);

    // The order matters: build_window() marks and enables actions by name and resets the canvas,
    // so both have to exist by then. The event filter is installed after them because
    // eventFilter() uses canvas_ without a test.
    build_menus();
    build_canvas();
    follow_session_for_script();
    follow_session();
    build_window();
    place_window();
    qApp->installEventFilter(this);
    // When the desktop session ends, end_session() is told whether it may ask the user anything;
    // if it returns false, the log-out is asked to stop.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (!end_session(manager.allowsInteraction())) manager.cancel();
    });
}

// In main() the application and the session outlive the window. Both links are cut while the
// MainWindow part still exists, so that no key or session signal reaches its members during the
// base classes' destruction.
MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    disconnect(&session_, nullptr, this, nullptr);
}

// Searches all descendants by object name and gives null when nothing matches. The callers here
// use the result without a test, so renaming an item in build_menus() means renaming it at each
// use.
QAction* MainWindow::action(const QString& name) const { return findChild<QAction*>(name); }
KillFrenzyWizard* MainWindow::kill_frenzy_wizard() const { return wizard_; }
HelpWindow* MainWindow::help_window() const { return help_; }

// -- Building -----------------------------------------------------------------

void MainWindow::build_menus() {
    QMenuBar* bar = menuBar();

    QMenu* file = add_menu(this, nullptr, bar, "file_menu", QStringLiteral("&File"));
    connect(add_item(file, "new_file_menu", QStringLiteral("&New")), &QAction::triggered, this, &MainWindow::new_file);
    connect(add_item(file, "open_file_menu", QStringLiteral("&Open"), QKeySequence(Qt::CTRL | Qt::Key_O)),
            &QAction::triggered, this, &MainWindow::open_file);
    file->addSeparator();
    connect(add_item(file, "save_file_menu", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, [this] { save_file(); });
    connect(add_item(file, "save_as_file_menu", QStringLiteral("Save &As..."), QKeySequence(Qt::CTRL | Qt::Key_A)),
            &QAction::triggered, this, [this] { save_as(); });
    file->addSeparator();
    connect(add_item(file, "close_file_menu", QStringLiteral("&Close")), &QAction::triggered, this,
            [this] { close_file(); });
    file->addSeparator();
    // Entries count from 1 and start without text; refresh_recent_menu() fills and hides them.
    // They are made once and kept, so the connection with its own copy of k stays valid when the
    // list changes.
    for (int k = 1; k <= recent_file_count; ++k) {
        const QByteArray name = QStringLiteral("recent_file_menu%1").arg(k).toLatin1();
        QAction* entry = add_item(file, name.constData(), QString());
        connect(entry, &QAction::triggered, this, [this, k] { open_recent(k); });
    }
    QAction* recent_separator = file->addSeparator();
    recent_separator->setObjectName(QStringLiteral("recent_separator_file_menu"));
    connect(add_item(file, "exit_file_menu", QStringLiteral("Exit")), &QAction::triggered, this,
            &MainWindow::exit_program);

    QMenu* edit = add_menu(this, nullptr, bar, "edit_menu", QStringLiteral("&Edit"));
    // The stack keeps the items' captions ("&Undo Move Parked Car") and states;
    // the window's own commands run them.
    QAction* undo = session_.history()->createUndoAction(edit, QStringLiteral("&Undo"));
    undo->setObjectName(QStringLiteral("undo_edit_menu"));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction* redo = session_.history()->createRedoAction(edit, QStringLiteral("R&edo"));
    redo->setObjectName(QStringLiteral("redo_edit_menu"));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // createUndoAction() and createRedoAction() connect triggered to the stack itself. That link
    // is removed so that a key press does not step the stack directly as well as through
    // undo_command() or redo_command(). The links that update caption and enabled state come from
    // other signals and remain.
    for (QAction* item : {undo, redo}) {
        disconnect(item, &QAction::triggered, session_.history(), nullptr);
        edit->addAction(item);
    }
    connect(undo, &QAction::triggered, this, &MainWindow::undo_command);
    connect(redo, &QAction::triggered, this, &MainWindow::redo_command);
    edit->addSeparator();
    connect(add_item(edit, "delete_edit_menu", QStringLiteral("&Delete"), QKeySequence(Qt::Key_Delete)),
            &QAction::triggered, this, &MainWindow::delete_command);
    edit->addSeparator();
    connect(add_item(edit, "select_none_edit_menu", QStringLiteral("&Select None")), &QAction::triggered,
            this, &MainWindow::select_none_command);
    edit->addSeparator();
    connect(add_item(edit, "prop_edit_menu", QStringLiteral("&Properties"), QKeySequence(Qt::Key_F4)),
            &QAction::triggered, this, &MainWindow::properties_command);
    connect(add_item(edit, "map_prop_edit_menu", QStringLiteral("&Map Properties")), &QAction::triggered,
            this, &MainWindow::map_properties_command);
    edit->addSeparator();
    connect(add_item(edit, "program_code_edit_menu", QStringLiteral("P&rogram Code")), &QAction::triggered,
            this, &MainWindow::program_code_command);
    edit->addSeparator();
    QMenu* insert = add_menu(this, edit, bar, "insert_edit_menu", QStringLiteral("&Insert"));
    connect(add_item(insert, "kf_insert_edit_menu", QStringLiteral("Kill &Frenzy")), &QAction::triggered,
            this, &MainWindow::kill_frenzy_command);
    connect(add_item(insert, "parked_insert_edit_menu", QStringLiteral("Parked &Car")), &QAction::triggered,
            this, [this] { insert_command(InsertKind::parked); });
    connect(add_item(insert, "powerup_insert_edit_menu", QStringLiteral("Power&up")), &QAction::triggered,
            this, [this] { insert_command(InsertKind::powerup); });
    connect(add_item(insert, "player_insert_edit_menu", QStringLiteral("P&layer")), &QAction::triggered,
            this, [this] { insert_command(InsertKind::player); });

    QMenu* view = add_menu(this, nullptr, bar, "view_menu", QStringLiteral("&View"));
    QMenu* zoom = add_menu(this, view, bar, "zoom_view_menu", QStringLiteral("&Zoom"));
    const std::array<std::pair<const char*, int>, 3> zooms = {
        {{"one_zoom_view_menu", 1}, {"two_zoom_view_menu", 2}, {"four_zoom_view_menu", 4}}};
    const std::array<Qt::Key, 3> zoom_keys = {Qt::Key_F5, Qt::Key_F6, Qt::Key_F7};
    for (size_t i = 0; i < zooms.size(); ++i) {
        const int factor = zooms[i].second;
        QAction* item = add_item(zoom, zooms[i].first, QStringLiteral("&%1%").arg(factor * 100),
                                 QKeySequence(zoom_keys[i]));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, factor] { zoom_command(factor); });
    }
    QAction* grid = add_item(view, "grid_view_menu", QStringLiteral("&Grid"));
    grid->setCheckable(true);
    connect(grid, &QAction::triggered, this, &MainWindow::grid_command);
    view->addSeparator();
    QMenu* objects = add_menu(this, view, bar, "objects_view_menu", QStringLiteral("&Objects"));
    const std::array<QString, kind_count> kind_captions = {QStringLiteral("&Parked Cars"), QStringLiteral("&Future Cars"),
                                                  QStringLiteral("Power &Ups"), QStringLiteral("P&layers"),
                                                  QStringLiteral("&Triggers")};
    // kind_captions and kind_items are matched by position, so a new kind needs its caption at the
    // same index. The connection is to triggered, not toggled, so the setChecked() calls in
    // reset_menus() do not run the command.
    for (size_t i = 0; i < kind_items.size(); ++i) {
        QAction* item = add_item(objects, kind_items[i].name, kind_captions[i]);
        item->setCheckable(true);
        const ObjectKind kind = kind_items[i].kind;
        connect(item, &QAction::triggered, this, [this, kind] { kind_command(kind); });
    }
    QAction* others = add_item(objects, "others_objects_view_menu", QStringLiteral("Other Objects"));
    others->setCheckable(true);
    connect(others, &QAction::triggered, this, &MainWindow::others_command);
    objects->addSeparator();
    connect(add_item(objects, "none_objects_view_menu", QStringLiteral("&None")), &QAction::triggered, this,
            &MainWindow::no_objects_command);
    connect(add_item(objects, "all_objects_view_menu", QStringLiteral("&All")), &QAction::triggered, this,
            &MainWindow::all_objects_command);
    QMenu* back = add_menu(this, view, bar, "back_view_menu", QStringLiteral("&Background"));
    const std::array<std::tuple<const char*, QString, QString>, 3> cities = {
        {{"nyc_back_view_menu", QStringLiteral("&Liberty City"), nyc_picture},
         {"sanb_back_view_menu", QStringLiteral("San &Andreas"), sanb_picture},
         {"miami_back_view_menu", QStringLiteral("&Vice City"), miami_picture}}};
    // The picture is copied into the lambda, because the array and the bindings to it end with
    // this function.
    for (const auto& [name, caption, picture] : cities) {
        QAction* item = add_item(back, name, caption);
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, p = picture] { set_city_background(p); });
    }
    QAction* none_back = add_item(back, "none_back_view_menu", QStringLiteral("&None"));
    none_back->setCheckable(true);
    connect(none_back, &QAction::triggered, this, &MainWindow::no_background_command);
    back->addSeparator();
    connect(add_item(back, "other_back_view_menu", QStringLiteral("&Other...")), &QAction::triggered, this,
            &MainWindow::other_background_command);
    connect(add_item(back, "game_map_back_view_menu", QStringLiteral("Game &Map File...")), &QAction::triggered,
            this, &MainWindow::game_map_background_command);
    view->addSeparator();
    connect(add_item(view, "script_view_menu", QStringLiteral("&Script"), QKeySequence(Qt::Key_F9)),
            &QAction::triggered, this, &MainWindow::script_command);

    QMenu* tools = add_menu(this, nullptr, bar, "tools_menu", QStringLiteral("&Tools"));
    connect(add_item(tools, "check_level_tools_menu", QStringLiteral("&Check Level..."), QKeySequence(Qt::Key_F8)),
            &QAction::triggered, this, &MainWindow::check_level_command);
    connect(add_item(tools, "renumber_level_tools_menu", QStringLiteral("&Renumber Level...")), &QAction::triggered,
            this, &MainWindow::renumber_level_command);

    QMenu* help = add_menu(this, nullptr, bar, "help_menu", QStringLiteral("&Help"));
    connect(add_item(help, "contents_help_menu", QStringLiteral("&Contents"), QKeySequence(Qt::Key_F1)),
            &QAction::triggered, this, &MainWindow::help_contents_command);
    help->addSeparator();
    connect(add_item(help, "about_help_menu", QStringLiteral("&About")), &QAction::triggered, this,
            &MainWindow::about_command);

    // Any command ends a run of arrow presses.
    for (QMenu* menu : findChildren<QMenu*>())
        connect(menu, &QMenu::triggered, this, [this] { session_.end_key_run(); });

    // Opened by a right-button press on an icon; never in the menu bar.
    car_popup_ = new QMenu(QStringLiteral("Car Popup"), this);
    // The pop-up is made after the loop above and so is not connected by it; the right-button
    // press that opens it already ends the run of arrow presses in build_canvas().
    car_popup_->setObjectName(QStringLiteral("car_popup"));
    connect(add_item(car_popup_, "object_properties", QStringLiteral("&Properties")), &QAction::triggered,
            this, &MainWindow::properties_command);
    connect(add_item(car_popup_, "car_delete", QStringLiteral("&Delete")), &QAction::triggered, this,
            &MainWindow::delete_command);
    car_popup_->addSeparator();
    QAction* uses = add_item(car_popup_, "find_uses_popup", QStringLiteral("Find &Uses"),
                             QKeySequence(Qt::SHIFT | Qt::Key_F12));
    // The key works on the map too, not only in the pop-up.
    addAction(uses);
    connect(uses, &QAction::triggered, this, &MainWindow::find_uses_command);
}

// The canvas gets the session and the tracker before its signals are connected. Both selection
// handlers keep one order: end the key run, enable the selection items, show the script line, and
// open the pop-up last.
void MainWindow::build_canvas() {
    canvas_ = new MapCanvas(this);
    canvas_->setObjectName(QStringLiteral("map_canvas"));
    canvas_->attach(&session_);
    others_ = new OtherObjectsTracker(session_, this);
    canvas_->attach_other_objects(others_);
    setCentralWidget(canvas_);
    connect(canvas_, &MapCanvas::otherSelected, this, [this](int line, Qt::MouseButton button, QPoint global_pos) {
        session_.end_key_run();
        set_selection_items(true);
        // The script view may not exist, hence the test. Here the line comes with the signal,
        // while an object is given as kind and index and needs show_script_line() to find its
        // line.
        if (script_) script_->show_line(line);
        if (button == Qt::RightButton) car_popup_->popup(global_pos);
    });
    connect(canvas_, &MapCanvas::objectSelected, this,
            [this](ObjectKind kind, int index, Qt::MouseButton button, QPoint global_pos) {
                session_.end_key_run();
                set_selection_items(true);
                show_script_line(kind, index);
                if (button == Qt::RightButton) car_popup_->popup(global_pos);
            });
    connect(canvas_, &MapCanvas::selectionCleared, this, [this] {
        session_.end_key_run();
        action(QStringLiteral("delete_edit_menu"))->setEnabled(false);
        action(QStringLiteral("prop_edit_menu"))->setEnabled(false);
    });
    connect(canvas_, &MapCanvas::objectDoubleClicked, this, &MainWindow::properties_command);
    connect(canvas_, &MapCanvas::otherDoubleClicked, this, &MainWindow::properties_command);
    // An object whose line cannot take a move stays put; the canvas says why once.
    connect(canvas_, &MapCanvas::moveRefused, this, [this](ObjectKind, int, const QString& reason) { inform(reason); });
}

// After a removal or a change of level the selected object may be gone, so the commands that need
// one are turned off until something is selected again.
void MainWindow::follow_session() {
    connect(&session_, &DocumentSession::stepShown, this, &MainWindow::show_history_state);
    connect(&session_, &DocumentSession::objectRemoved, this, [this] { set_selection_items(false); });
    connect(&session_, &DocumentSession::levelChanged, this, [this] { set_selection_items(false); });
}

// Everything a fresh window starts with; Close runs it again.
void MainWindow::build_window() {
    canvas_->reset_view();
    setWindowTitle(app_.app_title);
    app_.install_dir = stored_install_dir();
    if (app_.install_dir.isEmpty()) app_.install_dir = find_install_dir();
    // A level still waiting from before Close would otherwise be loaded at the next activation.
    app_.pending_level.clear();
    reset_menus();

    std::array<QString, recent_file_count + 1> stored;
    for (int k = 1; k <= recent_file_count; ++k) stored[static_cast<size_t>(k)] = stored_recent_file(k);
    fill_recent_files(app_.recent_files, recent_menu_, stored);
    refresh_recent_menu();

    // Leaves an area of 512 by 512 for the map under the menu bar: a bar 22 pixels high gives a
    // window of 512 by 534.
    setFixedSize(512, 512 + menuBar()->sizeHint().height());
}

// Each axis is placed by itself. A stored 0 counts as nothing stored and centres that axis; other
// values are twips from the corner of the primary screen, so 1500 at 15 twips to the pixel is 100
// pixels in. Without a screen, 1024 by 768 is assumed.
void MainWindow::place_window() {
    const StoredPosition stored = stored_position();
    QRect screen(0, 0, 1024, 768);
    if (const QScreen* s = QGuiApplication::primaryScreen()) screen = s->geometry();
    const double screen_w = screen.width() * twips_per_pixel;
    const double screen_h = screen.height() * twips_per_pixel;
    const double left = stored.left_twips != 0 ? stored.left_twips : (screen_w - main_window_width_twips) / 2;
    const double top = stored.top_twips != 0 ? stored.top_twips : (screen_h - main_window_height_twips) / 2;
    move(screen.x() + static_cast<int>(left / twips_per_pixel),
         screen.y() + static_cast<int>(top / twips_per_pixel));
}

// Brings the menus back to the state without a document. setChecked() does not emit triggered, so
// setting the marks runs none of the commands behind them; what the canvas shows has to be set by
// a call of its own.
void MainWindow::reset_menus() {
    zoom_mark_ = 1;
    enable_document_menus(false);
    action(QStringLiteral("save_file_menu"))->setEnabled(false);
    for (const char* name : {"one_zoom_view_menu", "two_zoom_view_menu", "four_zoom_view_menu"})
        action(QLatin1String(name))->setChecked(QLatin1String(name) == QLatin1String("one_zoom_view_menu"));
    action(QStringLiteral("grid_view_menu"))->setChecked(true);
    for (const KindItem& item : kind_items) action(QLatin1String(item.name))->setChecked(true);
    // This mark comes from a stored setting, unlike the kinds above, which start switched on. The
    // canvas gets the same value so that mark and map agree.
    action(QStringLiteral("others_objects_view_menu"))->setChecked(stored_others_shown());
    canvas_->set_others_visible(stored_others_shown());
    set_background_marks(nullptr);
    set_selection_items(false);
}

// The edit, view and tools names stand for title actions, so one call closes off a whole menu,
// while the items inside keep their own enabled state. New, Open, the recent files, Exit and Help
// are left out and stay usable without a document.
void MainWindow::enable_document_menus(bool enabled) {
    action(QStringLiteral("close_file_menu"))->setEnabled(enabled);
    action(QStringLiteral("save_as_file_menu"))->setEnabled(enabled);
    action(QStringLiteral("edit_menu"))->setEnabled(enabled);
    action(QStringLiteral("view_menu"))->setEnabled(enabled);
    action(QStringLiteral("tools_menu"))->setEnabled(enabled);
}

void MainWindow::set_selection_items(bool enabled) {
    for (const char* name : {"delete_edit_menu", "prop_edit_menu", "select_none_edit_menu"})
        action(QLatin1String(name))->setEnabled(enabled);
}

// Copies recent_menu_ into the actions, so it has to run after fill_recent_files(). Unused entries
// are hidden, not deleted, so their numbers and connections remain.
void MainWindow::refresh_recent_menu() {
    for (int k = 1; k <= recent_file_count; ++k) {
        QAction* entry = action(QStringLiteral("recent_file_menu%1").arg(k));
        entry->setText(recent_menu_.captions[static_cast<size_t>(k)]);
        entry->setVisible(recent_menu_.shown[static_cast<size_t>(k)]);
    }
    action(QStringLiteral("recent_separator_file_menu"))->setVisible(recent_menu_.separator_shown);
}

void MainWindow::store_recent(const RecentStores& stores) {
    for (const auto& [k, path] : stores) store_recent_file(k, path);
}

// -- Start-up and the level chooser --------------------------------------------

void MainWindow::start_up() {
    show();
    read_command_line();
}

void MainWindow::window_activated() {
    // Passes the member itself, not a copy, so inside load_level() tag and pending_level are the
    // same string. load_level() empties it, which keeps the next activation from loading the level
    // again.
    if (!app_.pending_level.isEmpty()) load_level(app_.pending_level);
}

// A level set but not yet loaded is dropped when the window loses activation. One set while a
// dialog is already in front survives, because the deactivation has passed by then, and is loaded
// on the return.
void MainWindow::window_deactivated() { app_.pending_level.clear(); }

void MainWindow::load_level(const QString& tag) {
    BusyPointer busy(Qt::WaitCursor);
    canvas_->view().last_hscroll_value = 0;
    canvas_->view().last_vscroll_value = 0;
    enable_document_menus(true);
    action(QStringLiteral("save_file_menu"))->setEnabled(true);
    set_selection_items(false);
    // Choosing the level to edit changes nothing in the file: the history
    // starts from the level as loaded, and the map places its icons. The
    // level's reference model is built when first wanted (the script view
    // below, an edit).
    others_->forget_model();
    session_.load_level(tag.toStdString());
    setWindowTitle(app_.app_title + QStringLiteral(" - ") + shown_path(from_path(doc_.mission_path)));
    // Cleared after the last use of tag, because tag may refer to this very string; clearing it
    // earlier would hand an empty tag to the session.
    app_.pending_level.clear();
    build_script_level();
}

void MainWindow::help_contents_command() {
    // A call while the window is open reuses it and brings it to the front. Closing deletes it, so
    // help_ has to read as null by the next call for a new one to be made.
    if (!help_) {
        help_ = new HelpWindow(this);
        help_->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Read while editing: beside the map, not over it.
    show_beside(*help_, *this, QStringLiteral("HelpWindow"));
    help_->raise();
    help_->activateWindow();
}

void MainWindow::about_command() { show_about(this, app_.install_dir); }

// -- Events ----------------------------------------------------------------------

bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) window_activated();
    else if (event->type() == QEvent::WindowDeactivate) window_deactivated();
    return QMainWindow::event(event);
}

// Keys reach the window before its controls: the canvas gets every key first,
// and the key then goes on to the control that has the focus.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The filter sits on the application, so events of all its objects come through here, and most
    // leave at this test. Each path returns false, so no event is held back.
    if (event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys for dialogs, the help window and open menus belong to other top-level windows and are
    // left alone. The cast also drops the QWindow, which gets the key before the widget does.
    if (!widget || widget->window() != this) return false;
    // A key the focus widget ignores travels up through its parents and passes
    // here again at each of them. Only its first stop counts: the widget a key
    // of this window is sent to, the keyboard grabber or else the window's
    // focus widget, or the window itself when nothing in it has the focus.
    QWidget* first = QWidget::keyboardGrabber();
    if (!first) first = focusWidget();
    if (!first) first = this;
    if (widget != first) return false;
    // Just the key code is passed on, without modifiers. A held key repeats as further KeyPress
    // events, so the canvas is told of it again each time.
    canvas_->handle_window_key(static_cast<QKeyEvent*>(event)->key());
    return false;
}

} // namespace morvex
