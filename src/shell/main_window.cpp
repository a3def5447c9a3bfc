#include "main_window.h"

#include <array>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QSessionManager>

#include "help_window.h"
#include "kill_frenzy_wizard.h"
#include "level_chooser.h"
#include "city_picture.h"
#include "map_canvas.h"
#include "map_geometry.h"
#include "mission_document.h"
#include "prompts.h"
#include "properties_dialog.h"
#include "shell_settings.h"
#include "small_windows.h"

static void init_shell_resources() { Q_INIT_RESOURCE(morvex2); }

namespace morvex {

namespace {

const QString mission_filter = QStringLiteral("Mission.ini files (*.ini)|*.ini");
const QString picture_filter = QStringLiteral(
    "All Picture Files |*.Bmp;*.Dib;*.wmf;*.emf;*.ico;*.cur|Bitmaps(*.bmp;*.dib)|*.bmp;*.dib|"
    "Metafiles(*.Wmf;*.Emf)|*.wmf;*.emf|Icons(*.Ico;*.Cur)|*.ico;*.cur|All Files(*.*)|*.*");
const QString nyc_picture = QStringLiteral("\\images\\nyc.cmp.bmp");
const QString sanb_picture = QStringLiteral("\\images\\sanb.cmp.bmp");
const QString miami_picture = QStringLiteral("\\images\\miami.cmp.bmp");

// The window's outer size as the old editors laid it out: 512 pixels each way
// plus allowances for the border, the caption and the menu bar. Centring uses it.
constexpr double outer_width_twips = 512 * twips_per_pixel_x + 120;
constexpr double outer_height_twips = 512 * twips_per_pixel_y + 690;

// The lines a new document starts with: level 1 with its map line and
// settings, an empty object part, and a program part holding one statement.
constexpr std::array<const char*, 12> new_document = {
    "[1]", "Easy Liberty City NEW, 22, nyc.cmp, 0,", "100 1 1 1 1 0", "", "", "", "", "-1", "",
    "0 DONOWT 0 0 0 0 0", "", "-1"};

// The Objects menu's kind items in menu order, with their object kinds.
struct KindItem {
    const char* name;
    int kind;
};
constexpr std::array<KindItem, 5> kind_items = {{{"parked_objects_view_menu", 1},
                                                  {"future_objects_view_menu", 5},
                                                  {"powerups_objects_view_menu", 2},
                                                  {"players_objects_view_menu", 3},
                                                  {"triggers_objects_view_menu", 4}}};

// Reading, loading and inserting show the hourglass; saving, closing and
// deleting the arrow with the hourglass. The pointer is normal again when the
// command ends, and the prompts show it normal over their messages.
class BusyPointer {
public:
    explicit BusyPointer(Qt::CursorShape shape) { QApplication::setOverrideCursor(shape); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

QString from_path(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string to_path(const QString& path) { return QFile::encodeName(path).toStdString(); }

bool file_exists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

QAction* add_item(QMenu* menu, const char* name, const QString& caption,
                  const QKeySequence& shortcut = {}) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty()) item->setShortcut(shortcut);
    return item;
}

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

void start_program(AppState& app, const QString& command_line) {
    record_install_dir(find_install_dir());
    app.app_title = QStringLiteral("Morvex2");
    app.command_line = command_line;
}

MainWindow::MainWindow(MissionDocument& doc, LevelState& level, AppState& app)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      doc_(doc), level_(level), app_(app) {
    init_shell_resources();
    setObjectName(QStringLiteral("Form1"));
    // The same picture as the desktop entry's icon.
    QIcon icon;
    icon.addFile(QStringLiteral(":/morvex2/app/morvex2-48.png"));
    icon.addFile(QStringLiteral(":/morvex2/app/morvex2-256.png"));
    setWindowIcon(icon);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    setFont(font);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(grey);
    setAutoFillBackground(true);
    menuBar()->setNativeMenuBar(false);
    // The menu bar keeps the desktop's own colours over the grey window.
    QPalette menu_colours = menuBar()->palette();
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
        menu_colours.setColor(role, QApplication::palette().color(role));
    menuBar()->setPalette(menu_colours);
    menuBar()->setAutoFillBackground(true);

    build_menus();
    build_window();
    place_window();
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (!end_session(manager.allowsInteraction())) manager.cancel();
    });
}

MainWindow::~MainWindow() { qApp->removeEventFilter(this); }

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
    const std::array<QString, 5> kind_captions = {QStringLiteral("&Parked Cars"), QStringLiteral("&Future Cars"),
                                                  QStringLiteral("Power &Ups"), QStringLiteral("P&layers"),
                                                  QStringLiteral("&Triggers")};
    for (size_t i = 0; i < kind_items.size(); ++i) {
        QAction* item = add_item(objects, kind_items[i].name, kind_captions[i]);
        item->setCheckable(true);
        const int kind = kind_items[i].kind;
        connect(item, &QAction::triggered, this, [this, kind] { kind_command(kind); });
    }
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

