// The arrow keys: the window's handling, a focused bar's second handling, the
// focus hand-over between the bars, and the lines they write.
#include <cmath>
#include <vector>

#include <QKeyEvent>
#include <QSignalSpy>

#include "canvas_fixture.h"

namespace morvex::test {
namespace {

// Stands in for the main window's key preview: every key pressed anywhere in
// the application reaches the canvas first, and then goes on to the focus.
class KeyPreview : public QObject {
public:
    explicit KeyPreview(MapCanvas& canvas) : canvas_(canvas) { qApp->installEventFilter(this); }
    ~KeyPreview() override { qApp->removeEventFilter(this); }
    // Returning false lets the key go on to the widget it was sent to, so a bar with the focus
    // handles the same press a second time. Releases are left out, or each keyClick would move the
    // object once more.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) canvas_.handle_window_key(static_cast<QKeyEvent*>(event)->key());
        return false;
    }

private:
    MapCanvas& canvas_;
};

using CanvasKeys = CanvasFixture;

// At zoom 1 a block is 2 pixels, so block 100 lies at pixel 200 and one step left gives 198, block
// 99. The third coordinate comes back as 4 although the line held 3. The call is made directly,
// with no bar involved, hence a single objectMoved.
TEST_F(CanvasKeys, LeftAtFullSizeMovesOneBlockAndRewritesOnlyTheCoordinates) {
    add_object(ObjectKind::parked_car, 100, 20, "11 1 (100,20,3) PARKED 22 90");
    canvas.select_object(ObjectKind::parked_car, 1, Qt::LeftButton);
    QSignalSpy moved(&session, &DocumentSession::objectMoved);
    EXPECT_TRUE(canvas.handle_window_key(Qt::Key_Left));
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(198, 40));
    EXPECT_EQ(line_of(ObjectKind::parked_car, 1), "11 1 (99,20,4) PARKED 22 90");
    EXPECT_EQ(moved.count(), 1);
    // Every move that rewrites the line is a change the user may want to save.
    EXPECT_TRUE(session.modified());
}

struct StepCase {
    int zoom;
    std::vector<int> keys;
    QPoint pixel;
    const char* coords;
};

class CanvasSteps : public CanvasFixture, public testing::WithParamInterface<StepCase> {};

// The block is the pixel divided by twice the zoom, rounded down. At zoom 2 a press moves 2
// pixels, half a block: left from 400 gives 398, and 398 / 4 = 99.5 is written as 99; a second
// press gives 396, still 99. To the right, 402 is still block 100 and 404 is 101. The line alone
// therefore doesn't tell where the icon stands.
TEST_P(CanvasSteps, OnePressIsOneStepAndTheLineHoldsTheFloorOfTheNewBlock) {
    const StepCase c = GetParam();
    add_object(ObjectKind::parked_car, 100, 20, "11 1 (100,20,3) PARKED 22 90");
    canvas.apply_zoom(c.zoom);
    canvas.select_object(ObjectKind::parked_car, 1, Qt::LeftButton);
    for (int key : c.keys) canvas.handle_window_key(key);
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), c.pixel);
    EXPECT_EQ(coords(ObjectKind::parked_car, 1), c.coords);
}

// At zoom 4 a block is 8 pixels and a press moves 4, so up from 160 gives 156, block 19.5, written
// as 19. In the last row 21 presses take 42 pixels off 40, which leaves pixel -2 and block -1.
INSTANTIATE_TEST_SUITE_P(
    Keys, CanvasSteps,
    testing::Values(StepCase{1, {Qt::Key_Right}, {202, 40}, "101,20,4"},
                    StepCase{1, {Qt::Key_Up}, {200, 38}, "100,19,4"},
                    StepCase{1, {Qt::Key_Down, Qt::Key_Down}, {200, 44}, "100,22,4"},
                    StepCase{2, {Qt::Key_Left}, {398, 80}, "99,20,4"},
                    StepCase{2, {Qt::Key_Left, Qt::Key_Left}, {396, 80}, "99,20,4"},
                    StepCase{2, {Qt::Key_Right}, {402, 80}, "100,20,4"},
                    StepCase{2, {Qt::Key_Right, Qt::Key_Right}, {404, 80}, "101,20,4"},
                    StepCase{4, {Qt::Key_Up}, {800, 156}, "100,19,4"},
                    // Not held at the map's edge.
                    StepCase{1, {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up,
                                 Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up,
                                 Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up,
                                 Qt::Key_Up, Qt::Key_Up, Qt::Key_Up},
                             {200, -2},
                             "100,-1,4"}));

