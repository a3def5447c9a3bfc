// Selecting with the mouse and moving an object by dragging its icon.
#include <QSignalSpy>

#include "canvas_fixture.h"

namespace morvex::test {
namespace {

// Drives the canvas with synthetic mouse events, then checks the icon's place, the object's text
// line, the selection and the session's modified flag. Each test adds its objects, presses, moves
// and releases at view pixels, and reads the results back through the canvas, level and session
// the fixture holds. At zoom 1 a block is 2 pixels wide, so block 50 sits at pixel 100; at zoom 2
// it is 4 pixels and at zoom 4 it is 8. Icon positions are in units of 15 per pixel and keep the
// exact drop pixel, while the line keeps only the whole block.
class CanvasDrag : public CanvasFixture {
protected:
    void SetUp() override { show_canvas(); }

    // A drag that goes well past the drag distance first, wherever it ends.
    void drag(QPoint from, QPoint to) {
        QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, from);
        // Without this detour, a drag with close end points would stay under the drag distance and
        // count as a click. From (102, 102) to (104, 101), for one, is only 3 pixels across plus
        // down, and a test that expects a refused drop would pass without any drag having started.
        QTest::mouseMove(&canvas, from + QPoint(40, 40));
        QTest::mouseMove(&canvas, (from + to) / 2);
        QTest::mouseMove(&canvas, to);
        QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, to);
    }
};

TEST_F(CanvasDrag, PressingAButtonOnAnIconSelectsIt) {
    add_parked(50, 50);
    add_object(ObjectKind::powerup, 80, 80, "12 1 (80,80,4) POWERUP 1 0");
    QSignalSpy selected(&canvas, &MapCanvas::objectSelected);
    QTest::mousePress(&canvas, Qt::RightButton, Qt::NoModifier, QPoint(163, 162));
    QTest::mouseRelease(&canvas, Qt::RightButton, Qt::NoModifier, QPoint(163, 162));
    EXPECT_EQ(level.selection.kind, ObjectKind::powerup);
    // Indexes count from 1 within each kind: the powerup was added second but is still number 1.
    EXPECT_EQ(level.selection.index, 1);
    ASSERT_EQ(selected.count(), 1);
    // The signal carries the kind as a number, here 2 for a powerup; a parked car is 1.
    EXPECT_EQ(selected[0][0].toInt(), 2);
    EXPECT_EQ(selected[0][2].value<Qt::MouseButton>(), Qt::RightButton);
    EXPECT_EQ(selected[0][3].toPoint(), canvas.mapToGlobal(QPoint(163, 162)));

    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(101, 101));
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(101, 101));
    EXPECT_EQ(level.selection.kind, ObjectKind::parked_car);
    EXPECT_EQ(selected.count(), 2);

    // A press beside every icon leaves the selection alone.
    QTest::mouseClick(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    EXPECT_EQ(level.selection.kind, ObjectKind::parked_car);
    EXPECT_EQ(selected.count(), 2);

    QSignalSpy cleared(&canvas, &MapCanvas::selectionCleared);
    canvas.select_none();
    EXPECT_FALSE(level.selection.has());
    EXPECT_EQ(cleared.count(), 1);
    // Clearing an already empty selection still sends the signal, so listeners must cope with
    // repeats.
    canvas.select_none();
    EXPECT_EQ(cleared.count(), 2);
}

TEST_F(CanvasDrag, TheIconsTopLeftGoesToTheDropPointAndTheLineToItsBlock) {
    add_object(ObjectKind::parked_car, 50, 50, "12 1 (50,50,2) PARKED 22 90");
    // Something near the drop point that the dropped icon will lie above.
    add_object(ObjectKind::powerup, 151, 101, "13 1 (151,101,4) POWERUP 1 0");
    // The powerup's top-left is at pixel (302, 202), so the release at (301, 200) is just outside
    // it and is not refused as a drop on another icon.
    QSignalSpy moved(&session, &DocumentSession::objectMoved);
    // Grabbed near its bottom-right corner; it is the top-left that lands.
    drag(QPoint(104, 104), QPoint(301, 200));
    // The icon is not snapped to its block: 301 / 2 gives block 150, whose own corner would be
    // pixel 300, yet the icon stays at 301.
    EXPECT_EQ(canvas.icon_position(ObjectKind::parked_car, 1), QPointF(301 * 15, 200 * 15));
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(301, 200));
    // The third coordinate becomes 4 whatever it was before, here 2; the rest of the line is kept.
    EXPECT_EQ(line_of(ObjectKind::parked_car, 1), "12 1 (150,100,4) PARKED 22 90");
    EXPECT_TRUE(session.modified());
    EXPECT_EQ(moved.count(), 1);
    // Pixel (303, 203) is covered by both icons, so this shows that the one dropped last is found
    // first.
    EXPECT_EQ(canvas.icon_at(QPoint(303, 203)), std::make_pair(ObjectKind::parked_car, 1));
    EXPECT_EQ(level.selection.kind, ObjectKind::parked_car);
    EXPECT_EQ(level.selection.index, 1);
}

