// The window previews every key: the arrow keys move the selected object
// whichever control has the focus, once per press from the window.
#include <string>
#include <vector>

#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include "main_window_fixture.h"

namespace morvex::test {
namespace {

// These tests send keys straight to a chosen widget with the QWidget form of keyClick. They show
// what the window does on seeing another widget's key, without the routing that a key sent to the
// window handle goes through.
class KeyPreviewTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        make_window();
        open_level(write_file("two.ini", two_level_file()), 1);
    }
};

TEST_F(KeyPreviewTest, AnArrowKeyMovesTheSelectedObjectOncePerPress) {
    window->canvas()->select_object(ObjectKind::parked_car, 1, Qt::MiddleButton);
    window->canvas()->setFocus();
    QTest::keyClick(window->canvas(), Qt::Key_Left);
    // 10 - 1 = 9. A press acted on twice, once by the canvas and once by the window, would have
    // given 8.
    EXPECT_EQ(doc.line(5), "5 1 (9,20,4) PARKED 3 0");
    QTest::keyClick(window->canvas(), Qt::Key_Down);
    QTest::keyClick(window->canvas(), Qt::Key_Down, Qt::ShiftModifier);
    // 20 + 1 + 1 = 22, so Shift does not change the length of the step.
    EXPECT_EQ(doc.line(5), "5 1 (9,22,4) PARKED 3 0");
    // Other keys are the menus' business.
    QTest::keyClick(window->canvas(), Qt::Key_A);
    EXPECT_EQ(doc.line(5), "5 1 (9,22,4) PARKED 3 0");
}

TEST_F(KeyPreviewTest, WithAScrollBarFocusedAtTwoHundredPercentOnePressMovesOneBlock) {
    item("two_zoom_view_menu")->trigger();
    window->canvas()->select_object(ObjectKind::parked_car, 1, Qt::MiddleButton);
    QScrollBar* bar = window->canvas()->hscroll();
    bar->setFocus();
    // Right is a key that a horizontal bar acts on itself. Sent directly to the bar it still takes
    // the car from 10 to 11 once; the same press sent through the window is written twice, as a
    // later test shows.
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(doc.line(5), "5 1 (11,20,4) PARKED 3 0");
}

TEST_F(KeyPreviewTest, WithNothingSelectedTheArrowsChangeNoLine) {
    // The text is copied so that the old line is still there to compare after the press.
    const std::string before{doc.line(5)};
    QTest::keyClick(window->canvas(), Qt::Key_Right);
    EXPECT_EQ(doc.line(5), before);
}

// Keys pressed on the window itself, as the user presses them: the toolkit
// hands each one to the menus' shortcuts or to the window's focus widget.
class KeysThroughTheWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        make_window();
        open_level(write_file("car.ini", crlf({"[1]", "Test Run, 22, nyc.cmp, 0,", "100 1 1 1 1 0",
                                               "5 1 (100,20,3) PARKED 3 0", "-1", "20 DONOWT 0 0 0 0 0",
                                               "-1"})),
                   1);
        // Keys sent to the window handle reach the focus widget only while the window is active. A
        // failed ASSERT in SetUp also keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Stores the car's line at the moment of each move, so two moves from one press leave two
        // entries even if the last line alone would look right.
        QObject::connect(&session, &DocumentSession::objectMoved,
                         [this](ObjectKind, int) { written.emplace_back(doc.line(4)); });
    }
    void press(Qt::Key key) { QTest::keyClick(window->windowHandle(), key); }
    // A click on the bar's track, which gives the bar the keyboard focus.
    void click_bar(QScrollBar* bar) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
    }
    // Selects through the canvas's mouse handling instead of calling select_object. The ASSERT
    // leaves only this helper, so the calling test carries on after a failure.
    void select_car() {
        MapCanvas* canvas = window->canvas();
        QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->icon_rect(ObjectKind::parked_car, 1).center());
        ASSERT_TRUE(level.selection.has());
    }
    std::string car_line() const { return std::string(doc.line(4)); }
    QPoint car_pixel() const { return window->canvas()->icon_rect(ObjectKind::parked_car, 1).topLeft(); }

    std::vector<std::string> written;
};

// The bar is given the focus at 200 %, and F5 then hides it. If the hidden bar kept the focus it
// would still receive the arrows, so the last lines check that neither bar has it.
TEST_F(KeysThroughTheWindow, AfterABarHadTheFocusEachPressAtFullSizeMovesOneBlockAndScrollsNothing) {
    MapCanvas* canvas = window->canvas();
    press(Qt::Key_F6);
    ASSERT_EQ(canvas->view().zoom_factor, 2);
    click_bar(canvas->hscroll());
    ASSERT_EQ(QApplication::focusWidget(), canvas->hscroll());
    press(Qt::Key_F5);
    ASSERT_EQ(canvas->view().zoom_factor, 1);
    ASSERT_FALSE(canvas->hscroll()->isVisible());
    select_car();

    struct Press {
        Qt::Key key;
        const char* line;
        QPoint pixel;
    };
    // At 100 % a block is 2 pixels, so column 99 puts the icon at 2 * 99 = 198 and row 21 at 2 *
    // 21 = 42. The presses build on one another, so their order matters.
    for (const Press& p : {Press{Qt::Key_Left, "5 1 (99,20,4) PARKED 3 0", {198, 40}},
                           Press{Qt::Key_Left, "5 1 (98,20,4) PARKED 3 0", {196, 40}},
                           Press{Qt::Key_Down, "5 1 (98,21,4) PARKED 3 0", {196, 42}},
                           Press{Qt::Key_Right, "5 1 (99,21,4) PARKED 3 0", {198, 42}},
                           Press{Qt::Key_Up, "5 1 (99,20,4) PARKED 3 0", {198, 40}}}) {
        // Emptied before the press so that the comparison counts the moves of this press alone.
        written.clear();
        press(p.key);
        EXPECT_EQ(written, std::vector<std::string>{p.line}) << p.key;
        EXPECT_EQ(car_pixel(), p.pixel) << p.key;
        EXPECT_EQ(canvas->view().last_hscroll_value, 0);
        EXPECT_EQ(canvas->view().last_vscroll_value, 0);
    }
    EXPECT_EQ(canvas->hscroll()->value(), 0);
    EXPECT_EQ(canvas->vscroll()->value(), 0);
    EXPECT_NE(QApplication::focusWidget(), canvas->hscroll());
    EXPECT_NE(QApplication::focusWidget(), canvas->vscroll());
}