// Two cases of no selection are covered: none made yet, and one taken back. The third coordinate
// still being 3 shows the line was not rewritten, as a rewrite would have put 4 there.
TEST_F(CanvasKeys, WithNothingSelectedNoKeyChangesAnything) {
    add_object(ObjectKind::parked_car, 100, 20, "11 1 (100,20,3) PARKED 22 90");
    for (int key : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down})
        EXPECT_FALSE(canvas.handle_window_key(key));
    canvas.select_object(ObjectKind::parked_car, 1, Qt::LeftButton);
    canvas.select_none();
    EXPECT_FALSE(canvas.handle_window_key(Qt::Key_Left));
    EXPECT_EQ(line_of(ObjectKind::parked_car, 1), "11 1 (100,20,3) PARKED 22 90");
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(200, 40));
    EXPECT_FALSE(session.modified());
}

TEST_F(CanvasKeys, OtherKeysAreNotTheCanvassBusiness) {
    add_object(ObjectKind::parked_car, 100, 20, "11 1 (100,20,3) PARKED 22 90");
    canvas.select_object(ObjectKind::parked_car, 1, Qt::LeftButton);
    for (int key : {Qt::Key_Delete, Qt::Key_F4, Qt::Key_F5, Qt::Key_A, Qt::Key_PageUp})
        EXPECT_FALSE(canvas.handle_window_key(key));
    EXPECT_EQ(line_of(ObjectKind::parked_car, 1), "11 1 (100,20,3) PARKED 22 90");
    EXPECT_FALSE(session.modified());
}

TEST_F(CanvasKeys, BlanksAfterTheCommasAreNotWrittenBack) {
    add_object(ObjectKind::player, 100, 20, "7 (100, 20, 3) PLAYER 0 256");
    canvas.select_object(ObjectKind::player, 1, Qt::LeftButton);
    canvas.handle_window_key(Qt::Key_Down);
    EXPECT_EQ(line_of(ObjectKind::player, 1), "7 (100,21,4) PLAYER 0 256");
}

// Indexes count from 1 within each kind. A move that mixed up the kind or the index would change
// one of the two other lines.
TEST_F(CanvasKeys, TheSelectedObjectOfItsOwnKindMoves) {
    add_parked(10, 10);
    add_parked(20, 20);
    add_object(ObjectKind::powerup, 30, 30, "13 1 (30,30,4) POWERUP 1 0");
    canvas.select_object(ObjectKind::parked_car, 2, Qt::LeftButton);
    canvas.handle_window_key(Qt::Key_Right);
    EXPECT_EQ(coords(ObjectKind::parked_car, 1), "10,10,4");
    EXPECT_EQ(coords(ObjectKind::parked_car, 2), "21,20,4");
    EXPECT_EQ(coords(ObjectKind::powerup, 1), "30,30,4");
}

// 1e12 doesn't fit a 32-bit integer, yet x must come back whole when only y changes. For the car
// at infinity the test asks only that it can be selected, moved, zoomed and painted, with the
// background still grey at a free pixel.
TEST_F(CanvasKeys, AnObjectFarOffTheMapCanStillBeShownAndMoved) {
    // "1E400" in a file reads as infinity.
    add_object(ObjectKind::parked_car, HUGE_VAL, -1e300, "11 1 (1E400,-1E300,4) PARKED 22 90");
    add_object(ObjectKind::powerup, 1e12, 5, "12 1 (1000000000000,5,4) POWERUP 1 0");
    EXPECT_EQ(canvas.icon_at(QPoint(10, 10)), std::nullopt);
    EXPECT_EQ(shot().pixel(300, 300), qRgb(128, 128, 128));
    canvas.select_object(ObjectKind::powerup, 1, Qt::LeftButton);
    canvas.handle_window_key(Qt::Key_Down);
    EXPECT_EQ(coords(ObjectKind::powerup, 1), "1000000000000,6,4");
    canvas.select_object(ObjectKind::parked_car, 1, Qt::LeftButton);
    canvas.handle_window_key(Qt::Key_Left);
    canvas.apply_zoom(4);
    EXPECT_EQ(shot().pixel(300, 300), qRgb(128, 128, 128));
}

