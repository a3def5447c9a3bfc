// New, Open, Save, Save As, Close, Exit and the save question.
#include <QCloseEvent>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QScrollBar>
#include <filesystem>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include "main_window_fixture.h"

namespace morvex::test {
namespace {

using FileCommandsTest = WindowTest;

// Lines count from 1. The texts are copied, so a list taken before a command can be compared with
// the document after it.
std::vector<std::string> lines_of(const MissionDocument& doc) {
    std::vector<std::string> lines;
    for (int i = 1; i <= doc.line_count; ++i) lines.emplace_back(doc.line(i));
    return lines;
}

// New runs over an open file here, so the test checks both what the template brings in and what
// must not remain of the old document.
TEST_F(FileCommandsTest, NewWritesTheTemplateAndOpensItForEditing) {
    const std::string path = write_file("two.ini", two_level_file());
    make_window();
    open_level(path, 12);
    edit_line(40, "left over");
    // Without the change mark, New asks no save question; none is answered here.
    mark_modified(false);
    window->new_file();
    EXPECT_EQ(lines_of(doc), (std::vector<std::string>{"[1]", "Easy Liberty City NEW, 22, nyc.cmp, 0,", "100 1 1 1 1 0",
                                                       "", "", "", "", "-1", "", "0 DONOWT 0 0 0 0 0", "", "-1"}));
    EXPECT_TRUE(doc.line(40).empty());
    // The template has no path yet counts as modified: leaving it brings up the save question, and
    // saving it needs a name first.
    EXPECT_TRUE(doc.mission_path.empty());
    EXPECT_TRUE(session.modified());
    EXPECT_EQ(level.current_level, "[1]");
    EXPECT_EQ(level.level_line, 1);
    EXPECT_EQ(level.object_tables.count(ObjectKind::powerup), 0);
    // Save is enabled here because a file was open before New. In a fresh window it stays
    // disabled, as a later test checks.
    for (const char* on : {"close_file_menu", "save_as_file_menu", "edit_menu", "view_menu", "tools_menu", "save_file_menu"})
        EXPECT_TRUE(item(on)->isEnabled()) << on;
    for (const char* off : {"delete_edit_menu", "prop_edit_menu", "select_none_edit_menu"})
        EXPECT_FALSE(item(off)->isEnabled()) << off;
    // The caption still names the file the level came from.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Morvex2 - ") + QString::fromStdString(path));
    EXPECT_EQ(window->canvas()->hscroll()->value(), 0);
    EXPECT_EQ(window->canvas()->view().last_hscroll_value, window->canvas()->hscroll()->value());
    EXPECT_EQ(window->canvas()->view().last_vscroll_value, window->canvas()->vscroll()->value());
}

// The template's second line names nyc.cmp, so its menu item must be checked and the earlier
// choice of no background must lose its mark.
TEST_F(FileCommandsTest, NewAfterBackgroundNoneMarksOnlyLibertyCity) {
    const std::string path = write_file("two.ini", two_level_file());
    make_window();
    open_level(path, 12);
    item("none_back_view_menu")->trigger();
    window->new_file();
    EXPECT_TRUE(item("nyc_back_view_menu")->isChecked());
    for (const char* off : {"sanb_back_view_menu", "miami_back_view_menu", "none_back_view_menu"})
        EXPECT_FALSE(item(off)->isChecked()) << off;
}

// New resets the position but not the scale: both bars and the values the view remembers for them
// go to 0, while the factor stays 2.
TEST_F(FileCommandsTest, NewKeepsTheZoomAndPutsTheScrolledViewBackAtTheCorner) {
    const std::string path = write_file("two.ini", two_level_file());
    make_window();
    open_level(path, 1);
    item("two_zoom_view_menu")->trigger();
    window->canvas()->hscroll()->setValue(100);
    window->canvas()->vscroll()->setValue(50);
    window->new_file();
    EXPECT_TRUE(item("two_zoom_view_menu")->isChecked());
    EXPECT_EQ(window->canvas()->hscroll()->value(), 0);
    EXPECT_EQ(window->canvas()->vscroll()->value(), 0);
    EXPECT_EQ(window->canvas()->view().last_hscroll_value, 0);
    EXPECT_EQ(window->canvas()->view().last_vscroll_value, 0);
    EXPECT_EQ(window->canvas()->view().zoom_factor, 2);
    // Checks the outcome as well as the bars: the map's origin must be drawn at the widget's top
    // left corner.
    EXPECT_EQ(window->canvas()->map_to_widget(QPointF(0, 0)), QPoint(0, 0));
}

TEST_F(FileCommandsTest, NewOnAFreshWindowKeepsSaveDisabled) {
    make_window();
    window->new_file();
    EXPECT_FALSE(item("save_file_menu")->isEnabled());
    EXPECT_TRUE(item("save_as_file_menu")->isEnabled());
    EXPECT_TRUE(prompts.messages.empty());
}

// A missing name is noticed before the old document is given up, so lines, path, level and menus
// all stay. A file that exists but cannot be read costs the old document, as the empty file in
// AFailedReadLeavesNoDocumentAndNoChooser shows.
TEST_F(FileCommandsTest, OpeningAMissingFileChangesNothing) {
    const std::string path = write_file("two.ini", two_level_file());
    make_window();
    open_level(path, 1);
    const auto before = lines_of(doc);
    prompts.chosen_files.push_back(QString::fromStdString(dir.file("missing.ini")));
    window->open_file();
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("No such file!")});
    EXPECT_EQ(lines_of(doc), before);
    EXPECT_EQ(doc.mission_path, path);
    EXPECT_EQ(level.current_level, "[1]");
    EXPECT_TRUE(item("edit_menu")->isEnabled());
    EXPECT_EQ(app.recent_files[1], QString::fromStdString(path));
    // Request 0 came from open_level(), so the request made by this open is number 1.
    EXPECT_EQ(prompts.file_requests[1].title, QStringLiteral("Open A File"));
    EXPECT_EQ(prompts.file_requests[1].filter, QStringLiteral("Mission.ini files (*.ini)|*.ini"));
    EXPECT_EQ(prompts.file_requests[1].mode, FileRequest::Mode::open);
}

