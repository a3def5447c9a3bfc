// The script window beside the map: opened from View > Script, following the
// map's selection, and its edits as steps of the one history that the map,
// Check Level and the script all follow.
#include <algorithm>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>

#include "check_level_window.h"
#include "main_window_fixture.h"
#include "script_window.h"

namespace morvex::test {
namespace {

// Level [1]: a trigger that starts statement 20, a commented-out car, and a
// statement whose jump 285 names no line. Statement 20 and object 20 are two
// lines: objects and statements are numbered apart.
std::string script_file() {
    return crlf({"[1]",                                // 1
                 "Test, 22, nyc.cmp, 0,",              // 2
                 "100 1 1 1 1 0",                      // 3
                 "5 1 (10,20,4) PARKED 3 0",           // 4
                 "{ 6 1 (11,20,4) PARKED 4 0 }",       // 5
                 "9 (11,21,4) TRIGGER 20 2",           // 6
                 "20 (30,30,4) TELEPHONE 0 768",       // 7
                 "-1",                                 // 8
                 "20 ARROW 20 0 0 0 0",                // 9
                 "21 SURVIVE 0 285 0 250 0",           // 10
                 "-1"});                               // 11
}

class ScriptShellTest : public WindowTest {
protected:
    ScriptWindow& open_script() {
        make_window();
        open_level(write_file("m.ini", script_file()));
        window->script_command();
        ScriptWindow* script = window->script_window();
        EXPECT_NE(script, nullptr);
        QApplication::processEvents();
        return *script;
    }
    // The styles of line `line`'s links, in order.
    static std::vector<SpanStyle> link_styles(const ScriptWindow& script, int line) {
        std::vector<SpanStyle> styles;
        for (const StyledSpan& span : script.lines()->source()->spans(line))
            if (span.link >= 0) styles.push_back(span.style);
        return styles;
    }
    static void write_line(ScriptWindow& script, int line, const QString& text) {
        script.show_line(line);
        script.edit_line();
        script.lines()->editor()->setText(text);
        QTest::keyClick(script.lines()->editor(), Qt::Key_Return);
    }
    QString undo_text() const { return window->history()->undoText(); }
};

TEST_F(ScriptShellTest, ViewScriptShowsTheLevelAndFollowsTheMapsSelection) {
    ScriptWindow& script = open_script();
    EXPECT_EQ(item("script_view_menu")->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_EQ(script.windowTitle(), QStringLiteral("Script - [1]"));
    EXPECT_EQ(script.lines()->first_line(), 1);
    EXPECT_EQ(script.lines()->last_line(), 11);
    EXPECT_EQ(link_styles(script, 10), (std::vector<SpanStyle>{SpanStyle::broken_reference}));

    window->canvas()->select_object(ObjectKind::trigger, 1, Qt::LeftButton); // the trigger
    EXPECT_EQ(script.lines()->current_line(), 6);

    // Its link goes to statement 20 (line 9), not to object 20; the ARROW's
    // goes to the telephone, which the map then selects.
    script.follow_link(6, 0);
    EXPECT_EQ(script.lines()->current_line(), 9);
    script.follow_link(9, 0);
    EXPECT_EQ(script.lines()->current_line(), 7);
    script.back();
    script.back();
    EXPECT_EQ(script.lines()->current_line(), 6);
    EXPECT_EQ(level.selection.kind, ObjectKind::trigger);
}

TEST_F(ScriptShellTest, FindUsesOnTheMapsPopUpListsTheLinesNamingTheObject) {
    ScriptWindow& script = open_script();
    window->canvas()->select_object(ObjectKind::trigger, 1, Qt::LeftButton);
    item("find_uses_popup")->trigger();
    EXPECT_EQ(script.list_title()->text(), QStringLiteral("Nothing names object 9 (line 6)"));

    script.show_line(9);
    script.find_uses();
    ASSERT_EQ(script.list()->topLevelItemCount(), 1);
    EXPECT_EQ(script.list()->topLevelItem(0)->text(0), QStringLiteral("6"));
    EXPECT_EQ(script.list()->topLevelItem(0)->text(1), QStringLiteral("TRIGGER field 1"));
}

TEST_F(ScriptShellTest, AnEditIsOneStepThatTheMapCheckLevelAndTheScriptFollow) {
    ScriptWindow& script = open_script();
    window->check_level_command();
    // What the list shows once the check of the level as it is now ends.
    const auto off_map = [this] {
        CheckLevelWindow* checker = window->check_level_window();
        EXPECT_TRUE(test::wait_until([checker] { return !checker->checking(); }, 5000));
        const auto& findings = checker->findings();
        return std::count_if(findings.begin(), findings.end(),
                             [](const Finding& f) { return f.code == CheckCode::off_map; });
    };
    ASSERT_EQ(off_map(), 0);

    // Statement 20 renumbered: the trigger's link breaks at once.
    write_line(script, 9, QStringLiteral("22 ARROW 20 0 0 0 0"));
    EXPECT_EQ(doc.line(9), "22 ARROW 20 0 0 0 0");
    EXPECT_EQ(undo_text(), QStringLiteral("Edit Line 9"));
    EXPECT_EQ(link_styles(script, 6), (std::vector<SpanStyle>{SpanStyle::broken_reference}));

    // The car's line moved to another block: so does its icon, and Check
    // Level sees it off the map.
    write_line(script, 4, QStringLiteral("5 1 (300,120,4) PARKED 3 0"));
    EXPECT_EQ(window->canvas()->icon_position(ObjectKind::parked_car, 1), QPointF(300 * 2 * 15, 120 * 2 * 15));
    EXPECT_EQ(off_map(), 1);

    item("undo_edit_menu")->trigger();
    EXPECT_EQ(window->canvas()->icon_position(ObjectKind::parked_car, 1), QPointF(10 * 2 * 15, 20 * 2 * 15));
    EXPECT_EQ(off_map(), 0);
    script.action(QStringLiteral("undo_script_menu"))->trigger();
    EXPECT_EQ(doc.line(9), "20 ARROW 20 0 0 0 0");
    EXPECT_EQ(link_styles(script, 6), (std::vector<SpanStyle>{SpanStyle::reference}));
    script.action(QStringLiteral("redo_script_menu"))->trigger();
    EXPECT_EQ(link_styles(script, 6), (std::vector<SpanStyle>{SpanStyle::broken_reference}));
}

TEST_F(ScriptShellTest, AnEditOnTheMapShowsInTheScript) {
    ScriptWindow& script = open_script();
    window->canvas()->select_object(ObjectKind::parked_car, 1, Qt::LeftButton);
    prompts.answers.push_back(Button::yes);
    window->delete_command();
    ASSERT_EQ(doc.line(4), "{ 6 1 (11,20,4) PARKED 4 0 }");
    EXPECT_EQ(script.lines()->last_line(), 10);
    EXPECT_EQ(link_styles(script, 9), (std::vector<SpanStyle>{SpanStyle::broken_reference}));
}

TEST_F(ScriptShellTest, InsertLineBelowAddsAFreeNumberReadyToEditAndUndoes) {
    ScriptWindow& script = open_script();
    script.show_line(9);
    QTest::keyClick(script.lines(), Qt::Key_Return, Qt::ControlModifier);
    // 21 is taken by the next statement and 20 by the telephone too.
    EXPECT_EQ(doc.line(10), "22 DONOWT 0 0 0 0 0");
    EXPECT_EQ(undo_text(), QStringLiteral("Insert Line 10"));
    EXPECT_EQ(script.lines()->current_line(), 10);
    ASSERT_TRUE(script.lines()->editing());
    EXPECT_EQ(script.lines()->editor()->text(), QStringLiteral("22 DONOWT 0 0 0 0 0"));
    QTest::keyClick(script.lines()->editor(), Qt::Key_Escape);

    // Not among the objects: the line would be an object line there.
    const int lines = doc.line_count;
    script.show_line(4);
    script.insert_line_below();
    EXPECT_EQ(doc.line_count, lines);

    script.show_line(10);
    QTest::keyClick(script.lines(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(doc.line(10), "21 SURVIVE 0 285 0 250 0");
    EXPECT_EQ(undo_text(), QStringLiteral("Delete Line 10"));
    window->undo_command();
    window->undo_command();
    EXPECT_EQ(doc.line(10), "21 SURVIVE 0 285 0 250 0");
    EXPECT_EQ(script.lines()->last_line(), 11);
    window->redo_command();
    EXPECT_EQ(doc.line(10), "22 DONOWT 0 0 0 0 0");
}

TEST_F(ScriptShellTest, DeletingAnObjectLineTakesItsIconAndTheLevelsTagStays) {
    ScriptWindow& script = open_script();
    script.show_line(6);
    script.delete_line();
    EXPECT_EQ(window->canvas()->icon_count(ObjectKind::trigger), 0);
    EXPECT_EQ(doc.line(6), "20 (30,30,4) TELEPHONE 0 768");
    window->undo_command();
    EXPECT_EQ(window->canvas()->icon_count(ObjectKind::trigger), 1);

    prompts.messages.clear();
    script.show_line(1);
    script.delete_line();
    write_line(script, 1, QStringLiteral("[2]"));
    EXPECT_EQ(doc.line(1), "[1]");
    EXPECT_EQ(prompts.messages.size(), 2u);
}

} // namespace
} // namespace morvex::test