    QMenu* help = add_menu(this, nullptr, bar, "help_menu", QStringLiteral("&Help"));
    connect(add_item(help, "contents_help_menu", QStringLiteral("&Contents"), QKeySequence(Qt::Key_F1)),
            &QAction::triggered, this, &MainWindow::help_contents_command);
    help->addSeparator();
    connect(add_item(help, "about_help_menu", QStringLiteral("&About")), &QAction::triggered, this,
            &MainWindow::about_command);

    // Opened by a right-button press on an icon; never in the menu bar.
    car_popup_ = new QMenu(QStringLiteral("Car Popup"), this);
    car_popup_->setObjectName(QStringLiteral("car_popup"));
    connect(add_item(car_popup_, "object_properties", QStringLiteral("&Properties")), &QAction::triggered,
            this, &MainWindow::properties_command);
    connect(add_item(car_popup_, "car_delete", QStringLiteral("&Delete")), &QAction::triggered, this,
            &MainWindow::delete_command);
}

// Everything a fresh window starts with; Close runs it again in place.
void MainWindow::build_window() {
    // Replacing the central widget deletes the old canvas with its icons.
    canvas_ = new MapCanvas(this);
    canvas_->setObjectName(QStringLiteral("map_canvas"));
    canvas_->attach(&doc_, &level_);
    setCentralWidget(canvas_);
    connect(canvas_, &MapCanvas::objectSelected, this,
            [this](int, int, Qt::MouseButton button, QPoint global_pos) {
                set_selection_items(true);
                if (button == Qt::RightButton) car_popup_->popup(global_pos);
            });
    connect(canvas_, &MapCanvas::selectionCleared, this, [this] {
        action(QStringLiteral("delete_edit_menu"))->setEnabled(false);
        action(QStringLiteral("prop_edit_menu"))->setEnabled(false);
    });

    setWindowTitle(app_.app_title);
    app_.install_dir = stored_install_dir();
    if (app_.install_dir.isEmpty()) app_.install_dir = find_install_dir();
    app_.pending_level.clear();
    reset_menus();

    std::array<QString, recent_file_count + 1> stored;
    for (int k = 1; k <= recent_file_count; ++k) stored[static_cast<size_t>(k)] = stored_recent_file(k);
    fill_recent_files(app_.recent_files, recent_menu_, stored);
    refresh_recent_menu();

    setFixedSize(512, 512 + menuBar()->sizeHint().height());
}

void MainWindow::place_window() {
    const StoredPosition stored = stored_position();
    QRect screen(0, 0, 1024, 768);
    if (const QScreen* s = QGuiApplication::primaryScreen()) screen = s->geometry();
    const double screen_w = screen.width() * twips_per_pixel_x;
    const double screen_h = screen.height() * twips_per_pixel_y;
    const double left = stored.left_twips != 0 ? stored.left_twips : (screen_w - outer_width_twips) / 2;
    const double top = stored.top_twips != 0 ? stored.top_twips : (screen_h - outer_height_twips) / 2;
    move(screen.x() + static_cast<int>(left / twips_per_pixel_x),
         screen.y() + static_cast<int>(top / twips_per_pixel_y));
}

void MainWindow::reset_menus() {
    zoom_mark_ = 1;
    enable_document_menus(false);
    action(QStringLiteral("save_file_menu"))->setEnabled(false);
    for (const char* name : {"one_zoom_view_menu", "two_zoom_view_menu", "four_zoom_view_menu"})
        action(QLatin1String(name))->setChecked(QLatin1String(name) == QLatin1String("one_zoom_view_menu"));
    action(QStringLiteral("grid_view_menu"))->setChecked(true);
    for (const KindItem& item : kind_items) action(QLatin1String(item.name))->setChecked(true);
    set_background_marks(nullptr);
    set_selection_items(false);
}

void MainWindow::enable_document_menus(bool enabled) {
    action(QStringLiteral("close_file_menu"))->setEnabled(enabled);
    action(QStringLiteral("save_as_file_menu"))->setEnabled(enabled);
    action(QStringLiteral("edit_menu"))->setEnabled(enabled);
    action(QStringLiteral("view_menu"))->setEnabled(enabled);
}

void MainWindow::set_selection_items(bool enabled) {
    for (const char* name : {"delete_edit_menu", "prop_edit_menu", "select_none_edit_menu"})
        action(QLatin1String(name))->setEnabled(enabled);
}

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
    doc_.mission_path = to_path(path);
    read_and_choose(path, "Morvex2");
}