TEST_F(CanvasDrag, ADropInTheSameBlockStillRewritesTheLineWithZFour) {
    add_object(ObjectKind::parked_car, 50, 50, "12 1 (50,50,2) PARKED 22 90");
    canvas.apply_zoom(4); // a block is 8 pixels, the icon 6
    // The icon covers pixels 400 to 405, so the release is just outside it and is not a drop on
    // itself. 407 / 8 and 406 / 8 both round down to block 50, the block it came from.
    drag(QPoint(401, 401), QPoint(407, 406));
    EXPECT_EQ(line_of(ObjectKind::parked_car, 1), "12 1 (50,50,4) PARKED 22 90");
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(407, 406));
    EXPECT_TRUE(session.modified());
}

TEST_F(CanvasDrag, TheDropPointIsOnTheMapPlaneWhenScrolled) {
    add_parked(10, 10); // map pixel (40, 40) at 200 %
    canvas.apply_zoom(2);
    // A scroll step is as many pixels as the zoom factor, so 10 steps at zoom 2 make 20 pixels.
    bar("HScroll1")->setValue(10); // view from map pixel 20 across
    bar("VScroll1")->setValue(5);  // and 10 down
    ASSERT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(20, 30));
    // The release at view pixel (50, 60) plus the scroll of (20, 10) gives map pixel (70, 70), and
    // 70 / 4 rounds down to 17.
    drag(QPoint(21, 31), QPoint(50, 60));
    // Map pixel (70, 70): block (17, 17) at 200 %.
    EXPECT_EQ(canvas.icon_position(ObjectKind::parked_car, 1), QPointF(70 * 15, 70 * 15));
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(50, 60));
    EXPECT_EQ(coords(ObjectKind::parked_car, 1), "17,17,4");
}

struct MissCase {
    // Describes the release point and also supplies the test's name, so it must stay unique once
    // everything but letters and digits is dropped.
    const char* where;
    int zoom;
    // In scroll bar steps, not pixels. At zoom 4, 390 steps are 1560 pixels; with the 488 still in
    // view that makes 2048, or 256 blocks of 8 pixels.
    int hscroll;
    // In view pixels, and may lie outside the canvas, as (100, -3) does.
    QPoint release;
};

// A separate class, so that only the tests written for it take a parameter, while drag() and the
// shown canvas are inherited.
class CanvasMissedDrop : public CanvasDrag, public testing::WithParamInterface<MissCase> {};

TEST_P(CanvasMissedDrop, ChangesNothing) {
    const MissCase c = GetParam();
    add_object(ObjectKind::parked_car, 50, 50, "12 1 (50,50,2) PARKED 22 90");
    add_object(ObjectKind::powerup, 100, 100, "13 1 (100,100,4) POWERUP 1 0");
    canvas.apply_zoom(c.zoom);
    bar("HScroll1")->setValue(c.hscroll);
    // Starts with nothing selected, so the last check can only pass if the press itself selected
    // the car.
    canvas.select_none();
    // Worked out from the icon's current rectangle because zoom and scroll differ between cases:
    // unscrolled, the car is at pixel 100, 200 or 400.
    const QPoint grab = canvas.icon_rect(ObjectKind::parked_car, 1).topLeft() + QPoint(2, 2);
    ASSERT_EQ(canvas.icon_at(grab), std::make_pair(ObjectKind::parked_car, 1));
    const QPointF before = canvas.icon_position(ObjectKind::parked_car, 1);
    QSignalSpy moved(&session, &DocumentSession::objectMoved);
    drag(grab, c.release);
    EXPECT_EQ(canvas.icon_position(ObjectKind::parked_car, 1), before);
    EXPECT_EQ(line_of(ObjectKind::parked_car, 1), "12 1 (50,50,2) PARKED 22 90");
    EXPECT_FALSE(session.modified());
    EXPECT_EQ(moved.count(), 0);
    // The press still selected it.
    EXPECT_EQ(level.selection.kind, ObjectKind::parked_car);
}