class CanvasFocusedBar : public CanvasFixture {
protected:
    // The bars are hidden at zoom 1 and a hidden widget can't hold the focus, so the view is
    // zoomed to 2. A widget has the keyboard focus only in an active window, hence the wait.
    void SetUp() override {
        show_canvas();
        canvas.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&canvas));
        canvas.apply_zoom(2);
    }
};

// KeyPreview moves the icon from map pixel 400 to 402, block 100.5, written as 100; then the
// focused bar moves it to 404, block 101. icon_position counts 15 units to a pixel and leaves
// scrolling out, while icon_rect takes it off: value 4 at zoom 2 is 8 pixels.
TEST_F(CanvasFocusedBar, OnePressMovesAWholeBlockAndWritesTheLineTwice) {
    add_object(ObjectKind::parked_car, 100, 20, "11 1 (100,20,3) PARKED 22 90");
    canvas.select_object(ObjectKind::parked_car, 1, Qt::LeftButton);
    QScrollBar* h = bar("HScroll1");
    h->setFocus();
    ASSERT_TRUE(h->hasFocus());
    std::vector<std::string> written;
    // The line is read inside the handler, so it must already be rewritten when objectMoved is
    // emitted. The 4 ending the first entry shows that the first half step was written too, though
    // x still reads 100.
    QObject::connect(&session, &DocumentSession::objectMoved, [&](ObjectKind kind, int index) { written.push_back(coords(kind, index)); });
    KeyPreview preview(canvas);
    QTest::keyClick(h, Qt::Key_Right);
    EXPECT_EQ(canvas.icon_position(ObjectKind::parked_car, 1), QPointF(404 * 15, 80 * 15));
    EXPECT_EQ(written, (std::vector<std::string>{"100,20,4", "101,20,4"}));
    // The bar itself scrolled by its small change.
    EXPECT_EQ(h->value(), 4);
    EXPECT_EQ(canvas.view().last_hscroll_value, 4);
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(404 - 8, 80));
}

// With no KeyPreview here, the hand-over is the bar's own work. Keys along a bar's axis leave the
// focus where it is.
TEST_F(CanvasFocusedBar, ArrowsAcrossABarHandTheFocusToTheOtherBarEvenWithNothingSelected) {
    QScrollBar* h = bar("HScroll1");
    QScrollBar* v = bar("VScroll1");
    v->setFocus();
    ASSERT_TRUE(v->hasFocus());
    QTest::keyClick(v, Qt::Key_Left);
    EXPECT_TRUE(h->hasFocus());
    QTest::keyClick(h, Qt::Key_Right);
    EXPECT_TRUE(h->hasFocus());
    QTest::keyClick(h, Qt::Key_Down);
    EXPECT_TRUE(v->hasFocus());
    QTest::keyClick(v, Qt::Key_Up);
    EXPECT_TRUE(v->hasFocus());
    EXPECT_FALSE(session.modified());
}

