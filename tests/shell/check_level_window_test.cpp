// Tools > Check Level...: the window lists the loaded level's findings, a
// double-click on an object's finding selects it and brings it into view, and
// the window follows the document.
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include "check_level_window.h"
#include "main_window_fixture.h"

namespace morvex {
namespace {

using test::WindowTest;

// Level [1] with a parked car off the map (line 5), a powerup far in the
// bottom-right corner (line 7) whose number the player's line took first
// (line 6) and names as its car, a map file nobody knows (line 2), and a
// TRIGGER naming no statement (line 8).
std::string level_with_findings() {
    return test::crlf({"[1]", "Checked Run, 22, nowhere.cmp, 0,", "100 1 1 1 1 0", "1 (0,0,0) TARGET_SCORE 5000 0",
                       "5 1 (300,20,4) PARKED 3 0", "6 (40,40,4) PLAYER 6 0", "6 1 (250,250,4) POWERUP 3 1",
                       "8 (128,100,4) TRIGGER 44 2", "-1", "20 DONOWT 0 0 0 0 0", "-1"});
}

class CheckLevelWindowTest : public WindowTest {
protected:
    CheckLevelWindow* open_checker() {
        window->check_level_command();
        CheckLevelWindow* checker = window->check_level_window();
        EXPECT_NE(checker, nullptr);
        if (checker) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(checker));
            EXPECT_TRUE(checked(checker));
        }
        return checker;
    }
    // Waits until the list shows the level as it stands now.
    static bool checked(CheckLevelWindow* w) {
        return test::wait_until([w] { return !w->checking(); }, 5000);
    }
    static QStringList row(const QTreeWidget* list, int r) {
        const QTreeWidgetItem* item = list->topLevelItem(r);
        return {item->text(1), item->text(2), item->text(3)};
    }
    static void double_click(QTreeWidget* list, int r) {
        const QRect rect = list->visualItemRect(list->topLevelItem(r));
        // A double-click follows a first click on the same row.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    static QLineEdit* line_text(CheckLevelWindow* w) { return w->findChild<QLineEdit*>(QStringLiteral("line_text")); }
};

TEST_F(CheckLevelWindowTest, ListsTheLoadedLevelsFindingsWithACountInTheCaption) {
    make_window();
    // No level: the Tools menu is unusable and the command opens nothing.
    window->check_level_command();
    EXPECT_EQ(window->check_level_window(), nullptr);

    open_level(write_file("m.ini", level_with_findings()));
    CheckLevelWindow* checker = open_checker();
    ASSERT_NE(checker, nullptr);
    EXPECT_TRUE(checker->isVisible());
    EXPECT_FALSE(checker->isModal());
    EXPECT_EQ(checker->windowTitle(), QStringLiteral("Check Level [1] - 2 errors, 2 warnings"));
    QTreeWidget* list = checker->list();
    ASSERT_EQ(list->topLevelItemCount(), 4);
    EXPECT_EQ(row(list, 0), (QStringList{"2", "unknown-map", "the map file \"nowhere.cmp\" is not nyc.cmp, sanb.cmp or miami.cmp"}));
    EXPECT_EQ(row(list, 1), (QStringList{"5", "off-map", "PARKED at x 300 lies off the map (blocks 0 to 255)"}));
    EXPECT_EQ(row(list, 2), (QStringList{"7", "duplicate-number", "object number 6 is also on line 6, and line 6 refers to it: the reference may mean line 6 and 7"}));
    EXPECT_EQ(row(list, 3), (QStringList{"8", "missing-statement", "TRIGGER's first value 44 names no statement of the level's program"}));
    // Errors and warnings carry different icons.
    EXPECT_FALSE(list->topLevelItem(0)->icon(0).isNull());
    EXPECT_NE(list->topLevelItem(0)->icon(0).cacheKey(), list->topLevelItem(2)->icon(0).cacheKey());
    EXPECT_FALSE(checker->findChild<QLabel*>(QStringLiteral("no_findings_label"))->isVisible());

    // The user mends a line; Check Again sees the level as it is now, and F8
    // again brings the same window back.
    edit_line(8, "8 (128,100,4) TRIGGER 20 2");
    checker->findChild<QPushButton*>(QStringLiteral("check_again_button"))->click();
    ASSERT_TRUE(checked(checker));
    EXPECT_EQ(checker->windowTitle(), QStringLiteral("Check Level [1] - 1 errors, 2 warnings"));
    EXPECT_EQ(list->topLevelItemCount(), 3);
    window->check_level_command();
    EXPECT_EQ(window->check_level_window(), checker);
}

// The window stands beside the map, on the screen, so that both can be seen.
TEST_F(CheckLevelWindowTest, OpensBesideTheMapOnTheScreen) {
    make_window();
    open_level(write_file("m.ini", level_with_findings()));
    window->move(0, 0);
    CheckLevelWindow* checker = open_checker();
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(checker->frameGeometry().left(), window->frameGeometry().right() + 1);
    EXPECT_TRUE(window->screen()->availableGeometry().contains(checker->frameGeometry()));
}

TEST_F(CheckLevelWindowTest, DoubleClickSelectsTheObjectAndScrollsItIntoView) {
    make_window();
    open_level(write_file("m.ini", level_with_findings()));
    window->zoom_command(4);
    CheckLevelWindow* checker = open_checker();
    ASSERT_NE(checker, nullptr);
    MapCanvas* canvas = window->canvas();
    // The powerup at block (250, 250) lies far outside the view at 400 %.
    const QRect before = canvas->icon_rect(ObjectKind::powerup, 1);
    ASSERT_FALSE(canvas->rect().contains(before));

    // Line 7 is the powerup: double-clicking its finding selects it.
    double_click(checker->list(), 2);
    EXPECT_EQ(level.selection.kind, ObjectKind::powerup);
    EXPECT_EQ(level.selection.index, 1);
    EXPECT_TRUE(item("delete_edit_menu")->isEnabled());
    EXPECT_EQ(line_text(checker)->text(), QStringLiteral("7: 6 1 (250,250,4) POWERUP 3 1"));
    const QRect after = canvas->icon_rect(ObjectKind::powerup, 1);
    const QRect view(0, 0, canvas->vscroll()->x(), canvas->hscroll()->y());
    EXPECT_TRUE(view.contains(after)) << after.x() << "," << after.y();
    // As near the middle as the bars reach: the corner is their end.
    EXPECT_EQ(canvas->hscroll()->value(), canvas->hscroll()->maximum());
    EXPECT_EQ(canvas->vscroll()->value(), canvas->vscroll()->maximum());

    // The trigger in the middle of the map comes to the middle of the view.
    double_click(checker->list(), 3);
    EXPECT_EQ(level.selection.kind, ObjectKind::trigger);
    const QRect trigger = canvas->icon_rect(ObjectKind::trigger, 1);
    EXPECT_LT((trigger.center() - view.center()).manhattanLength(), 16) << trigger.x() << "," << trigger.y();
}

// A finding names its line by index. A delete, its undo and its redo move the
// lines below it; a double-click afterwards must still reach the object the
// finding is about, never the one that has come to stand on that index.
TEST_F(CheckLevelWindowTest, FindingsFollowEditsUndoAndRedo) {
    make_window();
    open_level(write_file("m.ini", level_with_findings()));
    CheckLevelWindow* checker = open_checker();
    ASSERT_NE(checker, nullptr);
    QTreeWidget* list = checker->list();
    ASSERT_EQ(list->topLevelItemCount(), 4);

    // The off-map parked car on line 5 goes: the powerup moves up to line 6.
    window->canvas()->select_object(ObjectKind::parked_car, 1, Qt::LeftButton);
    prompts.answers.push_back(Button::yes);
    window->delete_command();
    ASSERT_EQ(window->canvas()->icon_count(ObjectKind::parked_car), 0);
    // Until the check of the level as it is now ends, the rows still name the
    // old lines: row 2's line 7 now holds the trigger, and a double-click
    // reaches nothing.
    ASSERT_TRUE(checker->checking());
    EXPECT_TRUE(checker->windowTitle().endsWith(QStringLiteral("Checking...")));
    checker->open_finding(2);
    EXPECT_FALSE(level.selection.has());
    ASSERT_TRUE(checked(checker));
    EXPECT_EQ(checker->windowTitle(), QStringLiteral("Check Level [1] - 2 errors, 1 warnings"));
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(row(list, 1), (QStringList{"6", "duplicate-number", "object number 6 is also on line 5, and line 5 refers to it: the reference may mean line 5 and 6"}));
    double_click(list, 1);
    EXPECT_EQ(level.selection.kind, ObjectKind::powerup);
    EXPECT_EQ(line_text(checker)->text(), QStringLiteral("6: 6 1 (250,250,4) POWERUP 3 1"));

    // Undo brings the car back on line 5 and the powerup back to line 7.
    window->undo_command();
    ASSERT_TRUE(checked(checker));
    ASSERT_EQ(list->topLevelItemCount(), 4);
    EXPECT_EQ(row(list, 2), (QStringList{"7", "duplicate-number", "object number 6 is also on line 6, and line 6 refers to it: the reference may mean line 6 and 7"}));
    double_click(list, 2);
    EXPECT_EQ(level.selection.kind, ObjectKind::powerup);
    EXPECT_EQ(level.selection.index, 1);

    // Redo takes the car away again: no row names its line any more.
    window->redo_command();
    ASSERT_TRUE(checked(checker));
    ASSERT_EQ(list->topLevelItemCount(), 3);
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        double_click(list, r);
        EXPECT_FALSE(level.selection.has() && level.selection.kind == ObjectKind::parked_car) << "row " << r;
    }
}

