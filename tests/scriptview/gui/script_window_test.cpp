/*
 * Drives the script window through mouse clicks, keys and direct calls, and checks the current
 * line, the status text, the list and the signals it sends out. The fixture supplies the level;
 * tests that need uses or numbered lines add them to its maps first. Edits reach the outside only
 * as signals here, so a test that needs a changed document edits it itself and then tells the
 * window. The last test builds a large level of its own to bound the painting work.
 */
#include <QAction>
#include <QCheckBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolTip>
#include <QTreeWidget>

#include "script_fixture.h"

namespace morvex::test {
namespace {

TEST_F(ScriptWindowTest, ShowsTheLevelFromItsHeaderToItsProgramsEnd) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Script - [1]"));
    EXPECT_EQ(window->lines()->first_line(), 2);
    EXPECT_EQ(window->lines()->last_line(), 10);
    EXPECT_EQ(window->lines()->current_line(), 2);
    EXPECT_TRUE(window->lines()->row_rect(1).isEmpty());
    EXPECT_TRUE(window->lines()->row_rect(11).isEmpty());
}

TEST_F(ScriptWindowTest, ClickingALinkGoesToItsLineAndBackAndForwardRetraceIt) {
    QSignalSpy chosen(window.get(), &ScriptWindow::objectLineChosen);
    click_link(5, 0);
    EXPECT_EQ(window->lines()->current_line(), 8);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.front().front().toInt(), 8);

    QTest::keyClick(window->lines(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(window->lines()->current_line(), 5);
    EXPECT_FALSE(window->action(QStringLiteral("back_script_menu"))->isEnabled());
    QTest::keyClick(window->lines(), Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(window->lines()->current_line(), 8);
}

TEST_F(ScriptWindowTest, ABrokenLinkSaysSoAndStays) {
    click_line(9);
    click_link(9, 0);
    EXPECT_EQ(window->lines()->current_line(), 9);
    EXPECT_EQ(window->status()->text(), QStringLiteral("no line holds 285"));
    // Neither selecting a line by a click nor following a broken link may add to the jump history.
    EXPECT_FALSE(window->jumps().can_back());

    // The tooltip over it says the same, in the error colour.
    QHelpEvent help(QEvent::ToolTip, window->lines()->link_rect(9, 0).center(),
                    window->lines()->viewport()->mapToGlobal(window->lines()->link_rect(9, 0).center()));
    // The event is sent straight to the viewport and handled before the call returns, so the test
    // need not wait for the hover delay.
    QApplication::sendEvent(window->lines()->viewport(), &help);
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("no line holds 285"))) << QToolTip::text().toStdString();
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("#c80000")));
    // The tooltip is shared by the whole application and would otherwise outlast this test.
    QToolTip::hideText();
}