// The file exists, so the old document is dropped before the read fails. What remains is an empty
// window with a bare caption, and the chooser must not come up for a document without lines.
TEST_F(FileCommandsTest, AFailedReadLeavesNoDocumentAndNoChooser) {
    const std::string path = write_file("two.ini", two_level_file());
    make_window();
    open_level(path, 1);
    const int choosers = choosers_seen;
    prompts.chosen_files.push_back(QString::fromStdString(write_file("empty.ini", "")));
    window->open_file();
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Error 62 has occured")});
    EXPECT_EQ(doc.line_count, 0);
    EXPECT_EQ(choosers_seen, choosers);
    EXPECT_FALSE(item("edit_menu")->isEnabled());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Morvex2"));
}

TEST_F(FileCommandsTest, OpeningATooLargeFileShowsBothMessagesAndGoesOn) {
    std::string bytes;
    // 60001 lines of three bytes are only 180,003 bytes: the number of lines is too large here,
    // not the size of the file. The size cap has its own test and its own message.
    for (int i = 0; i < 60001; ++i) bytes += "x\r\n";
    const std::string path = write_file("huge.ini", bytes);
    make_window();
    prompts.chosen_files.push_back(QString::fromStdString(path));
    window->open_file();
    const auto expected = too_large_messages(path, "Morvex");
    EXPECT_EQ(prompts.texts(), (QStringList{QString::fromStdString(expected[0]), QString::fromStdString(expected[1])}));
    // Being too large is not fatal: the program keeps running and New can still be used.
    EXPECT_FALSE(prompts.ended_with.has_value());
    EXPECT_EQ(doc.line_count, 0);
    EXPECT_EQ(choosers_seen, 0);
    EXPECT_TRUE(item("new_file_menu")->isEnabled());
}

