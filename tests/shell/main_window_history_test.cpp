// Undo and Redo through the real window: each command is one step, Ctrl+Z
// gives back the file as it was and Ctrl+Y the file as the command left it,
// and the modified flag follows the history.
#include <string>

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QUndoStack>
#include <QWindow>

#include "kill_frenzy_wizard.h"
#include "main_window_fixture.h"
#include "script_format.h"

namespace morvex::test {
namespace {

// Hands the next modal dialog to `drive`, then closes whatever is left open.
void on_next_modal(std::function<void(QWidget&)> drive) {
    QTimer::singleShot(0, [drive = std::move(drive)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        drive(*modal);
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->done(0);
    });
}

class HistoryTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        original = two_level_file();
        path = write_file("two.ini", original);
        make_window();
        open_level(path, 1);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window->windowHandle(), key, modifiers);
    }
    void undo() { press(Qt::Key_Z, Qt::ControlModifier); }
    void redo() { press(Qt::Key_Y, Qt::ControlModifier); }
    QString undo_text() const { return window->action(QStringLiteral("undo_edit_menu"))->text(); }
    QString redo_text() const { return window->action(QStringLiteral("redo_edit_menu"))->text(); }
    // The bytes a save writes now, through File > Save.
    std::string save() {
        item("save_file_menu")->trigger();
        EXPECT_FALSE(session.modified());
        return read_bytes(path);
    }
    // A command's step: Ctrl+Z gives the opened file back, unmodified; Ctrl+Y
    // the edited one. Each state is saved and compared byte for byte.
    void expect_undo_and_redo(const QString& step) {
        EXPECT_EQ(undo_text(), QStringLiteral("&Undo ") + step);
        EXPECT_TRUE(session.modified());
        const std::string edited = serialize_mission(doc);
        const ObjectTables edited_tables = level.object_tables;
        ASSERT_NE(edited, original);
        undo();
        EXPECT_FALSE(session.modified()) << "back at the opened file";
        EXPECT_EQ(redo_text(), QStringLiteral("R&edo ") + step);
        EXPECT_EQ(save(), original);
        expect_icons_match_the_level();
        redo();
        EXPECT_TRUE(session.modified());
        EXPECT_EQ(save(), edited);
        // Redo gives back the tables the command left, object for object.
        EXPECT_TRUE(level.object_tables == edited_tables);
        expect_icons_follow_the_tables();
    }
    // The tables are those of a fresh scan of the level, and the icons follow them.
    void expect_icons_match_the_level() {
        const LevelScan scan = scan_level(doc, level.current_level.get());
        EXPECT_EQ(level.object_tables.lists(), scan.object_tables.lists());
        expect_icons_follow_the_tables();
    }
    // An icon per object of the tables, each at its line's block.
    void expect_icons_follow_the_tables() {
        MapCanvas* canvas = window->canvas();
        const int zoom = canvas->view().zoom_factor;
        for (ObjectKind kind : object_kinds) {
            ASSERT_EQ(canvas->icon_count(kind), level.object_tables.count(kind)) << kind_keyword(kind);
            for (int i = 1; i <= level.object_tables.count(kind); ++i) {
                const auto [x, y] = object_block(doc.line(level.object_tables.line_of(kind, i)));
                EXPECT_EQ(canvas->icon_position(kind, i), QPointF(block_to_twips_x(x, zoom), block_to_twips_y(y, zoom)))
                    << kind_keyword(kind) << " " << i;
            }
        }
    }
    void click_icon(ObjectKind kind, int index) {
        QTest::mouseClick(window->canvas(), Qt::LeftButton, {}, window->canvas()->icon_rect(kind, index).center());
        ASSERT_EQ(level.selection.kind, kind);
        ASSERT_EQ(level.selection.index, index);
    }
    void drag_icon(ObjectKind kind, int index, QPoint to) {
        MapCanvas* canvas = window->canvas();
        const QPoint from = canvas->icon_rect(kind, index).center();
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas, (from + to) / 2);
        QTest::mouseMove(canvas, to);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    }
    int steps() const { return window->history()->count(); }
    // After a dialog the keys go to the main window again.
    void back_to_the_window() {
        QApplication::processEvents();
        window->activateWindow();
        window->windowHandle()->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()))
            << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
    }

    std::string original;
    std::string path;
};

