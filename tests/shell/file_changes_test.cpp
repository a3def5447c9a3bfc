// The open file and the world around it: another program changing it, names
// that hold no regular file, names that are no valid UTF-8, backups of saves
// cut short, and pictures cut short.
#include <QBuffer>
#include <QFileSystemWatcher>
#include <QImage>
#include <QImageWriter>
#include <sys/stat.h>
#include <unistd.h>

#include "file_system.h"
#include "main_window_fixture.h"
#include "save_backup.h"

namespace morvex::test {
namespace {

using FileChangesTest = WindowTest;

// The match is exact. The offer to read the file again is worded differently, so the tests below
// can tell which of the two questions came up.
const QString changed_question =
    QStringLiteral("The file has been changed by another program since it was opened or saved.");

// Another program appends a line to the file; the size changes with it, so
// the change shows however coarse the file system's times are.
void append_from_outside(const std::string& path) { write_bytes(path, read_bytes(path) + "appended by hand\r\n"); }

// Each case starts from a freshly written m.ini and a new window. It edits the document, lets the
// outside program write where the case says so, then saves and compares the result with the bytes
// on disk.
TEST_F(FileChangesTest, ASaveOverAChangedFileAsksFirst) {
    struct Case {
        const char* name;
        bool changed;
        std::optional<Button> answer; // nothing: no question may come
        // Expected result of save_file(); the undo history must be clean in exactly the same
        // cases.
        bool saved;
    };
    const std::vector<Case> cases = {
        {"unchanged", false, std::nullopt, true},
        {"changed, saved anyway", true, Button::yes, true},
        {"changed, cancelled", true, Button::cancel, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write_file("m.ini", two_level_file());
        make_window();
        open_level(path, 1);
        // This edit makes the history unclean, so isClean() after the save shows whether the save
        // counted.
        item("parked_insert_edit_menu")->trigger();
        prompts.messages.clear();
        if (c.changed) append_from_outside(path);
        // Read after the outside change, so the cancelled case proves that the appended line is
        // still there and that nothing of the document was written.
        const std::string on_disk = read_bytes(path);
        // The answer is queued before the call, because save_file() asks and takes it while it
        // runs.
        if (c.answer) prompts.answers.push_back(*c.answer);
        EXPECT_EQ(window->save_file(), c.saved);
        if (c.answer) {
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.messages[0].text, changed_question);
            EXPECT_EQ(prompts.messages[0].buttons, ButtonSet::save_anyway_cancel);
            EXPECT_EQ(prompts.messages[0].default_button, Button::cancel);
        } else {
            EXPECT_TRUE(prompts.messages.empty());
        }
        if (c.saved) EXPECT_EQ(read_bytes(path), serialize_mission(doc));
        else EXPECT_EQ(read_bytes(path), on_disk);
        EXPECT_EQ(window->history()->isClean(), c.saved);
        // Once saved, the file is known as it is now: the next save asks nothing.
        if (c.saved) {
            prompts.messages.clear();
            EXPECT_TRUE(window->save_file());
            EXPECT_TRUE(prompts.messages.empty());
        }
        // Destroying the window also ends its file watcher before the next case writes m.ini
        // again.
        window.reset();
        prompts.messages.clear();
    }
}

// The test calls file_changed_on_disk() itself instead of waiting for the watcher's signal, so the
// result does not depend on when the system reports a change.
TEST_F(FileChangesTest, AChangeOnDiskOffersToReadTheFileAgainOnlyWithoutUnsavedChanges) {
    const std::string path = write_file("m.ini", two_level_file());
    make_window();
    open_level(path, 1);
    auto* watcher = window->findChild<QFileSystemWatcher*>();
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(watcher->files(), QStringList{QString::fromStdString(path)});

    // Nothing changed: nothing asked.
    window->file_changed_on_disk();
    EXPECT_TRUE(prompts.messages.empty());

    // Changed, and no unsaved changes: asked, and read again on yes.
    append_from_outside(path);
    prompts.answers.push_back(Button::yes);
    // Reading the file again brings up the level chooser once more, so its answer has to be in
    // place before the call.
    on_chooser([](LevelChooser& c) { pick(c, 1); });
    window->file_changed_on_disk();
    activate();
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_EQ(prompts.messages[0].text, QStringLiteral("The file has been changed by another program. Read it again?"));
    // Lines count from 1, so line_count is the number of the last line. It holds the appended text
    // only if the file was really read a second time.
    EXPECT_EQ(doc.line(doc.line_count), "appended by hand");

    // With unsaved changes the document stays as it is; the save asks.
    prompts.messages.clear();
    item("parked_insert_edit_menu")->trigger();
    prompts.messages.clear();
    append_from_outside(path);
    window->file_changed_on_disk();
    EXPECT_TRUE(prompts.messages.empty());
    prompts.answers.push_back(Button::cancel);
    // The ignored notice must not make the new file state count as known, or this save would
    // overwrite the other program's line without a question.
    EXPECT_FALSE(window->save_file());
    EXPECT_EQ(prompts.texts(), QStringList{changed_question});
}

TEST_F(FileChangesTest, NamesThatHoldNoRegularFileAreNamedAndNotRemembered) {
    std::filesystem::create_directory(dir.file("folder.ini"));
    const std::string empty = write_file("empty.ini", "");
    struct Case {
        std::string path;
        QString message;
    };
    std::vector<Case> cases = {
        {dir.file("folder.ini"), QStringLiteral("That is a folder, not a regular file: nothing was read.")},
        {dir.file("missing.ini"), QStringLiteral("No such file!")},
        {empty, QStringLiteral("Error 62 has occured")},
    };
#ifndef _WIN32
    const std::string fifo = dir.file("pipe.ini");
    // Opening a FIFO for reading normally blocks until something writes to it, so the kind of file
    // has to be found out before any ordinary open, or the test would hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    cases.push_back({fifo, QStringLiteral("That is a FIFO, not a regular file: nothing was read.")});
    // Reading the null device gives end of file at once, just like the empty file above. The
    // different message shows that the kind of file is checked, not merely what a read returns.
    cases.push_back({"/dev/null", QStringLiteral("That is a character device, not a regular file: nothing was read.")});
#endif
    make_window();
    for (const Case& c : cases) {
        prompts.messages.clear();
        prompts.chosen_files.push_back(QString::fromStdString(c.path));
        window->open_file();
        EXPECT_EQ(prompts.texts(), QStringList{c.message}) << c.path;
        EXPECT_EQ(doc.line_count, 0) << c.path;
    }
    // Only a file that was read goes into the recent files.
    for (const QString& remembered : app.recent_files) EXPECT_TRUE(remembered.isEmpty()) << remembered.toStdString();
    open_level(write_file("good.ini", two_level_file()), 1);
    // Slot 1 holds the file opened last; the refused names before it took no slot.
    EXPECT_EQ(app.recent_files[1], QString::fromStdString(dir.file("good.ini")));
}

// Names that are no valid UTF-8 exist on POSIX systems only.
#ifndef _WIN32
TEST_F(FileChangesTest, ACommandLineNameThatIsNoValidUtf8OpensItsFile) {
    // In UTF-8, e9 must be followed by two continuation bytes and ff cannot occur at all. A detour
    // through QString would replace these bytes, so the name stays a std::string throughout.
    const std::string name = dir.file("m\xe9\xff.ini");
    write_bytes(name, two_level_file());
    std::string started_in = name.substr(0, name.rfind('/'));
    char program[] = "morvex2";
    std::string leaf = "m\xe9\xff.ini";
    char* argv[] = {program, leaf.data()};
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(started_in);
    start_program(app, command_line_of(2, argv));
    // The working folder belongs to the whole process, so it is put back at once. The window opens
    // the file only after this, which works because start_program() has already turned the bare
    // name into a full path.
    std::filesystem::current_path(before);
    EXPECT_EQ(app.command_line, name);
    MainWindow& w = make_window();
    on_chooser([](LevelChooser& c) { pick(c, 1); });
    w.start_up();
    activate();
    EXPECT_TRUE(prompts.messages.empty()) << prompts.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(doc.mission_path, name);
    EXPECT_GT(doc.line_count, 0);
    // Split by blanks, the arguments join into the one path again.
    char first[] = "my", second[] = "file.ini";
    char* split[] = {program, first, second};
    // The program name in argv[0] is left out, and the rest is joined with one blank: "my" and
    // "file.ini" give "my file.ini".
    EXPECT_EQ(command_line_of(3, split), "my file.ini");
}
#endif

// The steps of a save are played by hand up to the point where it stops: the old bytes are kept as
// a backup, then the file is only partly overwritten.
TEST_F(FileChangesTest, ABackupOfASaveCutShortIsOfferedWhenTheFileIsOpened) {
    const std::string path = write_file("m.ini", two_level_file());
    const std::string old_bytes = read_bytes(path);
    fs::FileStatus status;
    {
        fs::File file;
        ASSERT_FALSE(fs::open_to_read(path, file, status));
    }
    KeptBackup kept;
    const std::string new_bytes = crlf({"[1]", "-1", "-1"});
    ASSERT_FALSE(keep_backup(path, status, new_bytes, kept));
    // The file now starts with the new bytes and goes on with the old ones, as if writing had
    // stopped before the rest was cut off. The new text must not be longer than the old, or
    // substr() would throw.
    write_bytes(path, new_bytes + old_bytes.substr(new_bytes.size()));
    make_window();
    prompts.answers.push_back(Button::yes);
    open_level(path, 1);
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_TRUE(prompts.messages[0].text.contains(QStringLiteral("was stopped part-way: the file is not whole")))
        << prompts.messages[0].text.toStdString();
    EXPECT_TRUE(prompts.messages[0].text.endsWith(QStringLiteral("Restore the file from the backup?")));
    EXPECT_EQ(prompts.messages[0].default_button, Button::yes);
    EXPECT_EQ(read_bytes(path), old_bytes);
    // A backup that has been restored is removed, so the next opening has nothing to offer.
    EXPECT_FALSE(std::filesystem::exists(kept.path));
    // The document comes from the restored file, not from the mixture that was there when opening
    // began.
    EXPECT_EQ(serialize_mission(doc), old_bytes);
}

TEST_F(FileChangesTest, APictureThatCannotBeReadWholeIsRefusedAndTheOldOneStays) {
    QImage picture(512, 512, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "BMP"));
    const std::string whole = write_file("whole.bmp", bmp.toStdString());
    // At three bytes a pixel the whole picture takes 512 * 512 * 3 = 786,432 bytes. The first 5000
    // hold the header and a few rows, so the file is still recognised as a BMP but cannot be read
    // to its end.
    const std::string cut = write_file("cut.bmp", bmp.left(5000).toStdString());
    make_window();
    open_level(write_file("m.ini", two_level_file()), 1);
    // With the background switched off first, has_background() below can only be true because of
    // the chosen picture.
    item("none_back_view_menu")->trigger();
    prompts.chosen_files.push_back(QString::fromStdString(whole));
    window->other_background_command();
    ASSERT_TRUE(window->canvas()->has_background());
    ASSERT_TRUE(prompts.messages.empty());
    // The drawn map is the reference: after each refusal a new grab must match it pixel for pixel.
    const QImage shown = window->canvas()->grab().toImage();
    struct Refused {
        std::string path;
        int number;
    };
    // A file that exists but gives no whole picture is reported as 481, a name with no file behind
    // it as 53.
    std::vector<Refused> refused = {{cut, 481}, {dir.file("gone.bmp"), 53}};
#ifndef _WIN32
    const std::string fifo = dir.file("fifo.bmp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    refused.push_back({fifo, 481});
#endif
    for (const auto& c : refused) {
        prompts.messages.clear();
        prompts.chosen_files.push_back(QString::fromStdString(c.path));
        window->other_background_command();
        EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("An error has occured while trying to load that picture(%1). "
                                                              "Try loading it in to paintbrush before trying again")
                                                   .arg(c.number)})
            << c.path;
        EXPECT_EQ(window->canvas()->grab().toImage(), shown) << c.path;
    }
}

} // namespace
} // namespace morvex::test
