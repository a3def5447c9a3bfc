// The objects of the other kinds in the main window: a marker clicked shows
// its line in the script view, Find Uses lists what names it, and its
// Properties show the line and hand it to the script view for editing.
#include <QLabel>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>

#include "main_window_fixture.h"
#include "other_properties_dialog.h"
#include "script_window.h"

namespace morvex::test {
namespace {

// Level [1] at 100 %, two pixels a block: a phone, a ped in pixels with a
// Latin-1 byte in its comment, a door, a counter that has no place, and a
// statement naming each of the three.
std::string others_file() {
    return crlf({"[1]",                                       // 1
                 "Test, 22, nyc.cmp, 0,",                     // 2
                 "100 1 1 1 1 0",                             // 3
                 "5 1 (10,20,4) PARKED 3 0",                  // 4
                 "20 (200,200,4) TELEPHONE 0 768",            // 5: block (200, 200)
                 "21 (1000,1030,192) PED 1 0 0 {caf\xE9}",    // 6: block (15, 16)
                 "22 (40,10,4) DOOR 0 1 0",                   // 7: block (40, 10)
                 "2 (0,0,0) COUNTER 3 0",                     // 8
                 "-1",                                        // 9
                 "30 ARROW 20 0 0 0 0",                       // 10
                 "31 OPEN_DOOR 22 0 0 0 0",                   // 11
                 "32 KILL_PED 21 0 0 0 0",                    // 12
                 "-1"});                                      // 13
}

constexpr int phone_line = 5, ped_line = 6, door_line = 7;

class OtherObjectsShellTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        make_window();
        open_level(write_file("m.ini", others_file()));
    }
    MapCanvas& canvas() const { return *window->canvas(); }
    QPoint marker_at(int line) const {
        const QRect r = canvas().marker_rect(line);
        EXPECT_FALSE(r.isEmpty()) << "a marker for line " << line;
        return r.center();
    }
    void click_marker(int line, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(&canvas(), button, Qt::NoModifier, marker_at(line));
    }
    ScriptWindow& open_script() {
        window->script_command();
        EXPECT_NE(window->script_window(), nullptr);
        QApplication::processEvents();
        return *window->script_window();
    }
    static std::vector<std::pair<QString, QString>> listed(const ScriptWindow& script) {
        std::vector<std::pair<QString, QString>> rows;
        for (int i = 0; i < script.list()->topLevelItemCount(); ++i)
            rows.emplace_back(script.list()->topLevelItem(i)->text(0), script.list()->topLevelItem(i)->text(1));
        return rows;
    }
    // Hands the next modal dialog to `drive`, then closes whatever is left open.
    void on_next_modal(std::function<void(QWidget&)> drive) {
        QTimer::singleShot(0, [this, drive = std::move(drive)] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            modal_seen = modal->objectName();
            drive(*modal);
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->done(0);
        });
    }
    QString modal_seen;
};

TEST_F(OtherObjectsShellTest, AClickedMarkerShowsItsLineInTheScriptViewWhenItIsOpen) {
    // The script view is not opened by a click: a click also starts a drag or
    // a run of arrow presses, and a window coming up over the map would be in the way.
    click_marker(phone_line);
    ASSERT_TRUE(canvas().selected_other());
    EXPECT_EQ(canvas().selected_other()->line, phone_line);
    EXPECT_EQ(window->script_window(), nullptr);
    EXPECT_TRUE(item("prop_edit_menu")->isEnabled());

    // Opened later, it starts at the selected marker's line.
    ScriptWindow& script = open_script();
    EXPECT_EQ(script.lines()->current_line(), phone_line);

    // Open, it follows each click, on a marker or an icon.
    click_marker(door_line);
    EXPECT_EQ(script.lines()->current_line(), door_line);
    EXPECT_TRUE(script.lines()->rect().intersects(script.lines()->row_rect(door_line)));
    canvas().select_object(ObjectKind::parked_car, 1, Qt::LeftButton);
    EXPECT_EQ(script.lines()->current_line(), 4);
    click_marker(ped_line);
    EXPECT_EQ(script.lines()->current_line(), ped_line);

    // A move keeps the marker selected and its line shown with its new text.
    QTest::keyClick(window.get(), Qt::Key_Right);
    EXPECT_EQ(doc.line(ped_line), "21 (1064,1030,192) PED 1 0 0 {caf\xE9}");
    EXPECT_EQ(script.lines()->current_line(), ped_line);

    // And a link followed in the script to one of these objects selects its
    // marker and brings it into view: at 400 % the phone lies far off.
    item("four_zoom_view_menu")->trigger();
    ASSERT_FALSE(canvas().rect().contains(canvas().marker_rect(phone_line)));
    script.follow_link(10, 0);
    EXPECT_EQ(script.lines()->current_line(), phone_line);
    ASSERT_TRUE(canvas().selected_other());
    EXPECT_EQ(canvas().selected_other()->line, phone_line);
    EXPECT_FALSE(level.selection.has());
    EXPECT_TRUE(canvas().rect().contains(canvas().marker_rect(phone_line)));
}

