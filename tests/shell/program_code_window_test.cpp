/*
 * Builds small mission documents from literal lines and checks which lines the program code window
 * lists, how it sizes itself and how it closes. The listing and size tests construct the window
 * directly. The closing test goes through show_program_code, which blocks until the window is
 * closed, so its checks run from a timer queued before that call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QListWidget>
#include <QMenuBar>
#include <QTimer>
#include <QtTest/QTest>

#include "program_code_window.h"
#include "small_windows.h"

namespace morvex {
namespace {

MissionDocument document_of(const std::vector<std::string>& lines) {
    MissionDocument doc;
    start_document(doc, lines);
    return doc;
}

QStringList items_of(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
}

TEST(ProgramCodeWindow, ListsTheStatementsBetweenTheLevelsEndMarkers) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        QStringList listed;
    };
    const Case cases[] = {
        {"new document",
         {"[1]", "Easy Liberty City NEW, 22, nyc.cmp, 0,", "100 1 1 1 1 0", "", "", "", "", "-1",
          "", "0 DONOWT 0 0 0 0 0", "", "-1"},
         {"", "0 DONOWT 0 0 0 0 0", ""}},
        {"empty program part", {"[1]", "a, 1, b, 2,", "-1", "-1", "7 DONOWT 0 0 0 0 0"}, {}},
        {"no end marker", {"[1]", "a, 1, b, 2,", "5 DONOWT 0 0 0 0 0"}, {}},
        {"marker with a comment", {"[1]", "-1 objects end", "3 KICKSTART 4", "-1; done", "x"},
         {"3 KICKSTART 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MissionDocument doc = document_of(c.lines);
        ProgramCodeWindow window(nullptr, doc, 1);
        EXPECT_EQ(items_of(window.list()), c.listed);
    }
}

TEST(ProgramCodeWindow, OpensAtItsMinimumAndSnapsBackToIt) {
    const MissionDocument doc = document_of({"[1]", "-1", "1 DONOWT 0 0 0 0 0", "-1"});
    ProgramCodeWindow window(nullptr, doc, 1);
    EXPECT_EQ(window.objectName(), "Form11");
    EXPECT_EQ(window.windowTitle(), "Program Code");
    EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
    window.show();
    EXPECT_EQ(window.size(), QSize(273, 223));

    window.resize(100, 90);
    EXPECT_EQ(window.size(), QSize(273, 223));

    window.resize(500, 400);
    QApplication::processEvents();
    const int bar = window.findChild<QMenuBar*>()->height();
    // The bar's height depends on style and font, so it is read from the window. The list keeps 8
    // pixels free at the left and under the bar, and 16 at the right and bottom: 500 wide gives 8
    // + 476 + 16.
    EXPECT_EQ(window.list()->geometry(), QRect(8, bar + 8, 500 - 24, 400 - bar - 24));
}

TEST(ProgramCodeWindow, CloseIsTheOnlyMenuEntryAndClosesTheWindow) {
    const MissionDocument doc = document_of({"[1]", "-1", "-1"});
    // Must be queued before the blocking call below; it fires inside the window's own event loop,
    // when the window is already the active modal one.
    QTimer::singleShot(0, [] {
        auto* window = QApplication::activeModalWidget();
        ASSERT_NE(window, nullptr);
        // Escape is not a way out: the window has no close box.
        QTest::keyClick(window, Qt::Key_Escape);
        EXPECT_TRUE(window->isVisible());
        auto* bar = window->findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->actions().size(), 1);
        EXPECT_EQ(bar->actions().front()->text(), "&Close");
        bar->actions().front()->trigger();
    });
    show_program_code(nullptr, doc, 1); // returns once Close has closed it
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
} // namespace morvex
