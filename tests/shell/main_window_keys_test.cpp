// The window previews every key: the arrow keys move the selected object
// whichever control has the focus, once per press from the window.
#include <QScrollBar>
#include <QTest>

#include "main_window_fixture.h"

namespace morvex::test {
namespace {

class KeyPreviewTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        make_window();
        open_level(write_file("two.ini", two_level_file()), 1);
    }
};

TEST_F(KeyPreviewTest, AnArrowKeyMovesTheSelectedObjectOncePerPress) {
    window->canvas()->select_object(1, 1, Qt::MiddleButton);
    window->canvas()->setFocus();
    QTest::keyClick(window->canvas(), Qt::Key_Left);
    EXPECT_EQ(doc.line(5), "5 1 (9,20,4) PARKED 3 0");
    QTest::keyClick(window->canvas(), Qt::Key_Down);
    QTest::keyClick(window->canvas(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(doc.line(5), "5 1 (9,22,4) PARKED 3 0");
    // Other keys are the menus' business.
    QTest::keyClick(window->canvas(), Qt::Key_A);
    EXPECT_EQ(doc.line(5), "5 1 (9,22,4) PARKED 3 0");
}

TEST_F(KeyPreviewTest, WithAScrollBarFocusedAtTwoHundredPercentOnePressMovesOneBlock) {
    item("two_zoom_view_menu")->trigger();
    window->canvas()->select_object(1, 1, Qt::MiddleButton);
    QScrollBar* bar = window->canvas()->hscroll();
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(doc.line(5), "5 1 (11,20,4) PARKED 3 0");
}

TEST_F(KeyPreviewTest, WithNothingSelectedTheArrowsChangeNoLine) {
    const std::string before = doc.line(5);
    QTest::keyClick(window->canvas(), Qt::Key_Right);
    EXPECT_EQ(doc.line(5), before);
}

} // namespace
} // namespace morvex::test