INSTANTIATE_TEST_SUITE_P(
    Releases, CanvasMissedDrop,
    testing::Values(MissCase{"another icon", 1, 0, {203, 204}},
                    MissCase{"the dragged icon itself", 1, 0, {104, 101}},
                    MissCase{"outside the window", 1, 0, {600, 100}},
                    MissCase{"above the window", 1, 0, {100, -3}},
                    MissCase{"the vertical bar", 2, 0, {500, 100}},
                    MissCase{"the horizontal bar", 2, 0, {100, 500}},
                    MissCase{"the grey corner", 2, 0, {505, 505}},
                    MissCase{"a grid label", 1, 0, {262, 8}},
                    // At 400 % scrolled to the end the map stops 488 pixels in.
                    MissCase{"beyond the map's right edge", 4, 390, {490, 100}}),
    [](const testing::TestParamInfo<MissCase>& param_info) {
        // Googletest accepts only letters, digits and underscores in these names, so "another
        // icon" becomes "anothericon".
        std::string name;
        // The cast below is needed because std::isalnum is undefined for negative values, which a
        // plain char can hold.
        for (const char* c = param_info.param.where; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

TEST_F(CanvasDrag, AMoveShortOfTheDragDistanceIsAClickThatOnlySelects) {
    add_object(ObjectKind::parked_car, 50, 50, "12 1 (50,50,2) PARKED 22 90");
    const int distance = QApplication::startDragDistance();
    // With less than 2, the slips below would be no movement at all and would prove nothing.
    ASSERT_GE(distance, 2);
    const QPoint press(101, 101);
    // The pointer slips, but not as far as the drag distance (counted as
    // across plus down).
    const QPoint slip = press + QPoint(distance - 1, 0);
    // Splits the same total over both axes: for a distance of 10, the slips are (9, 0) and (4, 5),
    // each adding up to 9.
    const QPoint slip_down = press + QPoint((distance - 1) / 2, (distance - 1) - (distance - 1) / 2);
    for (const QPoint release : {slip, slip_down}) {
        // Clears what the previous round selected, so each round must select the car anew.
        canvas.select_none();
        QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, press);
        QTest::mouseMove(&canvas, release);
        QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, release);
        EXPECT_EQ(level.selection.kind, ObjectKind::parked_car);
        EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(100, 100));
        EXPECT_EQ(line_of(ObjectKind::parked_car, 1), "12 1 (50,50,2) PARKED 22 90");
        EXPECT_FALSE(session.modified());
    }
    // At the drag distance the drag starts, and its drop follows the rule:
    // the icon's top-left corner goes to the release point.
    const QPoint far = press + QPoint(distance, 0);
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, press);
    QTest::mouseMove(&canvas, far);
    QTest::mouseMove(&canvas, QPoint(300, 300));
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(300, 300));
    EXPECT_EQ(line_of(ObjectKind::parked_car, 1), "12 1 (150,150,4) PARKED 22 90");
    EXPECT_TRUE(session.modified());
}