// Steps that come while a check runs are checked once it ends, together: the
// list then shows the level after the last of them, never a state in between.
TEST_F(CheckLevelWindowTest, StepsDuringACheckEndInOneListOfTheLastState) {
    make_window();
    open_level(write_file("m.ini", level_with_findings()));
    CheckLevelWindow* checker = open_checker();
    ASSERT_NE(checker, nullptr);
    int lists = 0;
    QObject::connect(checker, &CheckLevelWindow::checked, [&lists] { ++lists; });
    // Delete the car, undo, redo: no event runs between them, so the first
    // check's result cannot be in before the last step.
    window->canvas()->select_object(ObjectKind::parked_car, 1, Qt::LeftButton);
    prompts.answers.push_back(Button::yes);
    window->delete_command();
    window->undo_command();
    window->redo_command();
    ASSERT_TRUE(checked(checker));
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(checker->windowTitle(), QStringLiteral("Check Level [1] - 2 errors, 1 warnings"));
    EXPECT_EQ(row(checker->list(), 1), (QStringList{"6", "duplicate-number", "object number 6 is also on line 5, and line 5 refers to it: the reference may mean line 5 and 6"}));
}

TEST_F(CheckLevelWindowTest, FindingsOnOtherLinesShowTheLineText) {
    make_window();
    open_level(write_file("m.ini", level_with_findings()));
    CheckLevelWindow* checker = open_checker();
    ASSERT_NE(checker, nullptr);
    double_click(checker->list(), 0);
    EXPECT_EQ(line_text(checker)->text(), QStringLiteral("2: Checked Run, 22, nowhere.cmp, 0,"));
    EXPECT_FALSE(level.selection.has());
}

TEST_F(CheckLevelWindowTest, NewDocumentChecksCleanAndClosingTheDocumentClosesTheWindow) {
    make_window();
    window->new_file();
    CheckLevelWindow* checker = open_checker();
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(checker->windowTitle(), QStringLiteral("Check Level [1] - 0 errors, 0 warnings"));
    const auto* clean = checker->findChild<QLabel*>(QStringLiteral("no_findings_label"));
    EXPECT_TRUE(clean->isVisible());
    EXPECT_EQ(clean->text(), QStringLiteral("Level [1] checks clean: no errors and no warnings."));
    EXPECT_FALSE(checker->list()->isVisible());

    prompts.answers.push_back(Button::no); // New's document is unsaved: do not save it
    window->close_file();
    EXPECT_TRUE(test::wait_until([&] { return window->check_level_window() == nullptr; }));
}

TEST_F(CheckLevelWindowTest, NewClosesTheWindowOfTheDocumentBefore) {
    make_window();
    open_level(write_file("m.ini", level_with_findings()));
    ASSERT_NE(open_checker(), nullptr);
    window->new_file();
    EXPECT_TRUE(test::wait_until([&] { return window->check_level_window() == nullptr; }));
}

} // namespace
} // namespace morvex
