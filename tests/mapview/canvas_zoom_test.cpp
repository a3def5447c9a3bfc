// Zoom and scrolling: where icons and grid end up, the bars' ranges, and what a
// scroll change moves.
#include <QSignalSpy>
#include <QWheelEvent>

#include "canvas_fixture.h"

namespace morvex::test {
namespace {

using CanvasZoom = CanvasFixture;

// A block is 2 pixels wide per zoom step, so block (10, 20) lies at (20, 40), then (80, 160) at
// zoom 4 and (40, 80) at zoom 2. Going up, halfway down and back to 1 shows that no rounding or
// leftover factor builds up. The final position is in map units, 15 to a pixel: 20 * 15 = 300 and
// 40 * 15 = 600.
TEST_F(CanvasZoom, AnIconFollowsItsBlockThroughZoomChanges) {
    add_parked(10, 20);
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(20, 40));
    canvas.apply_zoom(4);
    EXPECT_EQ(canvas.view().zoom_factor, 4);
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(80, 160));
    canvas.apply_zoom(2);
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(40, 80));
    canvas.apply_zoom(1);
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(20, 40));
    EXPECT_EQ(canvas.icon_position(ObjectKind::parked_car, 1), QPointF(300, 600));
}

struct BarCase {
    int zoom;
    int maximum;
    int small_change;
};

class CanvasBars : public CanvasFixture, public testing::WithParamInterface<BarCase> {};

TEST_P(CanvasBars, RangesStepsAndVisibilityFollowTheZoom) {
    const BarCase c = GetParam();
    // Start from a different zoom, so the values checked below come from the change to c.zoom and
    // not from what an earlier state happened to leave.
    canvas.apply_zoom(c.zoom == 1 ? 4 : 1); // come from another zoom
    canvas.apply_zoom(c.zoom);
    for (const char* name : {"HScroll1", "VScroll1"}) {
        QScrollBar* b = bar(name);
        EXPECT_EQ(b->minimum(), 0) << name;
        EXPECT_EQ(b->maximum(), c.maximum) << name;
        EXPECT_EQ(b->singleStep(), c.small_change) << name;
        EXPECT_EQ(b->pageStep(), 8) << name;
        EXPECT_EQ(b->value(), 0) << name;
        // isVisibleTo asks whether the bar would show if the canvas did, so the answer does not
        // depend on the canvas being on screen.
        EXPECT_EQ(b->isVisibleTo(&canvas), c.zoom != 1) << name;
    }
}

// At zoom 2 the end of the range is 264 * 2 = 528 pixels, and with the 496 pixels the bars leave
// free that is exactly the map's 1024. At zoom 4 it is 390 * 4 = 1560, and 1560 + 496 = 2056 runs
// 8 pixels past the map's 2048. Zoom 1 has a range too, although its bars are hidden.
INSTANTIATE_TEST_SUITE_P(Zooms, CanvasBars,
                         testing::Values(BarCase{1, 264, 2}, BarCase{2, 264, 4}, BarCase{4, 390, 4}));

// No zoom is applied here: the hidden bars and the maximum of 264 must already hold for a new
// canvas.
TEST_F(CanvasZoom, BarsAreHiddenAtFirst) {
    EXPECT_FALSE(bar("HScroll1")->isVisibleTo(&canvas));
    EXPECT_FALSE(bar("VScroll1")->isVisibleTo(&canvas));
    EXPECT_EQ(bar("HScroll1")->maximum(), 264);
}

// left_edge_pixel is the zoomed map pixel expected at the view's left and top edges, which is
// value * zoom.
struct TravelCase {
    int zoom;
    int value;
    double left_edge_pixel;
};

class CanvasTravel : public CanvasFixture, public testing::WithParamInterface<TravelCase> {};

TEST_P(CanvasTravel, ABarValueIsZoomFactorPixelsOfTheMap) {
    const TravelCase c = GetParam();
    canvas.apply_zoom(c.zoom);
    // The zoom has to come first: changing it puts the bars back to 0, and a value of 390 only
    // fits the range of zoom 4, since setValue clamps to the maximum.
    bar("HScroll1")->setValue(c.value);
    bar("VScroll1")->setValue(c.value);
    EXPECT_EQ(canvas.view().last_hscroll_value, c.value);
    EXPECT_EQ(canvas.view().last_vscroll_value, c.value);
    EXPECT_EQ(canvas.widget_to_map(QPoint(0, 0)), QPointF(c.left_edge_pixel * 15, c.left_edge_pixel * 15));
}

INSTANTIATE_TEST_SUITE_P(Zooms, CanvasTravel,
                         testing::Values(TravelCase{2, 264, 528}, TravelCase{4, 390, 1560},
                                         TravelCase{2, 10, 20}));

// Block 100 is at pixel 400 at zoom 2, and a bar value of 30 takes 60 off it. The icon's own
// position stays at 400 * 15 = 6000 throughout, so scrolling must not write to it, while hit
// testing has to allow for the scroll.
TEST_F(CanvasZoom, ScrollingMovesTheViewNotTheMapPlane) {
    add_parked(100, 50);
    canvas.apply_zoom(2);
    bar("HScroll1")->setValue(30);
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(400 - 60, 200));
    bar("VScroll1")->setValue(40);
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(340, 200 - 80));
    EXPECT_EQ(canvas.icon_position(ObjectKind::parked_car, 1), QPointF(6000, 3000));
    EXPECT_EQ(canvas.icon_at(QPoint(341, 121)), std::make_pair(ObjectKind::parked_car, 1));
}

