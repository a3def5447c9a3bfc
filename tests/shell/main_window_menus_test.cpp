// The menus of a freshly built window, and the View menu's commands.
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "main_window_fixture.h"
#include "map_geometry.h"

namespace morvex::test {
namespace {

// One row of the table below. The name is both the key for finding the action and the suffix of
// the generated test's name, so it must be unique and hold only letters, digits and underscores.
struct MenuItemCase {
    const char* name;
    const char* caption;
    const char* shortcut;
    bool enabled;
    bool checkable;
    bool checked;
};

// WindowTest already brings the googletest base class, so only the parameter interface is added,
// not TestWithParam, which would bring that base in a second time.
class FreshMenuTest : public WindowTest, public ::testing::WithParamInterface<MenuItemCase> {};

// No level is opened here, so the expected states are those of the window straight after it is
// built.
TEST_P(FreshMenuTest, CaptionShortcutAndStateAsBuilt) {
    const MenuItemCase& c = GetParam();
    make_window();
    QAction* a = item(c.name);
    // A fatal check, because the lines after it dereference the action.
    ASSERT_NE(a, nullptr);
    // The text is compared with its "&", so a changed mnemonic letter fails as well as a changed
    // word.
    EXPECT_EQ(a->text(), QString::fromUtf8(c.caption));
    EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromUtf8(c.shortcut)));
    EXPECT_EQ(a->isEnabled(), c.enabled);
    EXPECT_EQ(a->isCheckable(), c.checkable);
    EXPECT_EQ(a->isChecked(), c.checked);
}

// The enabled flag is the item's own, not that of the menu it sits in: Map Properties is expected
// enabled while the Edit menu that holds it is disabled. Before a level is open the 100 % zoom,
// the grid and the five object kinds are checked, but none of the four background marks is. An
// action added to the window is not covered until it gets a row here.
INSTANTIATE_TEST_SUITE_P(
    Items, FreshMenuTest,
    ::testing::Values(
        MenuItemCase{"file_menu", "&File", "", true, false, false},
        MenuItemCase{"new_file_menu", "&New", "", true, false, false},
        MenuItemCase{"open_file_menu", "&Open", "Ctrl+O", true, false, false},
        MenuItemCase{"save_file_menu", "&Save", "Ctrl+S", false, false, false},
        MenuItemCase{"save_as_file_menu", "Save &As...", "Ctrl+A", false, false, false},
        MenuItemCase{"close_file_menu", "&Close", "", false, false, false},
        MenuItemCase{"exit_file_menu", "Exit", "", true, false, false},
        MenuItemCase{"edit_menu", "&Edit", "", false, false, false},
        MenuItemCase{"delete_edit_menu", "&Delete", "Del", false, false, false},
        MenuItemCase{"select_none_edit_menu", "&Select None", "", false, false, false},
        MenuItemCase{"prop_edit_menu", "&Properties", "F4", false, false, false},
        MenuItemCase{"map_prop_edit_menu", "&Map Properties", "", true, false, false},
        MenuItemCase{"program_code_edit_menu", "P&rogram Code", "", true, false, false},
        MenuItemCase{"insert_edit_menu", "&Insert", "", true, false, false},
        MenuItemCase{"kf_insert_edit_menu", "Kill &Frenzy", "", true, false, false},
        MenuItemCase{"parked_insert_edit_menu", "Parked &Car", "", true, false, false},
        MenuItemCase{"powerup_insert_edit_menu", "Power&up", "", true, false, false},
        MenuItemCase{"player_insert_edit_menu", "P&layer", "", true, false, false},
        MenuItemCase{"view_menu", "&View", "", false, false, false},
        MenuItemCase{"zoom_view_menu", "&Zoom", "", true, false, false},
        MenuItemCase{"one_zoom_view_menu", "&100%", "F5", true, true, true},
        MenuItemCase{"two_zoom_view_menu", "&200%", "F6", true, true, false},
        MenuItemCase{"four_zoom_view_menu", "&400%", "F7", true, true, false},
        MenuItemCase{"grid_view_menu", "&Grid", "", true, true, true},
        MenuItemCase{"objects_view_menu", "&Objects", "", true, false, false},
        MenuItemCase{"parked_objects_view_menu", "&Parked Cars", "", true, true, true},
        MenuItemCase{"future_objects_view_menu", "&Future Cars", "", true, true, true},
        MenuItemCase{"powerups_objects_view_menu", "Power &Ups", "", true, true, true},
        MenuItemCase{"players_objects_view_menu", "P&layers", "", true, true, true},
        MenuItemCase{"triggers_objects_view_menu", "&Triggers", "", true, true, true},
        MenuItemCase{"none_objects_view_menu", "&None", "", true, false, false},
        MenuItemCase{"all_objects_view_menu", "&All", "", true, false, false},
        MenuItemCase{"back_view_menu", "&Background", "", true, false, false},
        MenuItemCase{"nyc_back_view_menu", "&Liberty City", "", true, true, false},
        MenuItemCase{"sanb_back_view_menu", "San &Andreas", "", true, true, false},
        MenuItemCase{"miami_back_view_menu", "&Vice City", "", true, true, false},
        MenuItemCase{"none_back_view_menu", "&None", "", true, true, false},
        MenuItemCase{"other_back_view_menu", "&Other...", "", true, false, false},
        MenuItemCase{"tools_menu", "&Tools", "", false, false, false},
        MenuItemCase{"check_level_tools_menu", "&Check Level...", "F8", true, false, false},
        MenuItemCase{"renumber_level_tools_menu", "&Renumber Level...", "", true, false, false},
        MenuItemCase{"help_menu", "&Help", "", true, false, false},
        MenuItemCase{"contents_help_menu", "&Contents", "F1", true, false, false},
        MenuItemCase{"about_help_menu", "&About", "", true, false, false},
        MenuItemCase{"object_properties", "&Properties", "", true, false, false},
        MenuItemCase{"car_delete", "&Delete", "", true, false, false}),
    [](const auto& p) { return std::string(p.param.name); });

