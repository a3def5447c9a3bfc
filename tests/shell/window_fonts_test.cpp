// Every window and dialog shows the program's one font, Arial 8.25, whatever
// font the desktop gives, and the frames' titles fit their frames.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>

#include "all_windows.h"
#include "application_font.h"

namespace morvex {
namespace {

using test::Windows;

// The headings that have their own size, in the same family.
const std::set<QString> headings = {"created_by_label", "Label1", "Label2"};

std::string name_of(const QWidget* w) {
    return (w->window()->objectName() + "/" + w->objectName() + " (" + w->metaObject()->className() + ")")
        .toStdString();
}

// Room between a frame's title and the frame's right edge, in pixels.
int room_right_of_title(const QGroupBox& box) {
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = box.title();
    option.lineWidth = 1;
    option.textAlignment = box.alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect title =
        box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
    return box.width() - 1 - title.left() - box.fontMetrics().horizontalAdvance(box.title());
}

class WindowFontTest : public testing::Test {
protected:
    // The desktop's own font is something else; the program sets its own.
    void SetUp() override {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        use_application_font();
    }
    void TearDown() override { QApplication::setFont(usual); }
    const QFont usual = QApplication::font();
};

TEST_F(WindowFontTest, EveryWindowAndControlIsInArial825) {
    EXPECT_EQ(QApplication::font().family(), "Arial");
    EXPECT_DOUBLE_EQ(QApplication::font().pointSizeF(), 8.25);
    Windows windows;
    for (const auto& window : windows.all) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get())) << name_of(window.get());
        QList<QWidget*> widgets = window->findChildren<QWidget*>();
        widgets.push_back(window.get());
        for (const QWidget* w : widgets) {
            EXPECT_EQ(w->font().family(), "Arial") << name_of(w);
            if (!headings.contains(w->objectName())) {
                EXPECT_DOUBLE_EQ(w->font().pointSizeF(), 8.25) << name_of(w);
            }
        }
    }
}

// A frame's title stands clear of the frame's right edge.
TEST_F(WindowFontTest, FrameTitlesFitTheirFrames) {
    Windows windows;
    for (const auto& window : windows.all) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        for (const QGroupBox* box : window->findChildren<QGroupBox*>()) {
            if (box->title().isEmpty() || !box->isVisible()) continue;
            EXPECT_GE(room_right_of_title(*box), 4) << name_of(box) << " \"" << box->title().toStdString() << "\"";
        }
    }
}

} // namespace
} // namespace morvex