// The lone car "8 1 (200,40,2) PARKED 7 270": object 3 of kind 1, line 8.
constexpr int car = 3;

TEST_F(HistoryTest, TheEditMenuStartsWithUndoAndRedo) {
    QAction* undo_item = item("undo_edit_menu");
    QAction* redo_item = item("redo_edit_menu");
    EXPECT_EQ(undo_item->text(), QStringLiteral("&Undo"));
    EXPECT_EQ(redo_item->text(), QStringLiteral("R&edo"));
    EXPECT_EQ(undo_item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(redo_item->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Y),
                                                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));
    EXPECT_FALSE(undo_item->isEnabled());
    EXPECT_FALSE(redo_item->isEnabled());
    const QList<QAction*> entries = window->findChild<QMenu*>(QStringLiteral("edit_menu"))->actions();
    ASSERT_GE(entries.size(), 4);
    EXPECT_EQ(entries[0], undo_item);
    EXPECT_EQ(entries[1], redo_item);
    EXPECT_TRUE(entries[2]->isSeparator());

    click_icon(ObjectKind::parked_car, car);
    press(Qt::Key_Left);
    EXPECT_TRUE(undo_item->isEnabled());
    EXPECT_EQ(undo_item->text(), QStringLiteral("&Undo Move Parked Car"));
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(undo_item->isEnabled());
    EXPECT_TRUE(redo_item->isEnabled());
    EXPECT_EQ(redo_item->text(), QStringLiteral("R&edo Move Parked Car"));
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); // the second Redo key
    EXPECT_EQ(doc.line(8), "8 1 (199,40,4) PARKED 7 270");

    // Close leaves the Edit menu disabled, and with it both items.
    mark_modified(false);
    item("close_file_menu")->trigger();
    EXPECT_FALSE(window->action(QStringLiteral("edit_menu"))->isEnabled());
    EXPECT_FALSE(window->action(QStringLiteral("undo_edit_menu"))->isEnabled());
    EXPECT_FALSE(window->action(QStringLiteral("redo_edit_menu"))->isEnabled());
}

TEST_F(HistoryTest, ADropIsOneStepAndUndoKeepsTheView) {
    item("two_zoom_view_menu")->trigger();
    window->canvas()->hscroll()->setValue(40);
    item("triggers_objects_view_menu")->trigger(); // hide the triggers
    item("grid_view_menu")->trigger();
    const bool grid = window->canvas()->view().grid_shown;
    const int scroll = window->canvas()->hscroll()->value();
    ASSERT_EQ(window->canvas()->view().zoom_factor, 2);

    window->canvas()->hscroll()->setValue(0);
    drag_icon(ObjectKind::parked_car, car, QPoint(300, 300));
    ASSERT_NE(doc.line(8), "8 1 (200,40,2) PARKED 7 270");
    window->canvas()->hscroll()->setValue(scroll);
    EXPECT_EQ(steps(), 1);
    expect_undo_and_redo(QStringLiteral("Move Parked Car"));

    EXPECT_EQ(window->canvas()->view().zoom_factor, 2);
    EXPECT_EQ(window->canvas()->hscroll()->value(), scroll);
    EXPECT_EQ(window->canvas()->view().grid_shown, grid);
    EXPECT_FALSE(window->canvas()->icon_visible(ObjectKind::trigger, 1));
    EXPECT_TRUE(window->canvas()->icon_visible(ObjectKind::player, 1));
    EXPECT_TRUE(item("two_zoom_view_menu")->isChecked());
    // The moved car is selected again.
    EXPECT_EQ(level.selection.kind, ObjectKind::parked_car);
    EXPECT_EQ(level.selection.index, car);
    EXPECT_TRUE(item("delete_edit_menu")->isEnabled());
}

