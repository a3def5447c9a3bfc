/*
 * Checks where a tool window is put beside the main window, first as plain arithmetic on
 * rectangles and then with real widgets. The table of cases feeds side_frame a main frame, a
 * wanted size, a screen area and a least width. The KeepBeside test shows, moves and hides a tool
 * window through show_beside, and looks in the settings to see when its place is stored and used
 * again.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include "side_window.h"

namespace morvex {
namespace {

struct SideCase {
    const char* name;
    QRect main;
    QSize size;
    QRect area;
    int least_width;
    QRect expected;
};

class SideFrame : public ::testing::TestWithParam<SideCase> {};

TEST_P(SideFrame, StandsBesideTheMainWindowOnTheScreen) {
    const SideCase& c = GetParam();
    EXPECT_EQ(side_frame(c.main, c.size, c.area, c.least_width), c.expected);
}

const QRect screen(0, 0, 1600, 1000);

// Room on the right is the area's right edge less the main window's: 1600 - (100 + 520) = 980,
// enough for 400. With the main window at 1000 only 80 remain, so the tool goes left at 1000 - 400
// = 600. If neither side holds the full width, the wider side is used and the width cut to it, the
// right winning a tie. If both are under the least width, as with 100 on each side against 300,
// the tool keeps its width and overlaps, ending at the screen's edge: 1600 - 760 = 840.
INSTANTIATE_TEST_SUITE_P(
    Cases, SideFrame,
    ::testing::Values(
        SideCase{"RightWhenItFits", {100, 100, 520, 580}, {400, 300}, screen, 200, {620, 100, 400, 300}},
        SideCase{"LeftWhenTheRightIsTooNarrow", {1000, 100, 520, 580}, {400, 300}, screen, 200, {600, 100, 400, 300}},
        // A main window centred on 1600 pixels leaves 540 on each side.
        SideCase{"NarrowerOnTheRightWhenNeitherSideHoldsIt", {540, 100, 520, 580}, {760, 320}, screen, 300,
                 {1060, 100, 540, 320}},
        SideCase{"NarrowerOnTheLeftWhenThatSideIsWider", {700, 100, 520, 580}, {760, 320}, screen, 300,
                 {0, 100, 700, 320}},
        SideCase{"AtTheEdgeWhenNoSideHoldsItsLeastWidth", {100, 0, 1400, 900}, {760, 320}, screen, 300,
                 {840, 0, 760, 320}},
        SideCase{"MovedUpToEndOnTheScreen", {100, 900, 520, 80}, {400, 320}, screen, 200, {620, 680, 400, 320}},
        SideCase{"NeverTallerThanTheScreen", {100, 100, 520, 580}, {400, 1200}, screen, 200, {620, 0, 400, 1000}},
        SideCase{"OnASecondScreen", {1700, 50, 520, 580}, {400, 300}, {1600, 0, 1280, 1024}, 200,
                 {2220, 50, 400, 300}}),
    [](const ::testing::TestParamInfo<SideCase>& c) { return std::string(c.param.name); });

// A main window and a tool window kept beside it, as the program's windows are.
class KeepBeside : public ::testing::Test {
protected:
    void SetUp() override {
        // A place stored by an earlier test or run would be restored and hide the default placing.
        settings().remove(QStringLiteral("TestTool"));
        main.setGeometry(0, 0, 400, 300);
        main.show();
    }
    static QSettings settings() { return QSettings(QStringLiteral("Morvex"), QStringLiteral("Morvex")); }
    std::unique_ptr<QWidget> make_tool() {
        // The tool is a child of main but is owned by the test's unique_ptr, which destroys it
        // before the fixture's main goes.
        auto tool = std::make_unique<QWidget>(&main, Qt::Window);
        tool->resize(300, 200);
        return tool;
    }
    void show(QWidget& tool) {
        show_beside(tool, main, QStringLiteral("TestTool"));
        // Lets pending show, move and resize events arrive before the test reads any geometry.
        QApplication::processEvents();
    }
    QWidget main;
};

TEST_F(KeepBeside, FollowsTheMainWindowUntilTheUserMovesItThenKeepsThatPlace) {
    auto tool = make_tool();
    show(*tool);
    // QRect::right() is the last column inside the rectangle, so the neighbour starts one past it.
    EXPECT_EQ(tool->frameGeometry().topLeft(), QPoint(main.frameGeometry().right() + 1, 0));
    EXPECT_FALSE(tool->frameGeometry().intersects(main.frameGeometry()));
    tool->hide();
    EXPECT_FALSE(settings().contains(QStringLiteral("TestTool/Geometry"))) << "nothing is kept for a place the user left alone";

    // The main window moved: the tool window is beside it again, on the left
    // now that the right has no room.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Puts the main window's frame flush with the screen's right edge, leaving no room there.
    main.move(area.right() + 1 - main.frameGeometry().width(), 0);
    show(*tool);
    EXPECT_EQ(tool->frameGeometry().right(), main.frameGeometry().left() - 1);

    // Moving and resizing the shown window stands in for the user's dragging; hiding it afterwards
    // is what stores the place.
    tool->move(20, 250);
    tool->resize(240, 150);
    const QRect left_at = tool->geometry();
    tool->hide();
    EXPECT_TRUE(settings().contains(QStringLiteral("TestTool/Geometry")));

    // The next one opened, after the main window moved again, stands where the user put it.
    main.move(0, 0);
    // Destroying the widget means the place can only come back from the settings, not from the old
    // window.
    tool.reset();
    auto again = make_tool();
    show(*again);
    EXPECT_EQ(again->geometry(), left_at);
}

} // namespace
} // namespace morvex
