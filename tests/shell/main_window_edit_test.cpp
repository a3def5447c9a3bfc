// The Edit menu's wiring: selection items, Delete, Insert, the pop-up, the
// modeless wizard, and the help window.
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include "check_level_window.h"
#include "help_window.h"
#include "kill_frenzy_wizard.h"
#include "main_window_fixture.h"

namespace morvex::test {
namespace {

// Checks that Edit menu commands reach the document and that the window shows the result. Each
// test starts with level 1 of a two-level file open. select() stands in for a mouse press on the
// canvas, after which a test triggers a menu item and compares the document's lines, the object
// tables, the icons and the prompts. Answers to questions are queued in advance, and modal dialogs
// are driven by a timer set before the command. Later tests cover the focus after the wizard, the
// properties dialogs and the help.
class EditMenuTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        path = write_file("two.ini", two_level_file());
        make_window();
        open_level(path, 1);
    }
    // What the canvas reports after a press on icon (kind, index).
    void select(ObjectKind kind, int index, Qt::MouseButton button = Qt::LeftButton) {
        // The canvas's own mouse handling is bypassed, so the selection has to be filled in before
        // the signal goes out; handlers that read it would otherwise find the old one. The tests
        // read the same selection back through level.selection.
        session.selection().kind = kind;
        session.selection().index = index;
        emit window->canvas()->objectSelected(kind, index, button, window->mapToGlobal(QPoint(100, 100)));
    }
    std::string path;
};

TEST_F(EditMenuTest, ASelectionEnablesItsItemsAndClearingItLeavesSelectNone) {
    select(ObjectKind::parked_car, 2);
    for (const char* on : {"delete_edit_menu", "prop_edit_menu", "select_none_edit_menu"})
        EXPECT_TRUE(item(on)->isEnabled()) << on;
    EXPECT_FALSE(window->car_popup()->isVisible());
    // Only the signal is sent, so greying Delete and Properties is up to the window's handler.
    // Select None stays on here, unlike after a delete, which turns off all three.
    emit window->canvas()->selectionCleared();
    EXPECT_FALSE(item("delete_edit_menu")->isEnabled());
    EXPECT_FALSE(item("prop_edit_menu")->isEnabled());
    EXPECT_TRUE(item("select_none_edit_menu")->isEnabled());
}

TEST_F(EditMenuTest, TheRightButtonOpensTheCarPopup) {
    // The object is a player and not a car: the same pop-up serves both.
    select(ObjectKind::player, 1, Qt::RightButton);
    EXPECT_TRUE(window->car_popup()->isVisible());
    window->car_popup()->hide();
}

TEST_F(EditMenuTest, DeleteAsksFirstAndNoChangesNothing) {
    select(ObjectKind::parked_car, 2);
    const int lines = doc.line_count;
    // The answer has to be queued before the trigger, because the question is asked and answered
    // inside it.
    prompts.answers.push_back(Button::no);
    item("delete_edit_menu")->trigger();
    ASSERT_EQ(prompts.messages.size(), 1u);
    const MessageRequest& q = prompts.messages[0];
    EXPECT_EQ(q.text, QStringLiteral("Are you sure you want to delete?"));
    EXPECT_EQ(q.title, QStringLiteral("Delete Comfirmation"));
    EXPECT_EQ(q.buttons, ButtonSet::yes_no);
    EXPECT_EQ(q.icon, MessageIcon::critical);
    // With No as the default, a stray Enter deletes nothing.
    EXPECT_EQ(q.default_button, Button::no);
    EXPECT_EQ(doc.line_count, lines);
    EXPECT_FALSE(session.modified());
    EXPECT_TRUE(level.selection.has());
}

TEST_F(EditMenuTest, DeleteFromThePopupRemovesTheObjectAndClearsTheSelection) {
    select(ObjectKind::parked_car, 2, Qt::RightButton);
    window->car_popup()->hide();
    const int lines = doc.line_count;
    prompts.answers.push_back(Button::yes);
    item("car_delete")->trigger();
    EXPECT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(session.modified());
    EXPECT_FALSE(level.selection.has());
    for (const char* off : {"delete_edit_menu", "prop_edit_menu", "select_none_edit_menu"})
        EXPECT_FALSE(item(off)->isEnabled()) << off;
    EXPECT_EQ(doc.line_count, lines - 1);
    EXPECT_EQ(level.object_tables.of(ObjectKind::parked_car), (std::vector<int>{5, 7}));
    // The 7 at the start of the line is the object's own number. It stays as it was although the
    // line is now the sixth.
    EXPECT_EQ(doc.line(6), "7 (128,128,4) PLAYER 0 256");
    EXPECT_EQ(window->canvas()->icon_count(ObjectKind::parked_car), 2);
}