TEST_F(FileCommandsTest, OpeningAFileBeyondTheSizeCapShowsItsOwnMessageAndGoesOn) {
    const std::string path = write_file("sparse.ini", "[1]\r\n");
    std::error_code grown;
    // This extends the file to 10 GiB, or 10,737,418,240 bytes, which takes hardly any disk space
    // where the file system supports sparse files. The LL suffix keeps the product from
    // overflowing a 32-bit int. Passing an error code stops the call from throwing, so the next
    // line can print the reason.
    std::filesystem::resize_file(path, 10LL * 1024 * 1024 * 1024, grown);
    ASSERT_FALSE(grown) << grown.message();
    make_window();
    prompts.chosen_files.push_back(QString::fromStdString(path));
    window->open_file();
    EXPECT_EQ(prompts.texts(), QStringList{QString::fromStdString(over_size_cap_message(path))});
    EXPECT_EQ(prompts.messages[0].title, QStringLiteral("Morvex2"));
    EXPECT_FALSE(prompts.ended_with.has_value());
    EXPECT_EQ(doc.line_count, 0);
    EXPECT_EQ(choosers_seen, 0);
    EXPECT_TRUE(item("new_file_menu")->isEnabled());
}

TEST_F(FileCommandsTest, ACancelledOpenDialogIsSilent) {
    make_window();
    // An empty optional stands for a dialog closed without choosing a file.
    prompts.chosen_files.push_back(std::nullopt);
    window->open_file();
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(doc.line_count, 0);
}

struct OpenAgainCase {
    const char* name;
    Button answer;
    // Whether the edited line must be found in the first file on disk afterwards.
    bool first_saved;
    // Whether the open goes on to the second file; if not, the first document must still be there
    // with its edit.
    bool second_read;
};

class OpenWithChangesTest : public WindowTest, public ::testing::WithParamInterface<OpenAgainCase> {};

TEST_P(OpenWithChangesTest, TheSaveQuestionDecides) {
    const OpenAgainCase& c = GetParam();
    const std::string first = write_file("first.ini", two_level_file());
    // The only level here is [2], so the current level tells which of the two files is loaded.
    const std::string second = write_file("second.ini", crlf({"[2]", "Other, 22, nyc.cmp, 0,", "1 1 1 1 1 0", "-1", "-1"}));
    make_window();
    open_level(first, 1);
    const int choosers_before = choosers_seen;
    edit_line(5, "5 1 (11,20,4) PARKED 3 0");
    mark_modified(true);

    prompts.answers.push_back(c.answer);
    prompts.chosen_files.push_back(QString::fromStdString(second));
    // The chooser is prepared only where it must appear. After Cancel, the unchanged counter
    // proves that it did not.
    if (c.second_read) on_chooser([](LevelChooser& ch) { pick(ch, 2); });
    window->open_file();
    activate();

    ASSERT_FALSE(prompts.messages.empty());
    const MessageRequest& q = prompts.messages[0];
    EXPECT_EQ(q.text, QStringLiteral("Save changes?"));
    EXPECT_EQ(q.title, QStringLiteral("Morvex Exit Warning"));
    EXPECT_EQ(q.buttons, ButtonSet::yes_no_cancel);
    EXPECT_EQ(q.icon, MessageIcon::exclamation);
    // The search yields true when the edit reached the disk. After No it must yield false,
    // although the open goes on.
    EXPECT_EQ(read_bytes(first).find("5 1 (11,20,4) PARKED 3 0") != std::string::npos, c.first_saved);
    if (c.second_read) {
        EXPECT_EQ(doc.mission_path, second);
        EXPECT_EQ(level.current_level, "[2]");
        EXPECT_FALSE(session.modified());
    } else {
        EXPECT_EQ(doc.mission_path, first);
        EXPECT_EQ(level.current_level, "[1]");
        EXPECT_EQ(doc.line(5), "5 1 (11,20,4) PARKED 3 0");
        EXPECT_TRUE(session.modified());
        EXPECT_EQ(choosers_seen, choosers_before);
    }
}