// At 400 % a block is wider than its icon: a drop just right of the icon can
// name the block the line already holds. Nothing changes, so it is
// no step and leaves the saved document unmodified.
TEST_F(HistoryTest, ADropOntoTheBlockTheLineHoldsChangesNothing) {
    window->zoom_command(4);
    drag_icon(ObjectKind::parked_car, car, QPoint(200, 200));
    const std::string moved{doc.line(8)};
    ASSERT_NE(moved, "8 1 (200,40,2) PARKED 7 270");
    const std::string saved = save();
    ASSERT_EQ(steps(), 1);

    MapCanvas* canvas = window->canvas();
    const QRect icon = canvas->icon_rect(ObjectKind::parked_car, car);
    // The icon stands at the block's top-left corner, 200 / 8 = block 25; the
    // block reaches on to pixel 207, past the icon's right edge.
    const QPoint beside(icon.right() + 1, icon.top() + 1);
    ASSERT_EQ(icon.topLeft(), QPoint(200, 200));
    ASSERT_LT(beside.x(), 208);
    QTest::mousePress(canvas, Qt::LeftButton, {}, icon.center());
    QTest::mouseMove(canvas, icon.center() + QPoint(40, 40)); // past the drag distance
    QTest::mouseMove(canvas, beside);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, beside);
    ASSERT_EQ(canvas->icon_rect(ObjectKind::parked_car, car).topLeft(), beside) << "the drop was taken";
    EXPECT_EQ(doc.line(8), moved);
    EXPECT_EQ(steps(), 1);
    EXPECT_FALSE(session.modified());
    EXPECT_EQ(serialize_mission(doc), saved);

    // So does Map Properties' OK when nothing in the dialog was changed.
    on_next_modal([](QWidget& dialog) { dialog.findChild<QPushButton*>(QStringLiteral("ok_button"))->click(); });
    item("map_prop_edit_menu")->trigger();
    EXPECT_EQ(steps(), 1);
    EXPECT_FALSE(session.modified());
    EXPECT_EQ(serialize_mission(doc), saved);
}

TEST_F(HistoryTest, ArrowPressesOnOneObjectInARowMergeIntoOneStep) {
    click_icon(ObjectKind::parked_car, car);
    for (int i = 0; i < 3; ++i) press(Qt::Key_Left);
    press(Qt::Key_Down);
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(doc.line(8), "8 1 (197,41,4) PARKED 7 270");
    // Another object starts a new step, and so does the same object after it.
    click_icon(ObjectKind::player, 1);
    press(Qt::Key_Right);
    EXPECT_EQ(steps(), 2);
    EXPECT_EQ(undo_text(), QStringLiteral("&Undo Move Player"));
    click_icon(ObjectKind::parked_car, car);
    press(Qt::Key_Left);
    EXPECT_EQ(steps(), 3);
    // Any other command ends a run as well.
    item("grid_view_menu")->trigger();
    press(Qt::Key_Left);
    EXPECT_EQ(steps(), 4);

    for (int i = 0; i < 3; ++i) undo();
    EXPECT_EQ(doc.line(8), "8 1 (197,41,4) PARKED 7 270");
    EXPECT_EQ(doc.line(7), "7 (128,128,4) PLAYER 0 256");
    undo();
    EXPECT_EQ(doc.line(8), "8 1 (200,40,2) PARKED 7 270");
    EXPECT_FALSE(session.modified());
    EXPECT_EQ(save(), original);
    for (int i = 0; i < 4; ++i) redo();
    EXPECT_EQ(doc.line(8), "8 1 (195,41,4) PARKED 7 270");
    EXPECT_EQ(doc.line(7), "7 (129,128,4) PLAYER 0 256");
}

// The first car comes back before the others, its icon at its old index; the
// last one at the end.
TEST_F(HistoryTest, DeleteUndoneBringsTheObjectBackSelected) {
    for (int index : {1, car}) {
        SCOPED_TRACE(index);
        // The first car lies under a trigger: selected without a click.
        window->canvas()->select_object(ObjectKind::parked_car, index, Qt::LeftButton);
        prompts.answers.push_back(Button::yes);
        press(Qt::Key_Delete);
        ASSERT_EQ(window->canvas()->icon_count(ObjectKind::parked_car), 2);
        const std::string edited = serialize_mission(doc);
        EXPECT_EQ(undo_text(), QStringLiteral("&Undo Delete Parked Car"));
        undo();
        EXPECT_EQ(window->canvas()->icon_count(ObjectKind::parked_car), 3);
        EXPECT_EQ(level.selection.kind, ObjectKind::parked_car);
        EXPECT_EQ(level.selection.index, index);
        EXPECT_EQ(save(), original);
        expect_icons_match_the_level();
        redo();
        EXPECT_FALSE(level.selection.has());
        EXPECT_FALSE(item("delete_edit_menu")->isEnabled());
        EXPECT_EQ(save(), edited);
        expect_icons_match_the_level();
        undo();
    }
}