TEST_F(EditMenuTest, InsertedObjectsGetTheirIconWithoutTouchingTheSelection) {
    select(ObjectKind::player, 1);
    // The level starts with no powerup, three parked cars and one player, and each insert adds one
    // to its own kind.
    item("powerup_insert_edit_menu")->trigger();
    item("parked_insert_edit_menu")->trigger();
    item("player_insert_edit_menu")->trigger();
    EXPECT_EQ(level.object_tables.count(ObjectKind::powerup), 1);
    EXPECT_EQ(level.object_tables.count(ObjectKind::parked_car), 4);
    EXPECT_EQ(level.object_tables.count(ObjectKind::player), 2);
    EXPECT_TRUE(session.modified());
    EXPECT_EQ(level.selection.kind, ObjectKind::player);
    EXPECT_TRUE(item("delete_edit_menu")->isEnabled());
    EXPECT_EQ(window->canvas()->icon_count(ObjectKind::parked_car), 4);
    // A new car goes to the end of its kind, so it has index 4, and its icon starts at the map's
    // top left corner.
    EXPECT_EQ(window->canvas()->icon_position(ObjectKind::parked_car, 4), QPointF(0, 0));
}

// A long file's last line is a parked car; a short file read after it leaves
// its level unclosed. The short file shows, edits and saves only its own
// lines: the long file's car is not on its map.
TEST_F(EditMenuTest, AShortFileOpenedAfterALongOneShowsOnlyItsOwnObjects) {
    std::string long_file;
    for (int i = 1; i < line_limit; ++i) long_file += "\r\n";
    long_file += "9 1 (200,200,4) PARKED 0 0\r\n";
    // The loop writes line_limit - 1 empty lines and substr(2) drops the first of them, so that
    // [1] takes its place. The car therefore stands exactly on line line_limit; with a limit of 5
    // that would be the fifth line.
    open_level(write_file("long.ini", "[1]\r\n" + long_file.substr(2)), 1);
    prompts.answers.push_back(Button::no);
    const std::string short_file = "[1]\r\nRun, 22, nyc.cmp, 0,\r\n100 1 1 1 1 0\r\n1 1 (2,2,4) PARKED 0 0\r\n";
    open_level(write_file("short.ini", short_file), 1);
    // The short file's car is on its fourth line. A second entry here would be the car left over
    // from the long file.
    EXPECT_EQ(level.object_tables.of(ObjectKind::parked_car), (std::vector<int>{4}));
    EXPECT_EQ(window->canvas()->icon_count(ObjectKind::parked_car), 1);
    // The line count alone could hide old text beyond the new end, so the last possible line is
    // read directly.
    EXPECT_EQ(doc.line(line_limit), "");

    item("player_insert_edit_menu")->trigger();
    EXPECT_EQ(level.object_tables.count(ObjectKind::player), 1);
    // The new player has to land within the short file's lines, not behind the place where the
    // long file ended.
    EXPECT_LE(level.object_tables.line_of(ObjectKind::player, 1), doc.line_count);
    EXPECT_EQ(window->canvas()->icon_count(ObjectKind::parked_car), 1);
}

TEST_F(EditMenuTest, TheEditCommandsStayQuietWhileTheMenuIsDisabled) {
    ASSERT_TRUE(window->close_file());
    select(ObjectKind::parked_car, 1);
    // The commands are called directly because Qt ignores trigger() on a disabled action, and the
    // test would then pass without reaching the commands' own check.
    window->delete_command();
    window->insert_command(InsertKind::parked);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(doc.line_count, 0);
}