// Yes saves the first file and reads the second, No reads the second without saving, and Cancel
// does neither. The last argument turns the name field into the test's suffix, so names must be
// unique and made of characters GoogleTest allows.
INSTANTIATE_TEST_SUITE_P(Answers, OpenWithChangesTest,
                         ::testing::Values(OpenAgainCase{"Yes", Button::yes, true, true},
                                           OpenAgainCase{"No", Button::no, false, true},
                                           OpenAgainCase{"Cancel", Button::cancel, false, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// Close asks before it takes anything down, so after Cancel the same canvas object must still be
// there with the same icons.
TEST_F(FileCommandsTest, CloseAnsweredCancelKeepsDocumentIconsAndMenus) {
    const std::string path = write_file("two.ini", two_level_file());
    make_window();
    open_level(path, 1);
    mark_modified(true);
    MapCanvas* canvas = window->canvas();
    const int icons = canvas->icon_count(ObjectKind::parked_car);
    prompts.answers.push_back(Button::cancel);
    EXPECT_FALSE(window->close_file());
    EXPECT_EQ(window->canvas(), canvas);
    EXPECT_EQ(canvas->icon_count(ObjectKind::parked_car), icons);
    EXPECT_EQ(doc.line_count, 19);
    EXPECT_TRUE(session.modified());
    EXPECT_TRUE(item("edit_menu")->isEnabled());
    EXPECT_TRUE(item("save_file_menu")->isEnabled());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Morvex2 - ") + QString::fromStdString(path));
}

TEST_F(FileCommandsTest, CloseBringsTheWindowBackToItsStartWhereItStands) {
    const std::string path = write_file("two.ini", two_level_file());
    make_window();
    open_level(path, 1);
    item("four_zoom_view_menu")->trigger();
    item("grid_view_menu")->trigger();
    item("parked_objects_view_menu")->trigger();
    window->move(120, 80);
    // The position is read back after the move, because the window system may place the window
    // elsewhere than asked.
    const QPoint place = window->pos();
    // A QPointer turns null when its object is deleted, so a canvas that was replaced cannot pass
    // for the old one by having the same address.
    QPointer<MapCanvas> old_canvas = window->canvas();
    ASSERT_TRUE(window->close_file());
    // Objects handed to deleteLater() go only when this event is delivered. Sending it now makes
    // sure that a canvas due for deletion is gone before the comparison.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The same map, brought back to its start.
    EXPECT_EQ(window->canvas(), old_canvas.data());
    EXPECT_EQ(window->pos(), place);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Morvex2"));
    EXPECT_EQ(doc.line_count, 0);
    EXPECT_FALSE(session.modified());
    // Closing empties the lines but keeps the path, unlike New, which clears it.
    EXPECT_EQ(doc.mission_path, path);
    EXPECT_EQ(window->canvas()->icon_count(ObjectKind::parked_car), 0);
    EXPECT_EQ(window->canvas()->view().zoom_factor, 1);
    EXPECT_TRUE(window->canvas()->view().grid_shown);
    EXPECT_FALSE(window->canvas()->has_background());
    EXPECT_TRUE(window->canvas()->kind_visible(ObjectKind::parked_car));
    EXPECT_TRUE(item("one_zoom_view_menu")->isChecked());
    EXPECT_FALSE(item("four_zoom_view_menu")->isChecked());
    EXPECT_TRUE(item("grid_view_menu")->isChecked());
    EXPECT_TRUE(item("parked_objects_view_menu")->isChecked());
    EXPECT_FALSE(item("nyc_back_view_menu")->isChecked());
    for (const char* off : {"close_file_menu", "save_file_menu", "save_as_file_menu", "edit_menu", "view_menu", "tools_menu"})
        EXPECT_FALSE(item(off)->isEnabled()) << off;
    // The closing step stored where the window stood.
    EXPECT_EQ(settings().value(QStringLiteral("Startup/Left")).toString(), QString::number(place.x() * 15));
    EXPECT_EQ(settings().value(QStringLiteral("Startup/Top")).toString(), QString::number(place.y() * 15));
}

// After New the document has no path, so Yes to the save question leads to the Save As dialog.
// Cancelling that dialog must stop the close as a whole.
TEST_F(FileCommandsTest, ClosingAfterNewAsksForANameAndCancellingKeepsTheWindowOpen) {
    make_window();
    window->show();
    window->new_file();
    prompts.answers.push_back(Button::yes);
    prompts.chosen_files.push_back(std::nullopt);
    QCloseEvent close_event;
    // sendEvent() returns only after the window has handled the event, so its acceptance can be
    // read on the next line.
    QApplication::sendEvent(window.get(), &close_event);
    EXPECT_FALSE(close_event.isAccepted());
    ASSERT_EQ(prompts.file_requests.size(), 1u);
    EXPECT_EQ(prompts.file_requests[0].title, QStringLiteral("Save File As"));
    EXPECT_EQ(prompts.file_requests[0].mode, FileRequest::Mode::save);
    EXPECT_TRUE(session.modified());
    // The flag must not stay set after the cancelled dialog, or later commands would find a Save
    // As that is no longer under way.
    EXPECT_FALSE(app.save_as_pending);
    EXPECT_FALSE(prompts.ended_with.has_value());
    // A cancelled Save As ends the closing step before the position is stored.
    EXPECT_FALSE(settings().contains(QStringLiteral("Startup/Left")));
}

TEST_F(FileCommandsTest, ExitWithoutChangesEndsTheProgramWithoutAQuestion) {
    const std::string path = write_file("two.ini", two_level_file());
    make_window();
    open_level(path, 1);
    window->exit_program();
    EXPECT_TRUE(prompts.messages.empty());
    // The end of the program is only recorded, together with its exit code, so the test can go on;
    // an empty value means that the program was not told to end.
    EXPECT_EQ(prompts.ended_with, std::make_optional(0));
}

// Cancel at the save question keeps the program running, yet the position is stored. Cancelling
// the Save As dialog, in the test of closing after New, ends the step before that.
TEST_F(FileCommandsTest, ExitAnsweredCancelStaysButStoresThePosition) {
    make_window();
    window->new_file();
    window->move(60, 40);
    prompts.answers.push_back(Button::cancel);
    window->exit_program();
    EXPECT_FALSE(prompts.ended_with.has_value());
    EXPECT_EQ(settings().value(QStringLiteral("Startup/Left")).toString(), QString::number(window->pos().x() * 15));
}

// With true, end_session() may ask, and its result says whether the session may end. Cancel gives
// false and leaves the changes marked; No gives true and ends the program with code 0.
TEST_F(FileCommandsTest, TheSessionEndingAsksAboutUnsavedWorkWhileTheDesktopLetsIt) {
    make_window();
    window->new_file();
    prompts.answers.push_back(Button::cancel);
    EXPECT_FALSE(window->end_session(true));
    EXPECT_EQ(prompts.texts(), QStringList{"Save changes?"});
    EXPECT_FALSE(prompts.ended_with.has_value());
    EXPECT_TRUE(session.modified());
    EXPECT_TRUE(settings().contains(QStringLiteral("Startup/Left")));

    prompts.answers.push_back(Button::no);
    EXPECT_TRUE(window->end_session(true));
    EXPECT_EQ(prompts.ended_with, std::make_optional(0));
}

TEST_F(FileCommandsTest, TheSessionEndingWithNothingToSaveOrNoWayToAskEndsAtOnce) {
    make_window();
    EXPECT_TRUE(window->end_session(true));
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(prompts.ended_with, std::make_optional(0));

    // Cleared so that the second half cannot pass on the exit code left by the first.
    prompts.ended_with.reset();
    window->new_file();
    // With false there is no way to ask, so the program ends at once although the new document is
    // unsaved.
    EXPECT_TRUE(window->end_session(false));
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(prompts.ended_with, std::make_optional(0));
}

TEST_F(FileCommandsTest, ThePositionIsStoredOnlyWhenTheWindowIsNeitherMinimisedNorMaximised) {
    for (const Qt::WindowState state : {Qt::WindowMinimized, Qt::WindowMaximized, Qt::WindowNoState}) {
        // A position stored in an earlier round would hide a missing one in this round, so each
        // state starts with empty settings.
        settings().clear();
        make_window();
        window->show();
        window->setWindowState(state);
        QCloseEvent close_event;
        QApplication::sendEvent(window.get(), &close_event);
        EXPECT_TRUE(close_event.isAccepted());
        // The close is accepted in all three states, but only the normal one gives a position to
        // store; the others do not show where the window usually stands.
        EXPECT_EQ(settings().contains(QStringLiteral("Startup/Left")), state == Qt::WindowNoState) << state;
        window.reset();
    }
}

TEST_F(FileCommandsTest, SaveWritesTheLinesAndClearsTheChangeMark) {
    const std::string path = write_file("two.ini", two_level_file());
    make_window();
    open_level(path, 1);
    edit_line(5, "5 1 (12,20,4) PARKED 3 0");
    mark_modified(true);
    item("save_file_menu")->trigger();
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_FALSE(session.modified());
    std::string expected = two_level_file();
    // Both texts are 13 characters long, so nothing after them moves. The comparison then shows
    // that the save changed that one place and kept all other bytes, line ends included.
    expected.replace(expected.find("5 1 (10,20,4)"), 13, "5 1 (12,20,4)");
    EXPECT_EQ(read_bytes(path), expected);
}

#ifdef _WIN32
// A file another program holds busy: open for writing, sharing only reading.
class RunningProgram {
public:
    explicit RunningProgram(const std::string& path) {
        // The file has to exist first, because OPEN_EXISTING does not create it.
        write_bytes(path, "held\r\n");
        // Sharing only reading makes Windows refuse other attempts to open the file for writing
        // for as long as this handle is open.
        handle_ = ::CreateFileW(QString::fromStdString(path).toStdWString().c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    ~RunningProgram() {
        if (running()) ::CloseHandle(handle_);
    }
    // A copy would close the same handle a second time.
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    bool running() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};
#else
// A file the system holds busy: a running program's own executable.
class RunningProgram {
public:
    explicit RunningProgram(const std::string& copy) : path_(copy) {
        QFile::copy(QStringLiteral("/bin/sleep"), QString::fromStdString(copy));
        // The owner may write to the copy, so a refused save comes from the running program and
        // not from missing permission.
        QFile::setPermissions(QString::fromStdString(copy), QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
        process_.start(QString::fromStdString(copy), {QStringLiteral("30")});
        // The file is busy only once the program has really started, so the constructor waits for
        // that; the tests then check running() before they rely on it.
        process_.waitForStarted();
    }
    // The program would sleep for 30 seconds, so it is stopped here, and waiting for its end makes
    // sure that the file is no longer in use afterwards.
    ~RunningProgram() {
        process_.kill();
        process_.waitForFinished();
    }
    bool running() const { return process_.state() == QProcess::Running; }

private:
    std::string path_;
    QProcess process_;
};
#endif

TEST_F(FileCommandsTest, SaveToABusyFileSaysItIsAlreadyOpenAndKeepsTheChanges) {
    const std::string path = write_file("two.ini", two_level_file());
    make_window();
    open_level(path, 1);
    RunningProgram busy(dir.file("busy.ini"));
    ASSERT_TRUE(busy.running());
    // Only the path is changed, without a Save As, so the next plain save goes to the busy file
    // while the document still comes from two.ini.
    session.set_path(dir.file("busy.ini"));
    mark_modified(true);
    // Not the file that was read: the save asks first.
    prompts.answers.push_back(Button::yes);
    EXPECT_FALSE(window->save_file());
    // Message 0 is the question answered with Yes, message 1 the failure itself.
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[1].text,
              QStringLiteral("That file appears to be already open, or you are attempting to reopen it.\n"
                             "Could not save changes, try closing the file first."));
    EXPECT_EQ(prompts.messages[1].icon, MessageIcon::exclamation);
    EXPECT_EQ(prompts.messages[1].title, QStringLiteral("Morvex2"));
    EXPECT_TRUE(session.modified());
}

// The same obstacle as in the test before, met through Save As: no question comes first, the
// message is a bare error number without an icon, and the document keeps its old path.
TEST_F(FileCommandsTest, SaveAsOntoABusyFileShowsTheErrorNumberAndKeepsTheChanges) {
    const std::string path = write_file("two.ini", two_level_file());
    make_window();
    open_level(path, 1);
    RunningProgram busy(dir.file("busy.ini"));
    ASSERT_TRUE(busy.running());
    mark_modified(true);
    prompts.chosen_files.push_back(QString::fromStdString(dir.file("busy.ini")));
    EXPECT_EQ(window->save_as(), SaveAsResult::failed);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Error 70 has occured"));
    EXPECT_EQ(prompts.messages[0].icon, MessageIcon::none);
    EXPECT_FALSE(prompts.ended_with.has_value());
    EXPECT_EQ(doc.mission_path, path);
    EXPECT_TRUE(session.modified());
}

TEST_F(FileCommandsTest, SaveThatFailsOtherwiseShowsTheErrorNumber) {
    const std::string path = write_file("two.ini", two_level_file());
    make_window();
    open_level(path, 1);
    // The folder does not exist, so there is no file to overwrite and no question: error 76 is the
    // only message.
    session.set_path(dir.file("no folder/two.ini"));
    mark_modified(true);
    EXPECT_FALSE(window->save_file());
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Error 76 has occured")});
    EXPECT_TRUE(session.modified());
}

#ifndef _WIN32
// Save and Save As onto a FIFO, or (as root, in the test's own folder) a node
// of the null device: refused with error 75, the node left as it was.
TEST_F(FileCommandsTest, SavingOntoAFifoOrADeviceSaysError75AndLeavesItAlone) {
    const std::string path = write_file("two.ini", two_level_file());
    std::vector<std::string> nodes = {dir.file("pipe.ini")};
    ASSERT_EQ(::mkfifo(nodes[0].c_str(), 0644), 0);
    // Making a device node needs root and can be refused even then, so a failure here drops the
    // case instead of failing the test.
    if (::geteuid() == 0 && ::mknod(dir.file("null.ini").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        nodes.push_back(dir.file("null.ini"));
    make_window();
    open_level(path, 1);
    for (const std::string& node : nodes) {
        struct stat before {};
        // lstat() looks at the node itself and does not follow a link. A save that put a regular
        // file in its place would show up below as a changed mode or device number.
        ASSERT_EQ(::lstat(node.c_str(), &before), 0);
        mark_modified(true);
        session.set_path(node);
        EXPECT_FALSE(window->save_file()) << node;
        // The old path is put back before Save As, so the check of mission_path below proves that
        // the failed Save As did not take over the node's name.
        session.set_path(path);
        prompts.chosen_files.push_back(QString::fromStdString(node));
        EXPECT_EQ(window->save_as(), SaveAsResult::failed) << node;
        // One error comes from Save and one from Save As; no question precedes either of them.
        EXPECT_EQ(prompts.texts(), (QStringList{QStringLiteral("Error 75 has occured"), QStringLiteral("Error 75 has occured")}));
        prompts.messages.clear();
        EXPECT_TRUE(session.modified());
        EXPECT_EQ(doc.mission_path, path);
        struct stat after {};
        ASSERT_EQ(::lstat(node.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode) << node;
        EXPECT_EQ(after.st_rdev, before.st_rdev) << node;
    }
    if (nodes.size() == 1) std::cout << "[ skipped case ] a device node: making one needs root\n";
}
#endif

TEST_F(FileCommandsTest, ANewDocumentCannotBeSavedWithoutAName) {
    const std::string path = write_file("two.ini", two_level_file());
    make_window();
    open_level(path, 1);
    window->new_file();
    EXPECT_FALSE(window->save_file());
    ASSERT_EQ(prompts.messages.size(), 1u);
    // Only the start of the message is checked; the error number is left open.
    EXPECT_TRUE(prompts.messages[0].text.startsWith(QStringLiteral("Error ")));
    EXPECT_TRUE(session.modified());
}

// The new path is taken over only after a successful write, so after the failure the document
// still has no name and the next save needs one again.
TEST_F(FileCommandsTest, AFailedSaveAsKeepsTheDocumentOpenUnchangedAndModified) {
    make_window();
    window->new_file();
    const auto before = lines_of(doc);
    prompts.chosen_files.push_back(QString::fromStdString(dir.file("no folder/new.ini")));
    EXPECT_EQ(window->save_as(), SaveAsResult::failed);
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Error 76 has occured")});
    EXPECT_FALSE(prompts.ended_with.has_value());
    EXPECT_EQ(lines_of(doc), before);
    EXPECT_TRUE(session.modified());
    EXPECT_TRUE(doc.mission_path.empty());
    EXPECT_TRUE(item("edit_menu")->isEnabled());
}

TEST_F(FileCommandsTest, SaveAsAddsTheExtensionAndLaterSavesGoToTheNewNameUnderTheOldCaption) {
    const std::string path = write_file("two.ini", two_level_file());
    make_window();
    open_level(path, 1);
    prompts.chosen_files.push_back(QString::fromStdString(dir.file("copy")));
    mark_modified(true);
    EXPECT_EQ(window->save_as(), SaveAsResult::saved);
    // The dialog starts from the path of the open document.
    EXPECT_EQ(prompts.file_requests.back().initial_path, QString::fromStdString(path));
    EXPECT_EQ(doc.mission_path, dir.file("copy.ini"));
    EXPECT_FALSE(session.modified());
    // Nothing but the change mark was set, so the copy must equal the original byte for byte. The
    // typed name "copy" has become copy.ini.
    EXPECT_EQ(read_bytes(dir.file("copy.ini")), two_level_file());

    edit_line(5, "5 1 (99,20,4) PARKED 3 0");
    mark_modified(true);
    EXPECT_TRUE(window->save_file());
    EXPECT_NE(read_bytes(dir.file("copy.ini")).find("(99,20,4)"), std::string::npos);
    // The later edit went to the copy alone; the original still has its first contents.
    EXPECT_EQ(read_bytes(path), two_level_file());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Morvex2 - ") + QString::fromStdString(path));
}

// Yes to the question, then the save fails: the command that asked does not go
// on, and the changes are still marked as unsaved.
struct AbandonCase {
    const char* name;
    // Takes the window as an argument because it is created only inside the test. Results are
    // dropped, so commands with different return types fit.
    std::function<void(MainWindow&)> command;
};

class FailedSaveAbandonsTest : public WindowTest, public ::testing::WithParamInterface<AbandonCase> {};

TEST_P(FailedSaveAbandonsTest, TheCommandStopsAndTheDocumentStaysModified) {
    const std::string path = write_file("two.ini", two_level_file());
    const std::string other = write_file("other.ini", two_level_file());
    make_window();
    open_level(other, 1);
    // This order puts the other file in second place of the recent files, which is where
    // open_recent(2) looks for it.
    open_level(path, 1); // recent: path, other
    // With the path in a missing folder, the save that follows Yes fails with error 76.
    session.set_path(dir.file("no folder/two.ini"));
    edit_line(5, "5 1 (50,50,4) PARKED 3 0");
    mark_modified(true);
    prompts.messages.clear();
    prompts.answers.push_back(Button::yes);
    prompts.chosen_files.push_back(QString::fromStdString(other));
    GetParam().command(*window);
    // Lets work that a command has put off run now, so one that carries on later is caught too.
    QApplication::processEvents();
    EXPECT_EQ(prompts.texts(), (QStringList{QStringLiteral("Save changes?"), QStringLiteral("Error 76 has occured")}));
    EXPECT_TRUE(session.modified());
    EXPECT_EQ(doc.line(5), "5 1 (50,50,4) PARKED 3 0");
    EXPECT_EQ(doc.line_count, 19);
    EXPECT_EQ(level.current_level, "[1]");
    EXPECT_TRUE(item("edit_menu")->isEnabled());
    EXPECT_FALSE(prompts.ended_with.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, FailedSaveAbandonsTest,
    ::testing::Values(AbandonCase{"New", [](MainWindow& w) { w.new_file(); }},
                      AbandonCase{"Open", [](MainWindow& w) { w.open_file(); }},
                      AbandonCase{"Close", [](MainWindow& w) { w.close_file(); }},
                      AbandonCase{"Exit", [](MainWindow& w) { w.exit_program(); }},
                      AbandonCase{"RecentFile", [](MainWindow& w) { w.open_recent(2); }}),
    [](const auto& p) { return std::string(p.param.name); });

// The first New leaves an unsaved document without a path. The second asks, Yes leads to the Save
// As dialog, and once fresh.ini is written the second New goes on to its own template.
TEST_F(FileCommandsTest, YesWithAPathSavesAndTheCommandGoesOn) {
    make_window();
    window->new_file();
    prompts.answers.push_back(Button::yes);
    prompts.chosen_files.push_back(QString::fromStdString(dir.file("fresh.ini")));
    window->new_file();
    // The first five bytes are the template's level line with its line end, so it was the first
    // document that reached the disk.
    EXPECT_EQ(read_bytes(dir.file("fresh.ini")).substr(0, 5), "[1]\r\n");
    EXPECT_TRUE(doc.mission_path.empty()); // the second New
    EXPECT_TRUE(session.modified());
}

} // namespace
} // namespace morvex::test