// The captions of a menu's entries in order, "-" for a separator.
QStringList entries(const QMenu* menu) {
    QStringList out;
    // actions() also returns hidden entries, so what is expected below includes actions the user
    // does not see.
    for (const QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

TEST_F(WindowTest, MenusHoldTheirEntriesInOrder) {
    MainWindow& w = make_window();
    QStringList bar;
    for (const QAction* a : w.menuBar()->actions()) bar << a->text();
    EXPECT_EQ(bar, (QStringList{"&File", "&Edit", "&View", "&Tools", "&Help"}));
    // The type argument limits the search to QMenu objects, so an action that has the same object
    // name is not returned by mistake.
    auto menu = [&](const char* name) { return w.findChild<QMenu*>(QLatin1String(name)); };
    EXPECT_EQ(entries(menu("file_menu")),
              (QStringList{"&New", "&Open", "-", "&Save", "Save &As...", "-", "&Close", "-", "", "", "", "", "-", "Exit"}));
    EXPECT_EQ(entries(menu("edit_menu")),
              (QStringList{"&Undo", "R&edo", "-", "&Delete", "-", "&Select None", "-", "&Properties", "&Map Properties", "-", "P&rogram Code", "-", "&Insert"}));
    EXPECT_EQ(entries(menu("insert_edit_menu")), (QStringList{"Kill &Frenzy", "Parked &Car", "Power&up", "P&layer"}));
    EXPECT_EQ(entries(menu("view_menu")), (QStringList{"&Zoom", "&Grid", "-", "&Objects", "&Background", "-", "&Script"}));
    EXPECT_EQ(entries(menu("zoom_view_menu")), (QStringList{"&100%", "&200%", "&400%"}));
    EXPECT_EQ(entries(menu("objects_view_menu")),
              (QStringList{"&Parked Cars", "&Future Cars", "Power &Ups", "P&layers", "&Triggers", "Other Objects", "-", "&None", "&All"}));
    EXPECT_EQ(entries(menu("back_view_menu")),
              (QStringList{"&Liberty City", "San &Andreas", "&Vice City", "&None", "-", "&Other...", "Game &Map File..."}));
    EXPECT_EQ(entries(menu("tools_menu")), (QStringList{"&Check Level...", "&Renumber Level..."}));
    EXPECT_EQ(item("check_level_tools_menu")->shortcut(), QKeySequence(Qt::Key_F8));
    EXPECT_EQ(entries(menu("help_menu")), (QStringList{"&Contents", "-", "&About"}));
    // The car popup is not in the menu bar, so it is reached through its own accessor and compared
    // by title as well as by entries.
    EXPECT_EQ(w.car_popup()->title(), QStringLiteral("Car Popup"));
    EXPECT_EQ(entries(w.car_popup()), (QStringList{"&Properties", "&Delete", "-", "Find &Uses"}));
    // The four recent-file slots are in the File list above even though they are hidden, which is
    // why visibility is checked separately. The temporary byte array lives until the end of the
    // full expression, so the pointer passed to item() stays valid during the call.
    for (int k = 1; k <= 4; ++k) EXPECT_FALSE(item(QStringLiteral("recent_file_menu%1").arg(k).toLatin1().constData())->isVisible());
    EXPECT_FALSE(item("recent_separator_file_menu")->isVisible());
}

// Follows one load through everything it touches: the level state, the tables of objects, the
// pending level, the title, the menus and the background mark.
TEST_F(WindowTest, LoadingALevelPutsTheWindowIntoItsEditingState) {
    const std::string path = write_file("two.ini", two_level_file());
    make_window();
    open_level(path, 1);
    EXPECT_EQ(level.current_level, "[1]");
    EXPECT_EQ(level.level_line, 1);
    EXPECT_EQ(level.object_tables.count(ObjectKind::parked_car), 3);
    EXPECT_EQ(level.object_tables.count(ObjectKind::player), 1);
    EXPECT_EQ(level.object_tables.count(ObjectKind::trigger), 1);
    EXPECT_EQ(level.object_tables.of(ObjectKind::parked_car), (std::vector<int>{5, 6, 8}));
    EXPECT_TRUE(app.pending_level.isEmpty());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Morvex2 - ") + QString::fromStdString(path));
    // Save, Save As, Close and the Edit, View and Tools menus are disabled in a fresh window; the
    // load is what enables them.
    for (const char* on : {"close_file_menu", "save_file_menu", "save_as_file_menu", "edit_menu", "view_menu", "tools_menu"})
        EXPECT_TRUE(item(on)->isEnabled()) << on;
    // These three depend on a selection, and loading a level selects nothing.
    for (const char* off : {"delete_edit_menu", "prop_edit_menu", "select_none_edit_menu"})
        EXPECT_FALSE(item(off)->isEnabled()) << off;
    // Loading must not count as an edit, although it fills the tables and places the icons.
    EXPECT_FALSE(session.modified());
    // A fresh window marks no background, so this check mark comes from the load.
    EXPECT_TRUE(item("nyc_back_view_menu")->isChecked());
}

TEST_F(WindowTest, IconsStandOnTheirBlocksAndTheLaterLineLiesOnTop) {
    const std::string path = write_file("two.ini", two_level_file());
    make_window();
    open_level(path, 1);
    MapCanvas* canvas = window->canvas();
    ASSERT_EQ(canvas->icon_count(ObjectKind::parked_car), 3);
    ASSERT_EQ(canvas->icon_count(ObjectKind::player), 1);
    // The last argument is the zoom factor. The expected place is worked out from the block with
    // the same conversion at each zoom, so the test does not depend on a fixed number of twips.
    EXPECT_EQ(canvas->icon_position(ObjectKind::parked_car, 1), QPointF(block_to_twips_x(10, 1), block_to_twips_y(20, 1)));
    EXPECT_EQ(canvas->icon_position(ObjectKind::parked_car, 3), QPointF(block_to_twips_x(200, 1), block_to_twips_y(40, 1)));
    EXPECT_EQ(canvas->icon_position(ObjectKind::player, 1), QPointF(block_to_twips_x(128, 1), block_to_twips_y(128, 1)));
    // Cars 1 and 2 share block (10, 20): pixel (21, 41) lies inside both icons.
    const auto top = canvas->icon_at(QPoint(21, 41));
    ASSERT_TRUE(top.has_value());
    EXPECT_EQ(*top, std::make_pair(ObjectKind::parked_car, 2));
}

// A comment inside the co-ordinates: the level's load puts the icon where
// the whole line's co-ordinates put it, as every later placing of the icon
// (an Undo, an insert) does.
TEST_F(WindowTest, AnIconWhoseLineHoldsACommentStandsWhereTheWholeLinePutsIt) {
    // The comment holds a number and a comma of its own, so code that split the co-ordinates at
    // commas without regard to the braces would find 99 where the second co-ordinate belongs.
    const std::string commented = "6 1 (30,{ 99, }40,4) PARKED 4 0";
    const std::string path = write_file("commented.ini",
                                        crlf({"[1]", "Test Run, 22, nyc.cmp, 0,", "100 1 1 1 1 0",
                                              "5 1 (10,20,4) PARKED 3 0", commented, "-1", "20 DONOWT 0 0 0 0 0", "-1"}));
    make_window();
    open_level(path, 1);
    MapCanvas* canvas = window->canvas();
    ASSERT_EQ(canvas->icon_count(ObjectKind::parked_car), 2);
    // The expected block comes from object_block on the whole line, not from numbers written here,
    // so the test ties the load to the same reading of the line that the function gives.
    const auto [x, y] = object_block(commented);
    EXPECT_EQ(canvas->icon_position(ObjectKind::parked_car, 2), QPointF(block_to_twips_x(x, 1), block_to_twips_y(y, 1)));
    // The plain car on the line before serves as a control: the comment must not disturb its
    // neighbour.
    EXPECT_EQ(canvas->icon_position(ObjectKind::parked_car, 1), QPointF(block_to_twips_x(10, 1), block_to_twips_y(20, 1)));
}

TEST_F(WindowTest, ThePendingLevelLoadsOnActivationOnceAndIsForgottenOnDeactivation) {
    const std::string path = write_file("two.ini", two_level_file());
    MainWindow& w = make_window();
    // Reads the file and sets its path without opening a level, so that activation alone can be
    // what loads one.
    ASSERT_TRUE(session.read_file(path).ok());
    session.set_path(path);

    app.pending_level = QStringLiteral("[1104]");
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and its effect can be checked on the next line.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&w, &deactivate);
    EXPECT_TRUE(app.pending_level.isEmpty());
    // The pending level was dropped, not loaded: there is still no current level.
    EXPECT_TRUE(level.current_level.get().empty());

    // It has to be set again, because the deactivation has just cleared it.
    app.pending_level = QStringLiteral("[1104]");
    QEvent activate_event(QEvent::WindowActivate);
    QApplication::sendEvent(&w, &activate_event);
    EXPECT_EQ(level.current_level, "[1104]");
    EXPECT_EQ(level.object_tables.count(ObjectKind::powerup), 1);
    EXPECT_TRUE(app.pending_level.isEmpty());
    // Coming back from another program does not load it again.
    QApplication::sendEvent(&w, &activate_event);
    // The count would have become 2 if a second load had added to the tables. The pending level
    // was emptied by the first activation, so the second one finds nothing to load.
    EXPECT_EQ(level.object_tables.count(ObjectKind::powerup), 1);
}

TEST_F(WindowTest, ZoomItemsKeepExactlyOneCheckAndTheCheckedOneChangesNothing) {
    const std::string path = write_file("two.ini", two_level_file());
    make_window();
    open_level(path, 1);
    // The results are in the order 100 %, 200 %, 400 %, so {false, false, true} means that 400 %
    // alone is checked.
    auto checks = [&] {
        return std::vector<bool>{item("one_zoom_view_menu")->isChecked(), item("two_zoom_view_menu")->isChecked(),
                                 item("four_zoom_view_menu")->isChecked()};
    };
    item("one_zoom_view_menu")->trigger();
    EXPECT_EQ(checks(), (std::vector<bool>{true, false, false}));
    item("four_zoom_view_menu")->trigger();
    EXPECT_EQ(checks(), (std::vector<bool>{false, false, true}));
    // Triggering a lone checkable action flips its check. A second trigger of the same zoom must
    // therefore not leave the menu with no zoom checked.
    item("four_zoom_view_menu")->trigger();
    EXPECT_EQ(checks(), (std::vector<bool>{false, false, true}));
    item("two_zoom_view_menu")->trigger();
    EXPECT_EQ(checks(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(window->canvas()->view().zoom_factor, 2);
    // The zoom has to move the icons too: block (10,20) is now converted with factor 2.
    EXPECT_EQ(window->canvas()->icon_position(ObjectKind::parked_car, 1), QPointF(block_to_twips_x(10, 2), block_to_twips_y(20, 2)));
}

// The steps share one window and build on one another: one kind off, then none, then all, and last
// the stacking order. A step moved elsewhere would start from different checks.
TEST_F(WindowTest, ObjectItemsSwitchTheirKindAndAllAndNoneWalkTheMenu) {
    const std::string path = write_file("two.ini", two_level_file());
    make_window();
    open_level(path, 1);
    MapCanvas* canvas = window->canvas();
    item("parked_objects_view_menu")->trigger();
    EXPECT_FALSE(item("parked_objects_view_menu")->isChecked());
    EXPECT_FALSE(canvas->icon_visible(ObjectKind::parked_car, 1));
    // Only the parked cars were switched off, so the player's icon must still show.
    EXPECT_TRUE(canvas->icon_visible(ObjectKind::player, 1));
    item("none_objects_view_menu")->trigger();
    for (const char* kind : {"parked_objects_view_menu", "future_objects_view_menu", "powerups_objects_view_menu",
                             "players_objects_view_menu", "triggers_objects_view_menu"})
        EXPECT_FALSE(item(kind)->isChecked()) << kind;
    EXPECT_FALSE(canvas->icon_visible(ObjectKind::player, 1));
    // None is a command and not a state, so it carries no check mark even after it has been used.
    EXPECT_FALSE(item("none_objects_view_menu")->isChecked());
    // All goes through the kinds in menu order, so Parked Cars come back before Triggers. That is
    // why the trigger still lies on top in the check below, although the cars have been off and
    // on.
    item("all_objects_view_menu")->trigger();
    for (const char* kind : {"parked_objects_view_menu", "future_objects_view_menu", "powerups_objects_view_menu",
                             "players_objects_view_menu", "triggers_objects_view_menu"})
        EXPECT_TRUE(item(kind)->isChecked()) << kind;
    EXPECT_TRUE(canvas->icon_visible(ObjectKind::parked_car, 3));
    EXPECT_TRUE(canvas->icon_visible(ObjectKind::trigger, 1));
    // The trigger's line comes after the cars', so it lies over them until the
    // cars are switched off and on again, which brings them to the front.
    EXPECT_EQ(canvas->icon_at(QPoint(23, 43)), std::make_optional(std::make_pair(ObjectKind::trigger, 1)));
    // Two triggers leave the check mark as it was and change only the stacking. Car 2 is then on
    // top rather than car 1, so the cars keep their order among themselves.
    item("parked_objects_view_menu")->trigger();
    item("parked_objects_view_menu")->trigger();
    EXPECT_EQ(canvas->icon_at(QPoint(23, 43)), std::make_optional(std::make_pair(ObjectKind::parked_car, 2)));
}

TEST_F(WindowTest, GridItemSwitchesTheGrid) {
    const std::string path = write_file("two.ini", two_level_file());
    make_window();
    open_level(path, 1);
    // The grid starts checked, so the first trigger switches it off. The mark and the view's own
    // flag are checked together, as the two could drift apart.
    item("grid_view_menu")->trigger();
    EXPECT_FALSE(item("grid_view_menu")->isChecked());
    EXPECT_FALSE(window->canvas()->view().grid_shown);
    item("grid_view_menu")->trigger();
    EXPECT_TRUE(item("grid_view_menu")->isChecked());
    EXPECT_TRUE(window->canvas()->view().grid_shown);
}

// The marks come in the order Liberty City, San Andreas, Vice City, None. Other is left out
// because it is not checkable. The window is a parameter because this is a free function and
// cannot call the fixture's item().
std::vector<bool> background_marks(MainWindow& w) {
    std::vector<bool> marks;
    for (const char* name : {"nyc_back_view_menu", "sanb_back_view_menu", "miami_back_view_menu", "none_back_view_menu"})
        marks.push_back(w.action(QLatin1String(name))->isChecked());
    return marks;
}

TEST_F(WindowTest, CityAndNoneItemsMarkExactlyOneAndOtherKeepsTheMark) {
    const std::string path = write_file("two.ini", two_level_file());
    make_window();
    open_level(path, 12);
    EXPECT_EQ(level.current_level, "[1104]");
    EXPECT_EQ(background_marks(*window), (std::vector<bool>{false, true, false, false}));
    EXPECT_TRUE(window->canvas()->has_background());

    item("none_back_view_menu")->trigger();
    EXPECT_EQ(background_marks(*window), (std::vector<bool>{false, false, false, true}));
    // None takes the picture away as well as moving the mark; the city marked before it had one.
    EXPECT_FALSE(window->canvas()->has_background());
    item("miami_back_view_menu")->trigger();
    EXPECT_EQ(background_marks(*window), (std::vector<bool>{false, false, true, false}));

    // Any picture Qt reads will do; the marks stay as they were.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const std::string png = dir.file("green.png");
    // QImage picks the file format from the suffix, so the name must end in .png for a PNG to be
    // written.
    ASSERT_TRUE(picture.save(QString::fromStdString(png)));
    // The queued name answers the file dialog that the next trigger opens, so it must be in place
    // first.
    prompts.chosen_files.push_back(QString::fromStdString(png));
    item("other_back_view_menu")->trigger();
    ASSERT_EQ(prompts.file_requests.size(), 2u);
    // Entry 1 is the request made for the picture; entry 0 was made before it. The filter does not
    // list *.png among its picture types, yet the file is loaded, so the listed types do not limit
    // what can be read.
    EXPECT_EQ(prompts.file_requests[1].filter,
              QStringLiteral("All Picture Files |*.Bmp;*.Dib;*.wmf;*.emf;*.ico;*.cur|Bitmaps(*.bmp;*.dib)|*.bmp;*.dib|"
                             "Metafiles(*.Wmf;*.Emf)|*.wmf;*.emf|Icons(*.Ico;*.Cur)|*.ico;*.cur|All Files(*.*)|*.*"));
    EXPECT_TRUE(prompts.messages.empty());
    // Vice City stays marked although its picture has been replaced by the green one.
    EXPECT_EQ(background_marks(*window), (std::vector<bool>{false, false, true, false}));
    EXPECT_TRUE(window->canvas()->has_background());
}

#ifndef _WIN32 // a FIFO among them
// Four choices are queued: a file that is no readable picture, a path where nothing exists, a FIFO
// and a cancelled dialog. The first three give 481, 53 and 481 in that order; the cancelled one
// gives no message.
TEST_F(WindowTest, OtherPicturesThatCannotBeReadGiveTheirMessageAndChangeNothing) {
    const std::string path = write_file("two.ini", two_level_file());
    make_window();
    open_level(path, 1);
    // The length is passed because the bytes include two zeros, and a string built from the
    // pointer alone would end at the first. 4 + 2 + 4 = 10.
    const std::string wmf = write_file("plan.wmf", std::string("\xd7\xcd\xc6\x9a\0\0junk", 10));
    prompts.chosen_files.push_back(QString::fromStdString(wmf));
    prompts.chosen_files.push_back(QString::fromStdString(dir.file("gone.bmp")));
    // A FIFO with no writer would block a reader for ever: it is no picture.
    const std::string fifo = dir.file("pipe.bmp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    prompts.chosen_files.push_back(QString::fromStdString(fifo));
    prompts.chosen_files.push_back(std::nullopt);
    // Each trigger takes the next queued choice, so the number of rounds must match the four that
    // were pushed.
    for (int k = 0; k < 4; ++k) item("other_back_view_menu")->trigger();
    EXPECT_EQ(prompts.texts(),
              (QStringList{"An error has occured while trying to load that picture(481). Try loading it in to paintbrush before trying again",
                           "An error has occured while trying to load that picture(53). Try loading it in to paintbrush before trying again",
                           "An error has occured while trying to load that picture(481). Try loading it in to paintbrush before trying again"}));
    // The mark and the picture from the level's load both survive the failures.
    EXPECT_EQ(background_marks(*window), (std::vector<bool>{true, false, false, false}));
    EXPECT_TRUE(window->canvas()->has_background());
}
#endif

TEST_F(WindowTest, AMissingCityPictureLeavesTheGreyMapAndStillMovesTheMark) {
    {
        // The inner block ends the life of the settings object before the window is made, and its
        // destructor writes out pending changes. The folder named here is the test's own, which
        // holds no city picture.
        QSettings s = settings();
        s.setValue(QStringLiteral("Install/InstallTo"), QString::fromStdString(dir.path().string()));
    }
    const std::string path = write_file("two.ini", two_level_file());
    make_window();
    open_level(path, 12);
    EXPECT_EQ(level.current_level, "[1104]");
    // A city picture missing during a load passes without a message, unlike a picture chosen
    // through Other. The mark still moves to the level's city, so a mark does not prove that a
    // picture is shown.
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(background_marks(*window), (std::vector<bool>{false, true, false, false}));
    EXPECT_FALSE(window->canvas()->has_background());
}

} // namespace
} // namespace morvex::test