TEST_F(HistoryTest, InsertPowerupWithItsStatementIsOneStep) {
    item("powerup_insert_edit_menu")->trigger();
    ASSERT_EQ(doc.line_count, 21);
    EXPECT_EQ(steps(), 1);
    undo();
    EXPECT_FALSE(level.selection.has()); // the powerup is gone
    EXPECT_EQ(window->canvas()->icon_count(ObjectKind::powerup), 0);
    redo();
    EXPECT_EQ(level.selection.kind, ObjectKind::powerup);
    undo();
    redo();
    expect_undo_and_redo(QStringLiteral("Insert Powerup"));
}

TEST_F(HistoryTest, PropertiesOkIsOneStepAndCancelNone) {
    click_icon(ObjectKind::parked_car, car);
    on_next_modal([](QWidget&) {}); // Cancel
    item("prop_edit_menu")->trigger();
    EXPECT_EQ(steps(), 0);
    on_next_modal([](QWidget& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("Text2"))->setText(QStringLiteral("30"));
        dialog.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    });
    item("prop_edit_menu")->trigger();
    ASSERT_EQ(doc.line(8), "8 1 (30,40,2) PARKED 7 270");
    back_to_the_window();
    expect_undo_and_redo(QStringLiteral("Parked Car Properties"));
    EXPECT_EQ(window->canvas()->icon_position(ObjectKind::parked_car, car), QPointF(30 * 2 * 15, 40 * 2 * 15));
}

TEST_F(HistoryTest, MapPropertiesUndoneGivesTheHeaderAndTagBack) {
    on_next_modal([](QWidget& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("description_box"))->setText(QStringLiteral("Harbour"));
        dialog.findChild<QComboBox*>(QStringLiteral("mission_id_list"))->setCurrentIndex(1); // "2"
        dialog.findChild<QPushButton*>(QStringLiteral("ok_button"))->click();
    });
    item("map_prop_edit_menu")->trigger();
    ASSERT_EQ(doc.line(1), "[2]");
    back_to_the_window();
    ASSERT_EQ(level.current_level.get(), "[2]");
    undo();
    EXPECT_EQ(level.current_level.get(), "[1]");
    EXPECT_EQ(level.level_line.get(), 1);
    EXPECT_EQ(window->canvas()->icon_count(ObjectKind::parked_car), 3);
    redo();
    EXPECT_EQ(level.current_level.get(), "[2]");
    EXPECT_EQ(window->canvas()->icon_count(ObjectKind::parked_car), 3); // the level is scanned by its new tag
    undo();
    redo();
    expect_undo_and_redo(QStringLiteral("Map Properties"));
}

