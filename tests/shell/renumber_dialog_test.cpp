// Tools > Renumber Level: the dialog's defaults and preview, and the renumbering
// as one step of the history that Undo takes back byte for byte.
#include <array>
#include <string>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gmock/gmock.h>

#include "document_session.h"
#include "main_window_fixture.h"
#include "renumber_dialog.h"

namespace morvex::test {
namespace {

// Objects 5..9, statements 20..50: a comment, a jump to 40 and back, a
// KICKSTART, a trigger naming 30, and a line of unknown role holding 40.
std::string renumber_file() {
    return crlf({"[1]", "Test Run, 22, nyc.cmp, 0,", "100 1 1 1 1 0", "5 1 (10,20,4) PARKED 3 0",
                 "7 (128,128,4) PLAYER 5 256", "9 (11,21,4) TRIGGER 30 2", "-1", "{ the start }",
                 "20 KICKSTART 40 -1 0 0 0", "30 LOCATE 5 0 40 300 0", "40 DONOWT 0 20 0 0 0",
                 "50 FROBNICATE 40 0 0", "-1"});
}

template <typename T>
T* child(QWidget& parent, const char* name) {
    // Finds a widget by its object name, so these names are part of what the tests rely on. A
    // missing one is reported by name, as the callers' own lines would not tell which it was.
    T* found = parent.findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QPushButton* ok_button(QWidget& dialog) {
    return child<QDialogButtonBox>(dialog, "renumber_buttons")->button(QDialogButtonBox::Ok);
}

class RenumberDialogTest : public ::testing::Test {
protected:
    // Parses the text without a window or session; the dialog needs only the document and the
    // level's tag to work out its preview.
    void SetUp() override { ASSERT_TRUE(read_mission_bytes(doc, renumber_file()).ok()); }
    MissionDocument doc;
};

TEST_F(RenumberDialogTest, StartsAtThePartsFirstNumberAndPreviewsWhatChanges) {
    RenumberDialog dialog(nullptr, doc, "[1]");
    EXPECT_TRUE(child<QRadioButton>(dialog, "renumber_statements")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(dialog, "renumber_whole_part")->isChecked());
    EXPECT_EQ(child<QSpinBox>(dialog, "renumber_start")->value(), 20);
    EXPECT_EQ(child<QSpinBox>(dialog, "renumber_step")->value(), 10);
    // 20..50 in steps of 10 already: nothing to do.
    EXPECT_FALSE(ok_button(dialog)->isEnabled());
    EXPECT_THAT(child<QLabel>(dialog, "renumber_summary")->text().toStdString(),
                testing::HasSubstr("Nothing to change"));

    // Statements 20 to 50 would become 100 to 130, so there is now something to change, but the
    // unknown field still holds OK back until the box below is ticked.
    child<QSpinBox>(dialog, "renumber_start")->setValue(100);
    // Line 12's FROBNICATE holds 40 in a field nobody knows the role of.
    EXPECT_FALSE(ok_button(dialog)->isEnabled());
    EXPECT_THAT(child<QPlainTextEdit>(dialog, "renumber_details")->toPlainText().toStdString(),
                testing::HasSubstr("line 12: FROBNICATE field 1 holds 40, held by line 11"));
    auto* leave = child<QCheckBox>(dialog, "renumber_leave_unknown");
    ASSERT_TRUE(leave->isEnabled());
    leave->setChecked(true);
    EXPECT_TRUE(ok_button(dialog)->isEnabled());
    EXPECT_EQ(child<QLabel>(dialog, "renumber_summary")->text(),
              QStringLiteral("5 lines change: 4 get a new number, and 4 references are rewritten."));

    child<QRadioButton>(dialog, "renumber_objects")->setChecked(true);
    EXPECT_EQ(child<QSpinBox>(dialog, "renumber_start")->value(), 5);
    child<QRadioButton>(dialog, "renumber_some_lines")->setChecked(true);
    child<QSpinBox>(dialog, "renumber_from_line")->setValue(5);
    EXPECT_EQ(child<QSpinBox>(dialog, "renumber_start")->value(), 7);
    // From 5, line 5 would take the number of line 4, outside the range.
    child<QSpinBox>(dialog, "renumber_start")->setValue(5);
    EXPECT_FALSE(ok_button(dialog)->isEnabled());
    EXPECT_THAT(child<QPlainTextEdit>(dialog, "renumber_details")->toPlainText().toStdString(),
                testing::HasSubstr("line 5 would get 5, which line 4 holds"));
}

// Hands the next modal dialog to `drive`, then closes whatever is left open.
void on_next_modal(std::function<void(QWidget&)> drive) {
    // The call that opens the dialog blocks, so this must be set up before it: the timer then
    // fires inside the dialog's event loop. If no modal window is up, `drive` does not run at all,
    // so a test that needs it has to check that it did.
    QTimer::singleShot(0, [drive = std::move(drive)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        drive(*modal);
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->done(0);
    });
}

class RenumberWindowTest : public WindowTest {};

TEST_F(RenumberWindowTest, IsOneStepThatUndoTakesBackByteForByte) {
    const std::string original = renumber_file();
    const std::string path = write_file("renumber.ini", original);
    make_window();
    open_level(path, 1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    bool seen = false;
    // Start 1 and step 1 turn 20, 30, 40 and 50 into 1, 2, 3 and 4. The box for unknown fields has
    // to be ticked before the click, since OK stays disabled without it.
    on_next_modal([&seen](QWidget& dialog) {
        seen = dialog.objectName() == QStringLiteral("renumber_dialog");
        child<QSpinBox>(dialog, "renumber_start")->setValue(1);
        child<QSpinBox>(dialog, "renumber_step")->setValue(1);
        child<QCheckBox>(dialog, "renumber_leave_unknown")->setChecked(true);
        ok_button(dialog)->click();
    });
    // The views (the script, Check Level) hear of the stretch of lines
    // rewritten in place, from the first rewritten to the last, at once.
    std::vector<std::array<int, 3>> told;
    // Connected after the level is open, so that only the renumbering is recorded.
    QObject::connect(&session, &DocumentSession::linesChanged, [&told](int at, int removed, int added) {
        told.push_back({at, removed, added});
    });
    item("renumber_level_tools_menu")->trigger();
    ASSERT_TRUE(seen);
    EXPECT_EQ(told, (std::vector<std::array<int, 3>>{{6, 7, 7}}));
    EXPECT_EQ(std::string(doc.line(6)), "9 (11,21,4) TRIGGER 2 2");
    EXPECT_EQ(std::string(doc.line(9)), "1 KICKSTART 3 -1 0 0 0");
    // Its own number goes from 50 to 4, but the 40 of unknown role stays, even though the
    // statement that was 40 is now 3.
    EXPECT_EQ(std::string(doc.line(12)), "4 FROBNICATE 40 0 0");
    EXPECT_TRUE(session.modified());
    EXPECT_EQ(item("undo_edit_menu")->text(), QStringLiteral("&Undo Renumber Statements"));
    const std::string renumbered = serialize_mission(doc);

    item("undo_edit_menu")->trigger();
    // Compares the whole file's bytes, so line ends and spacing have to come back too, not just
    // the numbers.
    EXPECT_EQ(serialize_mission(doc), original);
    EXPECT_FALSE(session.modified());
    item("redo_edit_menu")->trigger();
    EXPECT_EQ(serialize_mission(doc), renumbered);
    // The map must still hold its one parked car after lines were replaced, put back and replaced
    // again.
    EXPECT_EQ(window->canvas()->icon_count(ObjectKind::parked_car), 1);
}

TEST_F(RenumberWindowTest, CancelChangesNothing) {
    const std::string path = write_file("renumber.ini", renumber_file());
    make_window();
    open_level(path, 1);
    on_next_modal([](QWidget& dialog) {
        child<QSpinBox>(dialog, "renumber_start")->setValue(1);
        // Makes the settings acceptable, so that it is the cancelling, and not a disabled OK, that
        // keeps the document unchanged.
        child<QCheckBox>(dialog, "renumber_leave_unknown")->setChecked(true);
        qobject_cast<QDialog*>(&dialog)->reject();
    });
    item("renumber_level_tools_menu")->trigger();
    EXPECT_EQ(serialize_mission(doc), renumber_file());
    EXPECT_FALSE(session.modified());
    // A cancelled dialog must not leave even an empty step in the history.
    EXPECT_FALSE(item("undo_edit_menu")->isEnabled());
}

} // namespace
} // namespace morvex::test
