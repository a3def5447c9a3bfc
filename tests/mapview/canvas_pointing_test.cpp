// What the map tells about the place under the pointer, and scrolling an
// object into view.
#include <QHelpEvent>
#include <QLineEdit>
#include <QTextDocument>
#include <QToolTip>

#include "canvas_fixture.h"

namespace morvex::test {
namespace {

class CanvasPointing : public CanvasFixture {
protected:
    void SetUp() override { show_canvas(); }
    void TearDown() override { QToolTip::hideText(); }

    // The tooltip the canvas shows when the pointer rests at `at`; empty when none.
    QString tooltip_at(QPoint at) {
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, at, canvas.mapToGlobal(at));
        QApplication::sendEvent(&canvas, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
};

TEST_F(CanvasPointing, AnIconTellsItsKindIndexLineAndText) {
    add_parked(50, 50);
    add_object(ObjectKind::player, 50, 50, "7 (50,50,4) PLAYER 0 256");
    add_object(ObjectKind::future_car, 100, 20, "8 1 (100,20,4) FUTURECAR 1 <b>0</b>");
    const int player_line = level.object_tables.line_of(ObjectKind::player, 1);
    // The player lies over the car.
    EXPECT_EQ(tooltip_at(QPoint(102, 102)),
              QStringLiteral("Player 1, line %1:\n7 (50,50,4) PLAYER 0 256").arg(player_line));
    // What looks like markup in a line is shown as it stands: the first line
    // of a tooltip, here the kind's, decides whether it is read as markup.
    EXPECT_EQ(tooltip_at(QPoint(201, 41)), QStringLiteral("Future car 1, line 3:\n8 1 (100,20,4) FUTURECAR 1 <b>0</b>"));
    EXPECT_FALSE(Qt::mightBeRichText(QToolTip::text()));
    // A hidden kind's icon is not under the pointer: the block is.
    canvas.set_kind_visible(ObjectKind::player, false);
    EXPECT_EQ(tooltip_at(QPoint(102, 102)), QStringLiteral("Parked car 1, line 1:\n11 1 (50,50,4) PARKED 22 90"));
}

struct BlockCase {
    int zoom;
    int scroll;
    QPoint at;
    const char* text; // "" for no tooltip
};

class CanvasBlockTip : public CanvasPointing, public testing::WithParamInterface<BlockCase> {};

TEST_P(CanvasBlockTip, TheMapElsewhereTellsTheBlock) {
    const BlockCase c = GetParam();
    add_parked(200, 200);
    canvas.apply_zoom(c.zoom);
    canvas.hscroll()->setValue(c.scroll);
    canvas.vscroll()->setValue(c.scroll);
    EXPECT_EQ(tooltip_at(c.at), QLatin1String(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Places, CanvasBlockTip,
    testing::Values(BlockCase{1, 0, {246, 90}, "Block 123, 45"}, BlockCase{1, 0, {0, 0}, "Block 0, 0"},
                    BlockCase{1, 0, {511, 511}, "Block 255, 255"},
                    // A grid label lies on the map too.
                    BlockCase{1, 0, {260, 5}, "Block 130, 2"},
                    // 200 %: four pixels a block, the view 40 pixels in.
                    BlockCase{2, 10, {3, 3}, "Block 5, 5"}, BlockCase{4, 390, {300, 300}, "Block 232, 232"},
                    // Beyond the map's right edge at 400 %, and over the grey panel.
                    BlockCase{4, 390, {490, 100}, ""}, BlockCase{2, 0, {505, 505}, ""}));

TEST_F(CanvasPointing, TooltipsTakeNoFocusAndNeverShowOverAPressOrADrag) {
    QLineEdit other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    other.setFocus();
    add_parked(50, 50);
    EXPECT_FALSE(tooltip_at(QPoint(101, 101)).isEmpty());
    EXPECT_TRUE(other.hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), &other);

    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(101, 101));
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_TRUE(tooltip_at(QPoint(101, 101)).isEmpty());
    QTest::mouseMove(&canvas, QPoint(200, 200));
    EXPECT_TRUE(tooltip_at(QPoint(200, 200)).isEmpty());
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(200, 200));
    EXPECT_EQ(tooltip_at(QPoint(300, 300)), QStringLiteral("Block 150, 150"));
}

TEST_F(CanvasPointing, ScrollingToAnIconBringsItIntoTheView) {
    add_parked(240, 230);
    add_parked(10, 10);
    // At 100 % everything is in view.
    canvas.scroll_to_icon(ObjectKind::parked_car, 1);
    EXPECT_EQ(canvas.hscroll()->value(), 0);
    canvas.apply_zoom(4);
    const QRect view(0, 0, 496, 496);
    EXPECT_FALSE(view.contains(canvas.icon_rect(ObjectKind::parked_car, 1)));
    canvas.scroll_to_icon(ObjectKind::parked_car, 1);
    EXPECT_TRUE(view.contains(canvas.icon_rect(ObjectKind::parked_car, 1))) << canvas.icon_rect(ObjectKind::parked_car, 1).x();
    // As far as the bars go: the map's last blocks stay at the right.
    EXPECT_EQ(canvas.hscroll()->value(), 390);
    EXPECT_EQ(canvas.view().last_hscroll_value, 390);
    // Back to the other one, centred.
    canvas.scroll_to_icon(ObjectKind::parked_car, 2);
    EXPECT_EQ(canvas.hscroll()->value(), 0);
    canvas.scroll_to_icon(ObjectKind::parked_car, 9); // no such icon
    EXPECT_EQ(canvas.hscroll()->value(), 0);
    // At 200 % block 150 is map pixel 600: the view moves to put it in the middle.
    add_parked(150, 150);
    canvas.apply_zoom(2);
    canvas.scroll_to_icon(ObjectKind::parked_car, 3);
    EXPECT_EQ(canvas.hscroll()->value(), 177);
    EXPECT_EQ(canvas.vscroll()->value(), 177);
    EXPECT_EQ(canvas.icon_rect(ObjectKind::parked_car, 3).topLeft(), QPoint(246, 246));
    // An icon in view already keeps the view where it is.
    canvas.hscroll()->setValue(200);
    canvas.scroll_to_icon(ObjectKind::parked_car, 3);
    EXPECT_EQ(canvas.hscroll()->value(), 200);
}

} // namespace
} // namespace morvex::test