TEST_F(HistoryTest, AKillFrenzysFinishIsOneStep) {
    item("kf_insert_edit_menu")->trigger();
    KillFrenzyWizard* wizard = window->kill_frenzy_wizard();
    ASSERT_NE(wizard, nullptr);
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(wizard->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    ASSERT_TRUE(wait_until([this] { return steps() == 1; })) << prompts.texts().join(QStringLiteral("; ")).toStdString();
    ASSERT_EQ(doc.line_count, 19 + frenzy_line_count(FrenzyStyle::powerup));
    back_to_the_window();
    undo();
    EXPECT_EQ(window->canvas()->icon_count(ObjectKind::powerup), 0);
    EXPECT_EQ(window->canvas()->icon_count(ObjectKind::trigger), 1);
    redo();
    EXPECT_EQ(window->canvas()->icon_count(ObjectKind::powerup), 1);
    EXPECT_EQ(level.selection.kind, ObjectKind::powerup);
    undo();
    redo();
    expect_undo_and_redo(QStringLiteral("Kill Frenzy"));
}

TEST_F(HistoryTest, TheModifiedFlagFollowsTheSavedState) {
    click_icon(ObjectKind::parked_car, car);
    press(Qt::Key_Left);
    save();
    click_icon(ObjectKind::player, 1);
    press(Qt::Key_Left);
    EXPECT_TRUE(session.modified());
    undo();
    EXPECT_FALSE(session.modified()) << "back at the saved state";
    undo();
    EXPECT_TRUE(session.modified()) << "before the saved state";
    redo();
    EXPECT_FALSE(session.modified());
    // Close asks nothing at the saved state.
    item("close_file_menu")->trigger();
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(doc.line_count, 0);
}

TEST_F(HistoryTest, NewOpenAndCloseStartAnEmptyHistory) {
    for (const char* then : {"close", "new", "open", "recent"}) {
        SCOPED_TRACE(then);
        if (doc.line_count == 0) open_level(path, 1);
        click_icon(ObjectKind::parked_car, car);
        press(Qt::Key_Left);
        ASSERT_EQ(steps(), 1);
        prompts.answers.push_back(Button::no);
        const std::string command = then;
        if (command == "close") item("close_file_menu")->trigger();
        if (command == "new") window->new_file();
        if (command == "open") open_level(path, 1);
        if (command == "recent") {
            on_chooser([](LevelChooser& c) { pick(c, 1); });
            window->open_recent(1);
            activate();
        }
        EXPECT_EQ(steps(), 0);
        EXPECT_FALSE(item("undo_edit_menu")->isEnabled());
        EXPECT_EQ(session.modified(), command == "new");
        if (command == "new") {
            // Nothing to undo, and the new document stays unsaved.
            undo();
            EXPECT_TRUE(session.modified());
            prompts.answers.push_back(Button::no);
            item("close_file_menu")->trigger();
        }
    }
}

// New leaves the history with no clean state; a file read after it must start
// at its saved state again, or undoing back to it would still ask to save.
TEST_F(HistoryTest, AFileReadAfterNewIsUnmodifiedWhenUndoneBackToIt) {
    window->new_file();
    prompts.answers.push_back(Button::no);
    open_level(path, 1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_FALSE(session.modified());
    EXPECT_TRUE(window->history()->isClean());
    click_icon(ObjectKind::parked_car, car);
    press(Qt::Key_Left);
    EXPECT_TRUE(session.modified());
    undo();
    EXPECT_FALSE(session.modified());
}

// Where objects share a block, the one whose line comes later lies on top
// after loading; an undo, which draws the icons again, keeps it so.
TEST_F(WindowTest, AnUndoKeepsTheLaterLineOnTopWhereObjectsShareABlock) {
    make_window();
    open_level(write_file("shared.ini", crlf({"[1]", "Run, 22, nyc.cmp, 0,", "100 1 1 1 1 0",
                                               "5 1 (20,20,4) PARKED 3 0", "6 1 (20,20,4) POWERUP 1 20",
                                               "7 1 (40,40,4) POWERUP 2 20", "8 1 (40,40,4) PARKED 4 0",
                                               "9 1 (60,60,4) PARKED 5 0", "-1", "-1"})),
               1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    MapCanvas* canvas = window->canvas();
    auto top_at = [canvas](ObjectKind kind, int index) { return canvas->icon_at(canvas->icon_rect(kind, index).center()); };
    using Top = std::optional<std::pair<ObjectKind, int>>;
    ASSERT_EQ(top_at(ObjectKind::parked_car, 1), (Top{{ObjectKind::powerup, 1}}));
    ASSERT_EQ(top_at(ObjectKind::powerup, 2), (Top{{ObjectKind::parked_car, 2}}));

    const QPoint from = canvas->icon_rect(ObjectKind::parked_car, 3).center();
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, from + QPoint(20, 20));
    QTest::mouseMove(canvas, from + QPoint(40, 40));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + QPoint(40, 40));
    ASSERT_TRUE(session.modified());
    QTest::keyClick(window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_FALSE(session.modified());
    EXPECT_EQ(top_at(ObjectKind::parked_car, 1), (Top{{ObjectKind::powerup, 1}}));
    EXPECT_EQ(top_at(ObjectKind::powerup, 2), (Top{{ObjectKind::parked_car, 2}})) << "the car on line 8 lies over the powerup on line 7";
}

} // namespace
} // namespace morvex::test