// An offset kept across the change would show in the icon's pixel: block (100, 50) must be at
// exactly (800, 400), 8 pixels a block with nothing taken off. The position in map units grows
// with the zoom, from 6000 to 12000.
TEST_F(CanvasZoom, ZoomingWhileScrolledStartsAgainAtTheTopLeftCorner) {
    add_parked(100, 50);
    canvas.apply_zoom(2);
    bar("HScroll1")->setValue(200);
    bar("VScroll1")->setValue(100);
    canvas.apply_zoom(4);
    EXPECT_EQ(bar("HScroll1")->value(), 0);
    EXPECT_EQ(bar("VScroll1")->value(), 0);
    EXPECT_EQ(canvas.view().last_hscroll_value, 0);
    EXPECT_EQ(canvas.view().last_vscroll_value, 0);
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(800, 400));
    EXPECT_EQ(canvas.icon_position(ObjectKind::parked_car, 1), QPointF(12000, 6000));
    // Leave zoom 4 from the far end of its range, which is beyond the 264 allowed at zoom 1; no
    // offset may survive there, as the bars are hidden and the user could not scroll back.
    bar("HScroll1")->setValue(390);
    canvas.apply_zoom(1);
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(200, 100));
}

TEST_F(CanvasZoom, DraggingTheThumbMovesNothingUntilItIsLetGo) {
    add_parked(100, 50);
    canvas.apply_zoom(2);
    QScrollBar* h = bar("HScroll1");
    h->setValue(30);
    h->setSliderDown(true);
    h->setSliderPosition(100);
    EXPECT_EQ(canvas.view().last_hscroll_value, 30);
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(340, 200));
    // Back where it was, then let go: the last applied value again, nothing moves.
    h->setSliderPosition(30);
    h->setSliderDown(false);
    EXPECT_EQ(canvas.view().last_hscroll_value, 30);
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(340, 200));
    // Letting go at a new place applies it in one step: 50 * 2 = 100 pixels, so the icon goes from
    // 340 to 300.
    h->setSliderDown(true);
    h->setSliderPosition(50);
    h->setSliderDown(false);
    EXPECT_EQ(canvas.view().last_hscroll_value, 50);
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(300, 200));
}

// Hidden items have to be kept up to date, or they would reappear at their old places. The car's
// pixel is 100 * 4 = 400 less the scroll of 20 and 40, giving (380, 360), and it can be hit there
// only once its kind is shown again.
TEST_F(CanvasZoom, HiddenKindsAndGridStayHiddenThroughZoomAndScrollButStillMove) {
    add_parked(100, 100);
    add_object(ObjectKind::powerup, 10, 10, "2 1 (10,10,4) POWERUP 1 0");
    canvas.set_kind_visible(ObjectKind::parked_car, false);
    canvas.set_grid_shown(false);
    canvas.apply_zoom(2);
    bar("HScroll1")->setValue(10);
    bar("VScroll1")->setValue(20);
    EXPECT_FALSE(canvas.icon_visible(ObjectKind::parked_car, 1));
    EXPECT_TRUE(canvas.icon_visible(ObjectKind::powerup, 1));
    EXPECT_EQ(canvas.icon_at(QPoint(381, 361)), std::nullopt);

    canvas.set_kind_visible(ObjectKind::parked_car, true);
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(380, 360));
    EXPECT_EQ(canvas.icon_at(QPoint(381, 361)), std::make_pair(ObjectKind::parked_car, 1));
    canvas.set_grid_shown(true);
    const QImage image = shot();
    // Line2 at map pixel 512, 20 pixels of the map scrolled off to the left;
    // Line4 at map pixel 255.5, 40 scrolled off the top.
    EXPECT_EQ(image.pixel(492, 300), qRgb(255, 255, 0));
    // 255.5 less 40 is 215.5, which is drawn on row 215 alone; row 216 is already the grey
    // background.
    EXPECT_EQ(image.pixel(300, 215), qRgb(255, 255, 0));
    EXPECT_EQ(image.pixel(300, 216), qRgb(128, 128, 128));
}

// Placing an icon shows it even when its kind is switched off; the kind's setting reaches it at
// the next change of the view, here a zoom.
TEST_F(CanvasZoom, AnIconPlacedWhileItsKindIsHiddenGoesWithItsKindOnTheNextScroll) {
    canvas.set_kind_visible(ObjectKind::parked_car, false);
    add_parked(10, 10);
    EXPECT_TRUE(canvas.icon_visible(ObjectKind::parked_car, 1));
    canvas.apply_zoom(2);
    EXPECT_FALSE(canvas.icon_visible(ObjectKind::parked_car, 1));
}

TEST_F(CanvasZoom, TheWheelScrollsThroughTheBarsOnlyWhenZoomed) {
    auto wheel = [&](QPoint delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(200, 200), canvas.mapToGlobal(QPointF(200, 200)), QPoint(), delta,
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&canvas, &event);
    };
    wheel(QPoint(0, -120), Qt::NoModifier);
    EXPECT_EQ(bar("VScroll1")->value(), 0);
    canvas.apply_zoom(2);
    // One notch is the bar's single step of 4 times the system's lines per notch, for example 12
    // at 3 lines. Reading the setting keeps the test independent of the machine.
    const int notch = 4 * QApplication::wheelScrollLines();
    wheel(QPoint(0, -120), Qt::NoModifier);
    EXPECT_EQ(bar("VScroll1")->value(), notch);
    EXPECT_EQ(canvas.view().last_vscroll_value, notch);
    wheel(QPoint(0, -120), Qt::ShiftModifier);
    EXPECT_EQ(bar("HScroll1")->value(), notch);
    // Ending at 0 after one notch back also shows that the Shift notch left the vertical bar
    // alone.
    wheel(QPoint(0, 120), Qt::NoModifier);
    EXPECT_EQ(bar("VScroll1")->value(), 0);
}

} // namespace
} // namespace morvex::test