TEST_F(EditMenuTest, KillFrenzyOpensOneModelessWizardAndBringsItForward) {
    item("kf_insert_edit_menu")->trigger();
    KillFrenzyWizard* wizard = window->kill_frenzy_wizard();
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_FALSE(wizard->isModal());
    item("kf_insert_edit_menu")->trigger();
    EXPECT_EQ(window->kill_frenzy_wizard(), wizard);
    // The same pointer alone would not rule out a second wizard hidden behind the first, so the
    // window's children are counted too.
    EXPECT_EQ(window->findChildren<KillFrenzyWizard*>().size(), 1);
    // Finish (Enter in each step) writes the frenzy; the map shows its powerup
    // and its trigger, and the frenzy is one step.
    const int powerups = window->canvas()->icon_count(ObjectKind::powerup);
    const int triggers = window->canvas()->icon_count(ObjectKind::trigger);
    for (int i = 0; i < 4; ++i) QTest::keyClick(wizard, Qt::Key_Return);
    // A message would mean that a step refused its values and the wizard did not get to its end,
    // which would make the counts below meaningless.
    ASSERT_TRUE(prompts.messages.empty());
    EXPECT_EQ(window->canvas()->icon_count(ObjectKind::powerup), powerups + 1);
    EXPECT_EQ(window->canvas()->icon_count(ObjectKind::trigger), triggers + 1);
    // The frenzy writes several objects, but undo must offer them under one name so that they are
    // taken back together.
    EXPECT_EQ(window->history()->undoText(), QStringLiteral("Kill Frenzy"));
    EXPECT_TRUE(session.modified());
}

TEST_F(EditMenuTest, AnOpenWizardGoesWithTheDocumentItWasOpenedFor) {
    for (const char* then : {"close", "new", "open"}) {
        SCOPED_TRACE(then);
        item("kf_insert_edit_menu")->trigger();
        // QPointer turns null when the wizard is deleted, so the check below holds whether the
        // wizard was destroyed or only hidden, and never touches a dead object.
        QPointer<KillFrenzyWizard> wizard = window->kill_frenzy_wizard();
        ASSERT_TRUE(wizard);
        if (std::string(then) == "close") item("close_file_menu")->trigger();
        if (std::string(then) == "new") window->new_file();
        if (std::string(then) == "open") open_level(path, 1);
        QApplication::processEvents();
        EXPECT_TRUE(!wizard || !wizard->isVisible());
        EXPECT_EQ(window->kill_frenzy_wizard(), nullptr);
        // Leave a saved, freshly loaded document for the next round.
        mark_modified(false);
        // The "open" round has just loaded the level itself; the other two leave no level to
        // insert into.
        if (std::string(then) != "open") open_level(path, 1);
    }
}

// However the wizard ends, the map's window is the active window again with
// the canvas focused, so its shortcuts work at once: a user who takes a frenzy
// back with Ctrl+Z must not find the key dead until a click in the window.
TEST_F(EditMenuTest, AfterTheWizardTheWindowsShortcutsReachTheirActions) {
    using Ending = std::function<void(KillFrenzyWizard&)>;
    // The focused widget is looked up again for each key because a step may move the focus; the
    // wizard itself takes the key when nothing has it.
    const auto press_four_times = [](KillFrenzyWizard& w) {
        for (int i = 0; i < 4; ++i) QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_Return);
    };
    const auto click_four_times = [](KillFrenzyWizard& w) {
        for (int i = 0; i < 4; ++i)
            QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    };
    const auto cancel = [](KillFrenzyWizard& w) {
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
    };
    const auto escape = [](KillFrenzyWizard& w) { QTest::keyClick(&w, Qt::Key_Escape); };
    // The finished flag says whether the document must have grown, and so which shortcut can be
    // tried afterwards.
    struct Case {
        const char* name;
        Ending end;
        bool finished;
    };
    const std::vector<Case> cases = {
        {"Finish by keys", press_four_times, true},
        {"Finish by mouse", click_four_times, true},
        {"Cancel", cancel, false},
        {"Escape", escape, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the wizard opens, this count serves twice: to see whether the frenzy was
        // written, and to see that undo removed every line of it.
        const int lines = doc.line_count;
        item("kf_insert_edit_menu")->trigger();
        QPointer<KillFrenzyWizard> wizard = window->kill_frenzy_wizard();
        ASSERT_TRUE(wizard);
        // The wizard is made the active window explicitly, so that finding the map's window active
        // afterwards shows a real handover.
        QApplication::setActiveWindow(wizard);
        c.end(*wizard);
        // Comparing the two truth values covers both directions: a finished wizard must add lines
        // and a cancelled one must not.
        ASSERT_EQ(doc.line_count > lines, c.finished);
        // Activation and focus changes may still be waiting in the event queue and have to be
        // handled before they are checked.
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), window.get());
        EXPECT_EQ(QApplication::focusWidget(), window->canvas());
        // The key goes where the window system sends it: the focused control,
        // or the window when nothing has the focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        if (c.finished) {
            QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(doc.line_count, lines) << "Ctrl+Z took the frenzy back";
        } else {
            // A cancelled wizard leaves no frenzy to undo, so another shortcut has to prove that
            // keys arrive.
            QTest::keyClick(target, Qt::Key_F8);
            ASSERT_NE(window->check_level_window(), nullptr) << "F8 opened Check Level";
            // The window is closed again so that the next round starts from the map's window.
            window->check_level_window()->close();
            QApplication::processEvents();
        }
    }
}