TEST_F(ScriptWindowTest, TheLineEditorWritesOnEnterAndCancelsOnEscape) {
    QSignalSpy written(window.get(), &ScriptWindow::lineEditWanted);
    click_line(8);
    QTest::keyClick(window->lines(), Qt::Key_F2);
    // The same editor is reused for each opening, so this pointer still serves for the double
    // click below.
    QLineEdit* editor = window->lines()->editor();
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), QStringLiteral("30 DONOWT 0 0 0 0 0"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    // Escape must close the editor without sending the line out.
    EXPECT_EQ(written.size(), 0);

    // A double click opens it too; what is typed goes out as Latin-1 bytes.
    QTest::mouseDClick(window->lines()->viewport(), Qt::LeftButton, {},
                       window->lines()->row_rect(7).center());
    ASSERT_TRUE(editor->isVisible());
    editor->setText(QStringLiteral("{ caf\u00e9 }"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written.front()[0].toInt(), 7);
    // The accented letter has to arrive as the single byte E9; in UTF-8 it would be two bytes.
    EXPECT_EQ(written.front()[1].value<std::string>(), "{ caf\xE9 }");
}

TEST_F(ScriptWindowTest, GoToLineTakesAFileLineOrANumber) {
    // An empty string means the entry was accepted; otherwise the returned text is the message for
    // the user.
    EXPECT_EQ(window->go_to_entry(QStringLiteral("9")), QString());
    EXPECT_EQ(window->lines()->current_line(), 9);
    EXPECT_EQ(window->go_to_entry(QStringLiteral("11")),
              QStringLiteral("Line 11 is not in level [1], which runs from line 2 to line 10"));
    EXPECT_EQ(window->go_to_entry(QStringLiteral("#7")), QStringLiteral("No line of level [1] is numbered 7"));
    EXPECT_FALSE(window->go_to_entry(QStringLiteral("x")).isEmpty());
    // The three refused entries must leave the current line where the first one put it.
    EXPECT_EQ(window->lines()->current_line(), 9);

    // Two lines hold 5: both are listed, and the first is shown.
    level.numbers[5] = {{5, QStringLiteral("object")}, {8, QStringLiteral("statement")}};
    EXPECT_EQ(window->go_to_entry(QStringLiteral("#5")), QString());
    EXPECT_EQ(window->lines()->current_line(), 5);
    ASSERT_EQ(window->list()->topLevelItemCount(), 2);
    EXPECT_EQ(window->list()->topLevelItem(1)->text(0), QStringLiteral("8"));
    EXPECT_EQ(window->list()->topLevelItem(1)->text(2), QStringLiteral("30 DONOWT 0 0 0 0 0"));
}

TEST_F(ScriptWindowTest, FindStaysInTheLevelUnlessAskedForTheWholeFile) {
    // Lower case on purpose: the file has "DONOWT", so this matches only while case is ignored.
    window->find_box()->setText(QStringLiteral("donowt"));
    window->find_next();
    EXPECT_EQ(window->lines()->current_line(), 8);
    // Only one match in the level: the search wraps round to it again.
    window->find_next();
    EXPECT_EQ(window->lines()->current_line(), 8);
    window->match_case_box()->setChecked(true);
    window->find_next();
    EXPECT_EQ(window->status()->text(), QStringLiteral("Cannot find \"donowt\""));

    window->match_case_box()->setChecked(false);
    window->whole_file_box()->setChecked(true);
    window->lines()->set_match(std::nullopt);
    window->find_next();
    EXPECT_EQ(window->lines()->current_line(), 8);
    window->find_next();
    EXPECT_EQ(window->lines()->current_line(), 8);
    EXPECT_TRUE(window->status()->text().startsWith(QStringLiteral("Line 11, outside level [1]")))
        << window->status()->text().toStdString();
}

TEST_F(ScriptWindowTest, FindUsesListsTheLinesAndSaysSoWhenNoneNamesIt) {
    level.uses[8] = {{5, QStringLiteral("TRIGGER field 1")}};
    click_line(8);
    QTest::keyClick(window->lines(), Qt::Key_F12, Qt::ShiftModifier);
    ASSERT_EQ(window->list()->topLevelItemCount(), 1);
    EXPECT_TRUE(window->list()->isVisible());
    // The list has just appeared; its rows need a layout before their rectangles can be used for
    // clicking.
    QApplication::processEvents();
    const QRect row = window->list()->visualItemRect(window->list()->topLevelItem(0));
    // A double-click follows a first click on the same row.
    QTest::mouseClick(window->list()->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(window->list()->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(window->lines()->current_line(), 5);

    QTest::keyClick(window->lines(), Qt::Key_F12, Qt::ShiftModifier);
    EXPECT_EQ(window->list_title()->text(), QStringLiteral("Nothing names line 5"));
    EXPECT_FALSE(window->list()->isVisible());
}

TEST_F(ScriptWindowTest, InsertLineBelowOnlyInTheProgramPart) {
    QSignalSpy insert(window.get(), &ScriptWindow::insertLineWanted);
    click_line(4);
    EXPECT_FALSE(window->action(QStringLiteral("insert_line_script_menu"))->isEnabled());
    // Called directly as well, because a disabled menu entry does not stop other callers; the
    // method must refuse by itself.
    window->insert_line_below();
    EXPECT_EQ(insert.size(), 0);
    click_line(8);
    QTest::keyClick(window->lines(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(insert.size(), 1);
    // The signal carries the line above the new one, not the new line's own number.
    EXPECT_EQ(insert.front().front().toInt(), 8);
}

TEST_F(ScriptWindowTest, TheCurrentLineAndTheJumpsFollowLinesInsertedAbove) {
    click_link(5, 0); // 5 -> 8
    ObjectTables none;
    insert_line_at(level.doc, none, 6, "31 DONOWT 0 0 0 0 0");
    level.last = 11;
    window->lines_changed(6, 1);
    EXPECT_EQ(window->lines()->current_line(), 9);
    window->back();
    EXPECT_EQ(window->lines()->current_line(), 5);
}

// The view asks only for the rows it paints: a level of 60000 lines opens as
// fast as one of ten.
TEST(ScriptLinesViewSize, PaintsOnlyTheRowsOnScreen) {
    FakeLevel big;
    std::vector<std::string> lines(59990, "10 DONOWT 0 0 0 0 0");
    lines.front() = "[1]";
    start_document(big.doc, lines);
    big.first = 1;
    big.last = 59990;
    ScriptWindow window(nullptr);
    window.resize(600, 400);
    window.set_level(&big, &big.doc);
    window.show();
    QApplication::processEvents();
    // Showing the window has already painted rows; the counter restarts so that only the grab
    // below is measured.
    big.spans_asked = 0;
    (void)window.lines()->viewport()->grab();
    EXPECT_GT(big.spans_asked, 0);
    // Allows up to four requests per row, with one extra row for a partly visible one, so the
    // bound depends on the window's height and not on the level's length.
    EXPECT_LE(big.spans_asked, 4 * (window.lines()->rows_in_view() + 1));
    window.lines()->set_current_line(59990);
    // Making the last line current must scroll far enough that the bottom row in view reaches it.
    EXPECT_EQ(window.lines()->top_line() + window.lines()->rows_in_view() - 1 >= 59990, true);
}

} // namespace
} // namespace morvex::test
