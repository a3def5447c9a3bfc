/*
 * Checks the progress window's fixed layout and the values a caller sets on it. The first test
 * reads the freshly built window, the second drives its setters and compares both its own getters
 * and the child widgets found by type.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QProgressBar>

#include "status_window.h"

namespace morvex {
namespace {

TEST(StatusWindow, ShowsItsCaptionFrameAndBar) {
    StatusWindow window;
    EXPECT_EQ(window.objectName(), "Form10");
    EXPECT_EQ(window.windowTitle(), "Processing Status");
    EXPECT_EQ(window.size(), QSize(217, 57));
    // Equal minimum and maximum sizes keep the user from resizing the window.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(window.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window.isModal());

    auto* frame = window.findChild<QGroupBox*>();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->title(), "Idle...");
    EXPECT_EQ(frame->geometry(), QRect(8, 8, 201, 41));
    auto* bar = window.findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parentWidget(), frame);
    // Measured from the group box, the bar's parent, not from the window.
    EXPECT_EQ(bar->geometry(), QRect(8, 16, 185, 17));
}

TEST(StatusWindow, CallerSetsTextMaximumAndValue) {
    StatusWindow window;
    window.show();
    window.set_status_text("Moving lines...");
    window.set_maximum(4000);
    window.set_value(1500);
    window.bring_to_front();
    EXPECT_EQ(window.status_text(), "Moving lines...");
    EXPECT_EQ(window.findChild<QGroupBox*>()->title(), "Moving lines...");
    EXPECT_EQ(window.maximum(), 4000);
    EXPECT_EQ(window.value(), 1500);
    EXPECT_EQ(window.findChild<QProgressBar*>()->minimum(), 0);

    // Past the end the bar stays full rather than keeping an old value.
    window.set_value(4100);
    // QProgressBar ignores a value outside its range, so 4100 passed straight on would leave 1500
    // showing; it has to be limited to the maximum first.
    EXPECT_EQ(window.value(), 4000);
}

} // namespace
} // namespace morvex