// After Undo or Redo of its move the marker is still the selection, so the
// commands for a selection stay at hand, as they do for an icon.
TEST_F(OtherObjectsShellTest, UndoAndRedoOfAMarkersMoveKeepItSelectedWithItsCommands) {
    click_marker(door_line);
    QTest::keyClick(window.get(), Qt::Key_Down);
    ASSERT_EQ(doc.line(door_line), "22 (40,11,4) DOOR 0 1 0");
    for (const char* step : {"undo_edit_menu", "redo_edit_menu"}) {
        SCOPED_TRACE(step);
        item(step)->trigger();
        ASSERT_TRUE(canvas().selected_other());
        EXPECT_EQ(canvas().selected_other()->line, door_line);
        EXPECT_TRUE(item("delete_edit_menu")->isEnabled());
        EXPECT_TRUE(item("prop_edit_menu")->isEnabled());
    }
    EXPECT_EQ(doc.line(door_line), "22 (40,11,4) DOOR 0 1 0");
}

TEST_F(OtherObjectsShellTest, FindUsesOnAMarkerListsTheStatementsNamingIt) {
    struct Case {
        int line;
        QString title;
        std::pair<QString, QString> use; // the line and the field naming it
    };
    const Case cases[] = {
        {phone_line, QStringLiteral("Uses of object 20 (line 5): 1"), {QStringLiteral("10"), QStringLiteral("ARROW field 1")}},
        {ped_line, QStringLiteral("Uses of object 21 (line 6): 1"), {QStringLiteral("12"), QStringLiteral("KILL_PED field 1")}},
        {door_line, QStringLiteral("Uses of object 22 (line 7): 1"), {QStringLiteral("11"), QStringLiteral("OPEN_DOOR field 1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // From the map's pop-up menu, which a right click on the marker opens.
        click_marker(c.line, Qt::RightButton);
        auto* popup = window->findChild<QMenu*>(QStringLiteral("car_popup"));
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->isVisible());
        item("find_uses_popup")->trigger();
        popup->hide();
        ScriptWindow* script = window->script_window();
        ASSERT_NE(script, nullptr);
        EXPECT_EQ(script->lines()->current_line(), c.line);
        EXPECT_EQ(script->list_title()->text(), c.title);
        EXPECT_EQ(listed(*script), (std::vector{c.use}));

        // The script view's own Find Uses on the line it shows says the same.
        script->list()->clear();
        script->action(QStringLiteral("find_uses_script_menu"))->trigger();
        EXPECT_EQ(listed(*script), (std::vector{c.use}));
    }
}

TEST_F(OtherObjectsShellTest, PropertiesShowTheLineReadOnlyAndEditInScriptOpensItForEditing) {
    const std::string ped = std::string(doc.line(ped_line));
    QString shown_text;
    QString caption;
    on_next_modal([&](QWidget& dialog) {
        auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("Text1"));
        ASSERT_NE(box, nullptr);
        caption = box->parentWidget()->property("title").toString();
        // Typing into it changes nothing: the line is changed in the script view.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClicks(box, QStringLiteral("9"));
        shown_text = box->text();
        dialog.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    });
    // A double click on the marker opens them, as on an icon.
    QTest::mouseDClick(&canvas(), Qt::LeftButton, Qt::NoModifier, marker_at(ped_line));
    EXPECT_EQ(modal_seen, QStringLiteral("OtherProperties"));
    EXPECT_EQ(caption, QStringLiteral("Line 6"));
    EXPECT_EQ(shown_text, QStringLiteral("21 (1000,1030,192) PED 1 0 0 {caf\u00E9}"));
    EXPECT_EQ(doc.line(ped_line), ped);
    EXPECT_EQ(session.history()->count(), 0);

    // Edit in Script: the script view open at the line, its editor on it.
    ScriptWindow* script = window->script_window();
    ASSERT_NE(script, nullptr);
    EXPECT_TRUE(script->isVisible());
    EXPECT_EQ(script->lines()->current_line(), ped_line);
    ASSERT_TRUE(script->lines()->editing());
    QLineEdit* editor = script->lines()->editor();
    EXPECT_EQ(editor->text(), shown_text);

    // Written there, the edit is one step and the marker follows it.
    editor->setText(QStringLiteral("21 (1280,1030,192) PED 1 0 0 {caf\u00E9}"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(doc.line(ped_line), "21 (1280,1030,192) PED 1 0 0 {caf\xE9}");
    EXPECT_EQ(session.history()->undoText(), QStringLiteral("Edit Line 6"));
    EXPECT_EQ(canvas().marker_rect(ped_line).topLeft(), QPoint(20 * 2, 16 * 2));
}

TEST_F(OtherObjectsShellTest, PropertiesClosedChangeNothingAndOpenNoScriptView) {
    click_marker(door_line);
    on_next_modal([](QWidget& dialog) { dialog.findChild<QPushButton*>(QStringLiteral("Command2"))->click(); });
    item("prop_edit_menu")->trigger();
    EXPECT_EQ(modal_seen, QStringLiteral("OtherProperties"));
    EXPECT_EQ(window->script_window(), nullptr);
    EXPECT_FALSE(session.modified());
}

} // namespace
} // namespace morvex::test
