// The canvas with the objects of the other kinds: their markers follow the
// level, a click selects one, a drag or an arrow key moves it as one step,
// and the icons keep lying over them.
#include <gtest/gtest.h>

#include <QTest>
#include <QUndoStack>

#include "document_session.h"
#include "map_canvas.h"
#include "marker_layer.h"
#include "other_objects_tracker.h"

namespace morvex {
namespace {

class CanvasMarkers : public testing::Test {
protected:
    DocumentSession session;
    MapCanvas canvas;
    OtherObjectsTracker tracker{session};

    // Canvas and tracker are attached before there is a level, so the markers have to arrive with
    // the load. The tests name objects by their line in this list, counted from 1, so adding or
    // removing an entry shifts the numbers after it.
    void SetUp() override {
        canvas.attach(&session);
        canvas.attach_other_objects(&tracker);
        session.start_new({
            "[1]",                              // 1
            "Test, 22, nyc.cmp, 0,",            // 2
            "100 1 1 1 1 0",                    // 3
            "1 (100,70,192) PED 1 0 0",         // 4: block (1, 1)
            "2 (0,0,0) COUNTER 3 0",            // 5
            "3 (40,40,4) DOOR 0 1 0",           // 6
            "4 (40,40,4) PARKED 3 0",           // 7: its icon over the door
            "5 (60,60,4) TELEPHONE 0 768",      // 8
            "-1",
            "1 DONOWT 0 0 0 0 0",
            "-1",
        });
        session.load_level("[1]");
        canvas.apply_zoom(4);
    }

    std::string line(int i) const { return std::string(session.document().line(i)); }
    // Two moves lie between press and release, so the single undo step counted after a drag shows
    // that places passed on the way are not recorded.
    void drag(QPoint from, QPoint to) {
        QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(&canvas, from + QPoint(20, 20));
        QTest::mouseMove(&canvas, to);
        QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, to);
    }
};

// The door and the telephone count in blocks, so 40 lies at 40 * 8 = 320. The ped counts 64 units
// to a block: 100 / 64 rounds down to block 1, pixel 8. Zooming changes a marker's place but not
// its size.
TEST_F(CanvasMarkers, EveryPlacedObjectHasAMarkerAtItsBlock) {
    // 400 %: a block is 8 pixels.
    EXPECT_EQ(canvas.marker_rect(4), QRect(8, 8, marker_side, marker_side));
    EXPECT_EQ(canvas.marker_rect(6), QRect(320, 320, marker_side, marker_side));
    EXPECT_EQ(canvas.marker_rect(8), QRect(480, 480, marker_side, marker_side));
    EXPECT_TRUE(canvas.marker_rect(5).isEmpty()); // the counter has no place
    canvas.apply_zoom(1);
    EXPECT_EQ(canvas.marker_rect(8), QRect(120, 120, marker_side, marker_side));
}

// The ped's 100 and 70 lie 36 and 6 units into block (1, 1). The drop changes the block and keeps
// those offsets: 5 * 64 + 36 = 356 and 9 * 64 + 6 = 582.
TEST_F(CanvasMarkers, APedDraggedToABlockKeepsItsPixelOffsetAndUndoTakesItBack) {
    drag(QPoint(10, 10), QPoint(5 * 8 + 3, 9 * 8 + 3)); // dropped inside block (5, 9)
    EXPECT_EQ(line(4), "1 (356,582,192) PED 1 0 0");
    EXPECT_EQ(session.history()->count(), 1);
    EXPECT_EQ(canvas.marker_rect(4), QRect(40, 72, marker_side, marker_side));
    ASSERT_TRUE(canvas.selected_other());
    EXPECT_EQ(canvas.selected_other()->line, 4);
    session.undo();
    EXPECT_EQ(line(4), "1 (100,70,192) PED 1 0 0");
    EXPECT_EQ(canvas.marker_rect(4), QRect(8, 8, marker_side, marker_side));
}

// A marker goes a whole block per press even at 400 %, where an icon goes half a block.
TEST_F(CanvasMarkers, ArrowKeysMoveTheSelectedMarkerOneBlock) {
    canvas.select_other(8, Qt::LeftButton);
    EXPECT_TRUE(canvas.handle_window_key(Qt::Key_Right));
    EXPECT_TRUE(canvas.handle_window_key(Qt::Key_Up));
    EXPECT_EQ(line(8), "5 (61,59,4) TELEPHONE 0 768");
    EXPECT_EQ(canvas.selected_other()->line, 8);
}

// Pixel (321, 321) lies in both the parked car's icon and the door's marker, which start at 320,
// and the icon wins. At (481, 481) there is only the telephone's marker, so hiding the markers
// leaves nothing to select there.
TEST_F(CanvasMarkers, TheIconLiesOverTheMarkerItShares) {
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(321, 321));
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(321, 321));
    EXPECT_TRUE(session.selection().has());
    EXPECT_FALSE(canvas.selected_other());
    // Hidden markers are not found either.
    canvas.set_others_visible(false);
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(481, 481));
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(481, 481));
    EXPECT_FALSE(canvas.selected_other());
    canvas.set_others_visible(true);
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(481, 481));
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(481, 481));
    ASSERT_TRUE(canvas.selected_other());
    EXPECT_EQ(canvas.selected_other()->line, 8);
    EXPECT_FALSE(session.selection().has());
}

TEST_F(CanvasMarkers, DeletingOneRemovesItsLineAndKeepsTheFiveKindsOnTheirLines) {
    ASSERT_TRUE(tracker.remove(*tracker.on_line(6)));
    EXPECT_EQ(line(6), "4 (40,40,4) PARKED 3 0");
    EXPECT_EQ(session.level().object_tables.line_of(ObjectKind::parked_car, 1), 6);
    EXPECT_EQ(canvas.marker_rect(7), QRect(480, 480, marker_side, marker_side));
    session.undo();
    EXPECT_EQ(line(6), "3 (40,40,4) DOOR 0 1 0");
    EXPECT_EQ(canvas.marker_rect(6), QRect(320, 320, marker_side, marker_side));
}

} // namespace
} // namespace morvex