TEST_F(KeysThroughTheWindow, AtTwoHundredPercentAFocusedBarStillMovesTheObjectASecondTime) {
    MapCanvas* canvas = window->canvas();
    press(Qt::Key_F6);
    select_car();
    // The bar is clicked after the car so that the bar, not the canvas, has the focus when the key
    // comes.
    click_bar(canvas->hscroll());
    ASSERT_EQ(QApplication::focusWidget(), canvas->hscroll());
    const QPointF before = canvas->icon_position(ObjectKind::parked_car, 1);
    press(Qt::Key_Right);
    // At 200 % a block is 4 pixels, and at 15 twips a pixel the icon moves 4 * 15 = 60 twips, one
    // block. It takes two moves: the first is written with the column still 100, the second with
    // 101.
    EXPECT_EQ(canvas->icon_position(ObjectKind::parked_car, 1), before + QPointF(4 * 15, 0));
    EXPECT_EQ(written, (std::vector<std::string>{"5 1 (100,20,4) PARKED 3 0", "5 1 (101,20,4) PARKED 3 0"}));
}

TEST_F(KeysThroughTheWindow, WithNothingInTheWindowFocusedTheWindowStillMovesTheObjectOncePerPress) {
    select_car();
    // Without a focus widget the key is delivered to the window itself.
    if (QWidget* focused = window->focusWidget()) focused->clearFocus();
    ASSERT_EQ(window->focusWidget(), nullptr);
    for (const char* line : {"5 1 (99,20,4) PARKED 3 0", "5 1 (98,20,4) PARKED 3 0"}) {
        written.clear();
        press(Qt::Key_Left);
        EXPECT_EQ(written, std::vector<std::string>{line});
    }
}

} // namespace
} // namespace morvex::test

namespace morvex::test {
namespace {

class SelectionThroughTheWindow : public KeysThroughTheWindow {};

TEST_F(SelectionThroughTheWindow, DelAsksAndYesDeletesTheClickedObject) {
    select_car();
    EXPECT_TRUE(item("delete_edit_menu")->isEnabled());
    // The answer has to be queued before the press, because the question is asked and answered
    // while the key is being handled.
    prompts.answers.push_back(Button::yes);
    press(Qt::Key_Delete);
    ASSERT_EQ(prompts.texts(), QStringList{"Are you sure you want to delete?"});
    EXPECT_EQ(doc.line_count, 6);
    EXPECT_EQ(doc.line(4), "-1");
    EXPECT_EQ(window->canvas()->icon_count(ObjectKind::parked_car), 0);
    EXPECT_FALSE(level.selection.has());
    EXPECT_TRUE(session.modified());
    for (const char* off : {"delete_edit_menu", "prop_edit_menu", "select_none_edit_menu"})
        EXPECT_FALSE(item(off)->isEnabled()) << off;
}

// Zoom and line stay as they are, but the selection goes. Select None stays enabled here, whereas
// a deletion disables it.
TEST_F(SelectionThroughTheWindow, TheCheckedZoomOnlyClearsTheSelection) {
    select_car();
    press(Qt::Key_F5); // 100 % is already the checked zoom
    EXPECT_FALSE(level.selection.has());
    EXPECT_FALSE(item("delete_edit_menu")->isEnabled());
    EXPECT_FALSE(item("prop_edit_menu")->isEnabled());
    EXPECT_TRUE(item("select_none_edit_menu")->isEnabled());
    EXPECT_EQ(window->canvas()->view().zoom_factor, 1);
    EXPECT_TRUE(item("one_zoom_view_menu")->isChecked());
    EXPECT_EQ(car_line(), "5 1 (100,20,3) PARKED 3 0");
    EXPECT_FALSE(session.modified());
}

TEST_F(SelectionThroughTheWindow, SelectNoneFromTheMenuKeepsItsOwnItem) {
    select_car();
    // The second round triggers the item with nothing selected and must end in the same state.
    for (int time = 0; time < 2; ++time) {
        item("select_none_edit_menu")->trigger();
        EXPECT_FALSE(level.selection.has());
        EXPECT_FALSE(item("delete_edit_menu")->isEnabled());
        EXPECT_FALSE(item("prop_edit_menu")->isEnabled());
        EXPECT_TRUE(item("select_none_edit_menu")->isEnabled());
    }
    EXPECT_EQ(car_line(), "5 1 (100,20,3) PARKED 3 0");
    EXPECT_EQ(car_pixel(), QPoint(200, 40));
}

} // namespace
} // namespace morvex::test