// Hands the next modal dialog to `drive`, then closes whatever is left open.
void on_next_modal(std::function<void(QWidget&)> drive, QString* seen_name) {
    // A modal dialog blocks its caller, so the work is left to a zero timer that fires inside the
    // dialog's own event loop. This must therefore be called before the command that opens the
    // dialog, and seen_name must live until the timer has fired. The callable is moved into the
    // lambda because the parameter is gone by then.
    QTimer::singleShot(0, [drive = std::move(drive), seen_name] {
        QWidget* modal = QApplication::activeModalWidget();
        // With no dialog open the name stays empty, and the caller's comparison with the expected
        // form fails.
        if (!modal) return;
        *seen_name = modal->objectName();
        drive(*modal);
        // The active dialog is asked for again because drive may have closed the first one or
        // opened another. Closing what is left lets the blocked command return instead of hanging
        // the test.
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->done(0);
    });
}

TEST_F(EditMenuTest, PropertiesOkMovesTheIconToTheTypedBlock) {
    select(ObjectKind::parked_car, 1);
    QString seen;
    on_next_modal([](QWidget& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("Text2"))->setText(QStringLiteral("30"));
        dialog.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    }, &seen);
    // A pending level is planted on purpose, to show that the Properties command leaves none
    // behind.
    app.pending_level = QStringLiteral("[1]");
    item("prop_edit_menu")->trigger();
    EXPECT_EQ(seen, QStringLiteral("Form2"));
    // Only the first coordinate was typed, so the 20, the 4 and the rest of the line must come
    // through unchanged.
    EXPECT_EQ(doc.line(5), "5 1 (30,20,4) PARKED 3 0");
    EXPECT_TRUE(session.modified());
    EXPECT_TRUE(app.pending_level.isEmpty());
    // A block measures 2 * 15 = 30 units in icon positions, so block (30, 20) lies at (900, 600).
    EXPECT_EQ(window->canvas()->icon_position(ObjectKind::parked_car, 1), QPointF(30 * 2 * 15, 20 * 2 * 15));
    EXPECT_EQ(level.selection.kind, ObjectKind::parked_car);
}

TEST_F(EditMenuTest, ADoubleClickOnAnIconOpensItsProperties) {
    QString seen;
    on_next_modal([](QWidget&) {}, &seen);
    // The second car lies over the first at block (10, 20), the trigger two
    // pixels further in.
    QTest::mouseDClick(window->canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(21, 41));
    EXPECT_EQ(seen, QStringLiteral("Form2"));
    EXPECT_EQ(level.selection.kind, ObjectKind::parked_car);
    // At two pixels a block, block (10, 20) begins at pixel (20, 40). The click at (21, 41) is one
    // pixel in, which is on the cars but short of the trigger, and the upper car wins.
    EXPECT_EQ(level.selection.index, 2);
    EXPECT_FALSE(session.modified());
}

