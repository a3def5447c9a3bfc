/*
 * Checks the about box in two ways: its fixed layout, read from the widgets without showing it,
 * and its closing by key, run through the real modal call. Child widgets are looked up by object
 * name, so those names are part of what the tests hold fixed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "about_box.h"
#include "small_windows.h"

namespace morvex {
namespace {

TEST(AboutBox, ShowsHeadingVersionAndPicture) {
    AboutBox box(nullptr);
    EXPECT_EQ(box.objectName(), "Form4");
    EXPECT_EQ(box.windowTitle(), "About Morvex");
    EXPECT_EQ(box.size(), QSize(331, 253));
    // Equal limits mean the user cannot resize the box.
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    EXPECT_FALSE(box.windowFlags() & Qt::WindowCloseButtonHint);

    auto* heading = box.findChild<QLabel*>("created_by_label");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), "Created By:");
    EXPECT_EQ(heading->font().family(), "Arial");
    EXPECT_EQ(heading->font().pointSize(), 12);
    EXPECT_TRUE(heading->font().bold());
    EXPECT_EQ(heading->geometry().topLeft(), QPoint(0, 8));
    EXPECT_EQ(heading->width(), 249);

    auto* version = box.findChild<QLabel*>("version_label");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QString("Version: ") + MORVEX_VERSION);
    EXPECT_EQ(version->y(), 72);
    EXPECT_TRUE(version->alignment() & Qt::AlignHCenter);

    auto* picture = box.findChild<QLabel*>("about_picture");
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->pixmap().isNull()) << "the picture is compiled in";
    EXPECT_TRUE(picture->hasScaledContents());
    // From x 248 a width of 84 ends at 332, so the picture reaches the right edge of the 331 pixel
    // box without a gap.
    EXPECT_EQ(picture->geometry(), QRect(248, 0, 84, 254));

    auto* ok = box.findChild<QPushButton*>("ok_button");
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->geometry(), QRect(160, 224, 65, 25));
}

TEST(AboutBox, EnterAndEscapeBothClose) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        // Must be queued before show_about, which blocks: the timer fires inside the dialog's own
        // event loop, when the box is the active modal widget.
        QTimer::singleShot(0, [key] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            QTest::keyClick(box, key);
        });
        show_about(nullptr, QString()); // returns once the key closed it
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

} // namespace
} // namespace morvex