TEST_F(CanvasDrag, ADoubleClickOnAnIconSelectsItAndAsksForItsProperties) {
    add_parked(50, 50);
    add_object(ObjectKind::powerup, 80, 80, "12 1 (80,80,4) POWERUP 1 0");
    QSignalSpy opened(&canvas, &MapCanvas::objectDoubleClicked);
    QSignalSpy selected(&canvas, &MapCanvas::objectSelected);
    // Selected before the signal goes out, so Properties acts on it.
    Selection seen;
    // Copies the selection while the signal is being sent; reading it after the double click could
    // not tell which came first. The later double click overwrites the copy, so it has to be
    // checked before that.
    QObject::connect(&canvas, &MapCanvas::objectDoubleClicked, [&] { seen = level.selection; });
    QTest::mouseDClick(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(162, 162));
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened[0][0].toInt(), 2);
    EXPECT_EQ(opened[0][1].toInt(), 1);
    EXPECT_EQ(seen.kind, ObjectKind::powerup);
    EXPECT_EQ(seen.index, 1);
    EXPECT_EQ(selected.count(), 1);

    // The usual sequence: the press selects, the double click only asks.
    QTest::mouseClick(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(101, 101));
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(101, 101));
    QTest::mouseDClick(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(101, 101));
    // One from the first double click, one from the click and one from the press on the already
    // selected car; the second double click adds none.
    EXPECT_EQ(selected.count(), 3);
    ASSERT_EQ(opened.count(), 2);
    EXPECT_EQ(opened[1][0].toInt(), 1);
    // No drag is left armed behind the dialog: moving and letting go after it
    // moves nothing.
    QTest::mouseMove(&canvas, QPoint(300, 300));
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(100, 100));
    EXPECT_FALSE(session.modified());

    // Beside every icon, or with another button, a double click asks for nothing.
    QTest::mouseDClick(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    QTest::mouseDClick(&canvas, Qt::RightButton, Qt::NoModifier, QPoint(101, 101));
    EXPECT_EQ(opened.count(), 2);
}

TEST_F(CanvasDrag, ARightPressDoesNotDrag) {
    add_parked(50, 50);
    QTest::mousePress(&canvas, Qt::RightButton, Qt::NoModifier, QPoint(101, 101));
    QTest::mouseMove(&canvas, QPoint(300, 300));
    QTest::mouseRelease(&canvas, Qt::RightButton, Qt::NoModifier, QPoint(300, 300));
    // The left release is sent as well, so a drag wrongly armed by the right press would be
    // dropped here and show up in the checks.
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(100, 100));
    EXPECT_FALSE(session.modified());
}

TEST_F(CanvasDrag, AZoomDuringADragEndsIt) {
    add_parked(50, 50);
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(101, 101));
    canvas.select_none();
    canvas.apply_zoom(2);
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    // Block 50 at 4 pixels a block is pixel 200, so the icon has moved through the zoom alone and
    // not to the release point.
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(200, 200));
    EXPECT_FALSE(session.modified());
}

TEST_F(CanvasDrag, TheCrossHairShowsOverIcons) {
    add_parked(50, 50);
    QTest::mouseMove(&canvas, QPoint(300, 300));
    EXPECT_NE(canvas.cursor().shape(), Qt::CrossCursor);
    QTest::mouseMove(&canvas, QPoint(102, 102));
    EXPECT_EQ(canvas.cursor().shape(), Qt::CrossCursor);
    // Moving off again checks that the cross is taken back and doesn't stay once shown.
    QTest::mouseMove(&canvas, QPoint(300, 300));
    EXPECT_NE(canvas.cursor().shape(), Qt::CrossCursor);
}

TEST_F(CanvasDrag, LosingTheSelectionLeavesTheIconExactlyWhereItIs) {
    add_object(ObjectKind::parked_car, 100, 20, "11 1 (100,20,3) PARKED 22 90");
    add_object(ObjectKind::powerup, 30, 30, "12 1 (30,30,4) POWERUP 1 0");
    // Repeated so that even a small shift per selection change would add up and be caught by the
    // exact comparison below.
    for (int i = 0; i < 15; ++i) {
        QTest::mouseClick(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(201, 41));
        QTest::mouseClick(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(61, 61)); // de-selects the car
        canvas.select_object(ObjectKind::parked_car, 1, Qt::MiddleButton);
        canvas.select_none();
    }
    // Block (100, 20) is pixel (200, 40), times 15.
    EXPECT_EQ(canvas.icon_position(ObjectKind::parked_car, 1), QPointF(3000, 600));
    // The loop ends with nothing selected, so the car is selected again before the key is sent.
    canvas.select_object(ObjectKind::parked_car, 1, Qt::LeftButton);
    canvas.handle_window_key(Qt::Key_Right);
    // One key press moves the car one block, from 100 to 101, and sets the third coordinate to 4,
    // just as a drop does.
    EXPECT_EQ(line_of(ObjectKind::parked_car, 1), "11 1 (101,20,4) PARKED 22 90");
}

} // namespace
} // namespace morvex::test