TEST_F(EditMenuTest, AMoveTheLineCannotTakeIsToldOnceAndChangesNothing) {
    // The car's line has no second number and no space before its bracket, unlike "5 1 (30,20,4)".
    // It is still read as a car and gets an icon, but it cannot be written back with a new
    // position.
    const std::string lines = crlf({"[1]", "Test Run, 22, nyc.cmp, 0,", "100 1 1 1 1 0", "5(10,10,4) PARKED 3 0",
                                    "-1", "20 DONOWT 0 0 0 0 0", "-1"});
    open_level(write_file("odd.ini", lines), 1);
    ASSERT_EQ(window->canvas()->icon_count(ObjectKind::parked_car), 1);
    window->canvas()->select_object(ObjectKind::parked_car, 1, Qt::LeftButton);
    window->canvas()->setFocus();
    // Two presses with a single message below show that the refusal is not repeated for every key.
    QTest::keyClick(window->canvas(), Qt::Key_Right);
    QTest::keyClick(window->canvas(), Qt::Key_Right);
    EXPECT_EQ(doc.line(4), "5(10,10,4) PARKED 3 0");
    // The icon must stay where the line says: block (10, 10) at two pixels a block is pixel (20,
    // 20).
    EXPECT_EQ(window->canvas()->icon_rect(ObjectKind::parked_car, 1).topLeft(), QPoint(20, 20));
    EXPECT_FALSE(session.modified());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.contains(QStringLiteral("line 4 cannot be rewritten")))
        << prompts.messages[0].text.toStdString();
}

TEST_F(EditMenuTest, MapPropertiesProgramCodeAndAboutOpenTheirWindows) {
    const std::vector<std::pair<const char*, const char*>> windows = {
        {"map_prop_edit_menu", "Form6"}, {"program_code_edit_menu", "Form11"}, {"about_help_menu", "Form4"}};
    for (const auto& [menu_item, form] : windows) {
        // The name is declared anew in each round, so a dialog that fails to open cannot pass on
        // the name from the round before.
        QString seen;
        on_next_modal([](QWidget&) {}, &seen);
        item(menu_item)->trigger();
        EXPECT_EQ(seen, QLatin1String(form)) << menu_item;
    }
    EXPECT_FALSE(session.modified());
}

TEST_F(EditMenuTest, HelpContentsShowsTheProgramsOwnHelpPageBesideTheMap) {
    // The map goes to the screen's corner so that there is room for the help window beside it.
    window->move(0, 0);
    item("contents_help_menu")->trigger();
    HelpWindow* help = window->help_window();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    // Frame geometry includes the title bar and borders, so not even those may overlap.
    EXPECT_FALSE(help->frameGeometry().intersects(window->frameGeometry()));
    const QString text = help->browser()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Mission.ini")));
    EXPECT_TRUE(text.contains(QStringLiteral("Arrow keys")));
    EXPECT_TRUE(text.contains(QStringLiteral("-1")));
    help->close();
}

// The project has no web site: the too-large message sends the user to the
// section of the help page and of the README that says how to report it.
TEST_F(EditMenuTest, TheTooLargeMessageNamesASectionTheHelpAndTheReadmeHave) {
    const std::string named = too_large_messages("/x/M.ini", "Morvex")[1];
    // The quotation marks are part of the search, so the message has to name the section exactly
    // as a title and not just use its words.
    EXPECT_NE(named.find('"' + std::string(reporting_section) + '"'), std::string::npos) << named;
    EXPECT_EQ(named.find("http"), std::string::npos) << named;
    QFile help(QStringLiteral(":/morvex2/help/morvex2_help.html"));
    // The path begins with ":/", so the page is read from the resources built into the program and
    // not from a file on disk.
    ASSERT_TRUE(help.open(QIODevice::ReadOnly));
    const std::string page = help.readAll().toStdString();
    EXPECT_NE(page.find("<h2 id=\"reporting\">" + std::string(reporting_section) + "</h2>"), std::string::npos);
    EXPECT_NE(page.find("~/.config/Morvex/Morvex.conf"), std::string::npos) << "where the settings are";
    // The README is read from the source tree, which therefore has to be present when the test
    // runs.
    const std::string readme = read_bytes(MORVEX_SOURCE_DIR "/README.md");
    // The line breaks on both sides make this match a whole second-level heading; a longer title
    // or a mention in the text would not do.
    EXPECT_NE(readme.find("\n## " + std::string(reporting_section) + "\n"), std::string::npos);
}

} // namespace
} // namespace morvex::test
