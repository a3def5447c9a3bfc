/*
 * Checks how file filters are translated for Qt and how the real file dialog of QtPrompts lays out
 * its columns. The dialog test fills a temporary folder, opens the dialog on it once to open and
 * once to save, and inspects it from a timer callback while choose_file is still waiting. The
 * callback then cancels the dialog, which lets the call return.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "prompts.h"
#include "qt_prompts.h"

namespace morvex {
namespace {

TEST(QtFileFilter, NamesKeepTheirTextAndTakeThePatternsAfterTheBar) {
    EXPECT_EQ(qt_file_filter(QStringLiteral("Mission.ini files (*.ini)|*.ini")), QStringLiteral("Mission.ini files (*.ini)"));
    EXPECT_EQ(qt_file_filter(QStringLiteral("City map files (*.cmp)|*.cmp")), QStringLiteral("City map files (*.cmp)"));
    // The input alternates names and patterns between bars. Each pair becomes one Qt entry, with
    // spaces instead of semicolons between patterns and ";;" between entries. A pattern list
    // already in the name is replaced, not doubled: "Bitmaps(*.bmp;*.dib)" becomes "Bitmaps (*.bmp
    // *.dib)".
    EXPECT_EQ(qt_file_filter(QStringLiteral("All Picture Files |*.Bmp;*.Dib|Bitmaps(*.bmp;*.dib)|*.bmp;*.dib|"
                                            "All Files(*.*)|*.*")),
              QStringLiteral("All Picture Files (*.Bmp *.Dib);;Bitmaps (*.bmp *.dib);;All Files (*.*)"));
}

// The file dialog opens wide enough to show each file's name, size, type and
// date whole, for an open and a save alike.
TEST(QtPrompts, FileDialogShowsNameSizeTypeAndDateWhole) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"Mission.ini", "Harbour Run Missions.ini"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1000, 'x'));
    }
    for (FileRequest::Mode mode : {FileRequest::Mode::open, FileRequest::Mode::save}) {
        FileRequest request;
        request.mode = mode;
        request.title = QStringLiteral("Open File");
        request.filter = QStringLiteral("Mission.ini files (*.ini)|*.ini");
        request.initial_path = dir.filePath(QStringLiteral("Mission.ini"));
        bool looked = false;
        // Queued before choose_file because that call blocks in the dialog's own event loop, which
        // is what runs this callback.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            ASSERT_NE(list, nullptr);
            // The file system model fills in the background, so the rows are awaited before any
            // width is measured.
            EXPECT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) == 2; }));
            QTest::qWait(50);
            // The cast is needed because QTreeView makes sizeHintForColumn protected, while its
            // base class has it public.
            for (int column = 0; column < 4; ++column)
                EXPECT_GE(list->header()->sectionSize(column), static_cast<const QAbstractItemView*>(list)->sizeHintForColumn(column)) << column;
            // The columns together must also fit the view, or the last ones would need scrolling.
            EXPECT_LE(list->header()->length(), list->viewport()->width());
            looked = true;
            dialog->reject();
        });
        QtPrompts prompts;
        EXPECT_FALSE(prompts.choose_file(nullptr, request));
        // Proves the callback ran to its end, as a cancelled dialog alone would not.
        EXPECT_TRUE(looked);
    }
}

} // namespace
} // namespace morvex