TEST_F(CanvasFocusedBar, ABarScrollsTowardsItsStartWithLeftAndUpAndTowardsItsEndWithRightAndDown) {
    struct Press {
        const char* bar;
        Qt::Key key;
        int value;
    };
    // Starting at 20 leaves room for a step of 4 towards the minimum. The expected values build on
    // each other, 20 to 16 to 20 to 24 for each bar, so the order of the presses matters.
    bar("HScroll1")->setValue(20);
    bar("VScroll1")->setValue(20);
    // The key goes to the bar that has it, even as the focus moves on.
    for (const Press& p : {Press{"HScroll1", Qt::Key_Left, 16}, Press{"HScroll1", Qt::Key_Right, 20},
                           Press{"HScroll1", Qt::Key_Down, 24}, Press{"VScroll1", Qt::Key_Up, 16},
                           Press{"VScroll1", Qt::Key_Down, 20}, Press{"VScroll1", Qt::Key_Right, 24}}) {
        QScrollBar* b = bar(p.bar);
        b->setFocus();
        QTest::keyClick(b, p.key);
        EXPECT_EQ(b->value(), p.value) << p.bar << " " << p.key;
    }
    EXPECT_EQ(canvas.view().last_hscroll_value, 24);
    EXPECT_EQ(canvas.view().last_vscroll_value, 24);
}

// Two half steps again: 400 to 398 by the preview, then 396 by the bar that gives the focus away,
// and 396 / 4 is block 99. VScroll1 already stands at 0, so it has nowhere to scroll and the
// icon's view pixel equals its map pixel.
TEST_F(CanvasFocusedBar, HandOverStillMovesTheObjectAlongTheKeysAxis) {
    add_object(ObjectKind::parked_car, 100, 20, "11 1 (100,20,3) PARKED 22 90");
    canvas.select_object(ObjectKind::parked_car, 1, Qt::LeftButton);
    QScrollBar* v = bar("VScroll1");
    v->setFocus();
    KeyPreview preview(canvas);
    QTest::keyClick(v, Qt::Key_Left);
    EXPECT_TRUE(bar("HScroll1")->hasFocus());
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(396, 80));
    EXPECT_EQ(coords(ObjectKind::parked_car, 1), "99,20,4");
}

TEST_F(CanvasFocusedBar, BackAtFullSizeTheHiddenBarsNeitherKeepTheFocusNorTakeKeys) {
    add_object(ObjectKind::parked_car, 100, 20, "11 1 (100,20,3) PARKED 22 90");
    QScrollBar* h = bar("HScroll1");
    QScrollBar* v = bar("VScroll1");
    h->setFocus();
    ASSERT_TRUE(h->hasFocus());
    canvas.apply_zoom(1);
    ASSERT_FALSE(h->isVisible());
    EXPECT_FALSE(h->hasFocus());
    EXPECT_FALSE(v->hasFocus());
    EXPECT_TRUE(canvas.hasFocus());

    // Even a key sent straight to a hidden bar moves the object only through
    // the window's handling, and scrolls nothing.
    canvas.select_object(ObjectKind::parked_car, 1, Qt::LeftButton);
    KeyPreview preview(canvas);
    // At zoom 1 one handling is a whole block, so 99 means the bar added no second step, which
    // would have given 98.
    QTest::keyClick(h, Qt::Key_Left);
    EXPECT_EQ(coords(ObjectKind::parked_car, 1), "99,20,4");
    QTest::keyClick(v, Qt::Key_Down);
    EXPECT_EQ(coords(ObjectKind::parked_car, 1), "99,21,4");
    QTest::keyClick(h, Qt::Key_PageDown);
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(198, 42));
    EXPECT_EQ(h->value(), 0);
    EXPECT_EQ(v->value(), 0);
    EXPECT_FALSE(v->hasFocus());
}

// Going back to full size must drop the scroll of 100 set at zoom 2, and later values must be held
// at 0. An offset left over would shift the icon away from pixel (200,40).
TEST_F(CanvasKeys, AtFullSizeTheViewCannotBeScrolled) {
    add_parked(100, 20);
    canvas.apply_zoom(2);
    canvas.hscroll()->setValue(100);
    canvas.apply_zoom(1);
    for (QScrollBar* b : {canvas.hscroll(), canvas.vscroll()}) {
        b->setValue(40);
        EXPECT_EQ(b->value(), 0) << b->objectName().toStdString();
    }
    EXPECT_EQ(canvas.view().last_hscroll_value, 0);
    EXPECT_EQ(canvas.view().last_vscroll_value, 0);
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(200, 40));
}

} // namespace
} // namespace morvex::test