void MainWindow::read_and_choose(const QString& path, const char* program) {
    ReadOutcome outcome;
    {
        BusyPointer busy(Qt::WaitCursor);
        outcome = read_mission_file(doc_, to_path(path));
    }
    if (!outcome.ok()) {
        if (outcome.failure->kind == FailureKind::too_large) {
            // Both messages, and then the editor goes on with no document: nothing
            // was changed, so there is no reason to end the program.
            for (const std::string& text : too_large_messages(to_path(path), program))
                inform(QString::fromStdString(text));
        } else {
            inform(QString::fromStdString(error_message(*outcome.failure)));
        }
        doc_.line_count = 0;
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

void MainWindow::window_activated() {
    if (!app_.pending_level.isEmpty()) load_level(app_.pending_level);
}

void MainWindow::window_deactivated() { app_.pending_level.clear(); }

void MainWindow::load_level(const QString& tag) {
    BusyPointer busy(Qt::WaitCursor);
    const std::string level_tag = tag.toStdString();
    LevelScan scan = scan_level(doc_, level_tag);
    level_.object_tables = scan.object_tables;
    canvas_->view().last_hscroll_value = 0;
    canvas_->view().last_vscroll_value = 0;
    level_.selection.clear();

    enable_document_menus(true);
    action(QStringLiteral("save_file_menu"))->setEnabled(true);
    set_selection_items(false);

    level_.current_level = level_tag;
    setWindowTitle(app_.app_title + QStringLiteral(" - ") + from_path(doc_.mission_path));
    if (scan.level_line) level_.level_line = *scan.level_line;
    for (const ScannedObject& object : scan.objects)
        canvas_->place_icon(object.kind, object.index, object.x, object.y);
    app_.pending_level.clear();
}

// -- File commands -------------------------------------------------------------

SaveQuestion MainWindow::ask_to_save() {
    if (!doc_.document_modified) return SaveQuestion::go_on;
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
    doc_.document_modified = false;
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
// are gone it must not write its frenzy into whatever comes next.
void MainWindow::close_kill_frenzy_wizard() {
    if (wizard_) wizard_->close();
}

void MainWindow::new_file() {
    if (ask_to_save() != SaveQuestion::go_on) return;
    close_kill_frenzy_wizard();
    canvas_->clear_icons();
    level_.object_tables.clear();
    // The view stays at its zoom; the bars go back to 0 so that the remembered
    // values the next scroll works from are the bars' own.
    canvas_->vscroll()->setValue(0);
    canvas_->hscroll()->setValue(0);
    canvas_->view().last_hscroll_value = 0;
    canvas_->view().last_vscroll_value = 0;

    enable_document_menus(true);
    set_selection_items(false);
    set_city_background(nyc_picture);

    level_.current_level = "[1]";
    doc_.mission_lines.assign(table_size, std::string());
    level_.selection.clear();
    app_.pending_level.clear();
    doc_.document_modified = true;
    for (size_t i = 0; i < new_document.size(); ++i) doc_.line(static_cast<int>(i) + 1) = new_document[i];
    doc_.line_count = static_cast<int>(new_document.size());
    doc_.mission_path.clear();
    // The scans of the edit commands start at the level's header, entry 1.
    level_.level_line = 1;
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
    doc_.mission_path = to_path(*chosen);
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
    doc_.mission_path = to_path(path);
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
    close_kill_frenzy_wizard();
    build_window();
    repaint();
    doc_.line_count = 0;
    doc_.document_modified = false;
    return true;
}

void MainWindow::report_write_failure(const FileFailure& failure) {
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
        failure = write_mission_file(doc_, doc_.mission_path);
    }
    if (failure) {
        report_write_failure(*failure);
        return false;
    }
    doc_.document_modified = false;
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
    doc_.mission_path = to_path(path);
    std::optional<FileFailure> failure;
    {
        BusyPointer busy(Qt::BusyCursor);
        failure = write_mission_file(doc_, doc_.mission_path);
    }
    if (failure) {
        // The document stays open and unsaved, under its old name.
        doc_.mission_path = previous_path;
        report_write_failure(*failure);
        return SaveAsResult::failed;
    }
    doc_.document_modified = false;
    return SaveAsResult::saved;
}

// -- View menu -------------------------------------------------------------------

bool MainWindow::view_menu_usable() const { return action(QStringLiteral("view_menu"))->isEnabled(); }
bool MainWindow::edit_menu_usable() const { return action(QStringLiteral("edit_menu"))->isEnabled(); }

void MainWindow::set_background_marks(QAction* marked) {
    for (const char* name : {"nyc_back_view_menu", "sanb_back_view_menu", "miami_back_view_menu", "none_back_view_menu"}) {
        QAction* item = action(QLatin1String(name));
        item->setChecked(item == marked);
    }
}

void MainWindow::set_city_background(const QString& picture) {
    // A picture rendered from the user's own copy of the game's city map comes
    // before the placeholder we ship. A missing or unreadable picture leaves
    // the map on the window's grey.
    const QImage image(user_city_picture(picture).value_or(install_path(app_.install_dir, picture)));
    if (image.isNull()) canvas_->clear_background();
    else canvas_->set_background(image);
    const char* name = picture == sanb_picture    ? "sanb_back_view_menu"
                       : picture == miami_picture ? "miami_back_view_menu"
                                                  : "nyc_back_view_menu";
    set_background_marks(action(QLatin1String(name)));
}

void MainWindow::no_background_command() {
    canvas_->clear_background();
    set_background_marks(action(QStringLiteral("none_back_view_menu")));
}

void MainWindow::other_background_command() {
    FileRequest request;
    request.mode = FileRequest::Mode::open;
    request.title = QStringLiteral("Load Background Picture");
    request.filter = picture_filter;
    const std::optional<QString> chosen = app_.prompts->choose_file(this, request);
    if (!chosen) return;
    QImage image;
    {
        BusyPointer busy(Qt::WaitCursor);
        QImageReader reader(*chosen);
        image = reader.read();
    }
    if (image.isNull()) {
        // 53: the file is gone; 481: it is not a picture this program can read
        // (metafiles among them).
        const int number = QFileInfo::exists(*chosen) ? 481 : 53;
        inform(QStringLiteral("An error has occured while trying to load that picture(%1). Try loading it "
                              "in to paintbrush before trying again")
                   .arg(number));
        return;
    }
    canvas_->set_background(image);
}

void MainWindow::game_map_background_command() {
    FileRequest request;
    request.mode = FileRequest::Mode::open;
    request.title = QStringLiteral("Open A Game Map File");
    request.filter = QStringLiteral("City map files (*.cmp)|*.cmp");
    const std::optional<QString> chosen = app_.prompts->choose_file(this, request);
    if (!chosen) return;
    CityPictureImport imported;
    {
        BusyPointer busy(Qt::WaitCursor);
        imported = import_city_map_picture(*chosen);
    }
    if (!imported.ok()) {
        inform(QStringLiteral("That city map file could not be read: %1").arg(imported.error));
        return;
    }
    // As with Other..., no mark changes: the picture is shown as it is.
    canvas_->set_background(imported.picture);
}

void MainWindow::apply_zoom_marks() {
    const int zoom = zoom_mark_;
    action(QStringLiteral("one_zoom_view_menu"))->setChecked(zoom == 1);
    action(QStringLiteral("two_zoom_view_menu"))->setChecked(zoom == 2);
    action(QStringLiteral("four_zoom_view_menu"))->setChecked(zoom == 4);
}

void MainWindow::zoom_command(int factor) {
    if (!view_menu_usable()) return apply_zoom_marks();
    canvas_->select_none();
    if (zoom_mark_ != factor) {
        canvas_->apply_zoom(factor);
        zoom_mark_ = factor;
    }
    apply_zoom_marks();
}

void MainWindow::grid_command() {
    QAction* grid = action(QStringLiteral("grid_view_menu"));
    canvas_->set_grid_shown(grid->isChecked());
    canvas_->view().grid_shown = grid->isChecked();
}

// The item's check mark has already been inverted when this runs.
void MainWindow::kind_command(int kind) {
    for (const KindItem& item : kind_items)
        if (item.kind == kind) canvas_->set_kind_visible(kind, action(QLatin1String(item.name))->isChecked());
}

void MainWindow::all_objects_command() {
    for (const KindItem& item : kind_items) {
        QAction* entry = action(QLatin1String(item.name));
        if (entry->isChecked()) continue;
        entry->setChecked(true);
        kind_command(item.kind);
    }
}

void MainWindow::no_objects_command() {
    for (const KindItem& item : kind_items) {
        QAction* entry = action(QLatin1String(item.name));
        if (!entry->isChecked()) continue;
        entry->setChecked(false);
        kind_command(item.kind);
    }
}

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

void MainWindow::help_contents_command() {
    if (!help_) {
        help_ = new HelpWindow(this);
        help_->setAttribute(Qt::WA_DeleteOnClose);
    }
    help_->show();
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
    if (event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return false;
    // A key the focus widget ignores travels up through its parents and passes
    // here again at each of them. Only its first stop counts: the widget a key
    // of this window is sent to, the keyboard grabber or else the window's
    // focus widget, or the window itself when nothing in it has the focus.
    QWidget* first = QWidget::keyboardGrabber();
    if (!first) first = focusWidget();
    if (!first) first = this;
    if (widget != first) return false;
    canvas_->handle_window_key(static_cast<QKeyEvent*>(event)->key());
    return false;
}

} // namespace morvex
