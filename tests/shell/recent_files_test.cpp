// The four recent files: the rules that move paths, the menu and the settings.
#include <QFile>

#include "main_window_fixture.h"
#include "latin1.h"
#include "path_names.h"
#include "recent_files.h"

namespace morvex::test {
namespace {

// Slot 0 is no entry of the list, so the helpers read slots 1 to 4 only and the tests look at slot
// 0 separately.
QStringList table_of(const RecentFileTable& t) { return {t[1], t[2], t[3], t[4]}; }
QStringList captions_of(const RecentMenu& m) { return {m.captions[1], m.captions[2], m.captions[3], m.captions[4]}; }

// Opening pushes every entry down one slot and does not look for the path further down. After A
// and B the table is B, A; opening A again gives A, B, A, so the duplicate stays in slot 3.
TEST(RecentFileRules, OpenPutsThePathOnTopEvenWhenItIsAlreadyListed) {
    RecentFileTable table;
    RecentMenu menu;
    add_opened_file(table, menu, "A");
    add_opened_file(table, menu, "B");
    const RecentStores stores = add_opened_file(table, menu, "A");
    EXPECT_EQ(table_of(table), (QStringList{"A", "B", "A", ""}));
    EXPECT_EQ(captions_of(menu), (QStringList{"A", "B", "A", ""}));
    EXPECT_EQ(menu.shown, (std::array<bool, 5>{false, true, true, true, false}));
    EXPECT_TRUE(menu.separator_shown);
    // Only filled slots are handed back for storing: slot 4 is empty here and has no pair.
    EXPECT_EQ(stores, (RecentStores{{1, "A"}, {2, "B"}, {3, "A"}}));
}

TEST(RecentFileRules, ChoosingEntryThreeOfFourMovesItToTheTopWithNumberedCaptions) {
    RecentFileTable table;
    RecentMenu menu;
    // The five values are indexed like the table, so the first is a placeholder for slot 0 and "A"
    // lands in slot 1.
    fill_recent_files(table, menu, {"", "A", "B", "C", "D"});
    // Choosing rotates only the slots from the top to the chosen one: C goes from 3 to 1, A and B
    // move down one, and D below them keeps slot 4. Unlike opening, this loses no entry and adds
    // no duplicate.
    const RecentStores stores = move_entry_to_top(table, menu, 3);
    EXPECT_EQ(table_of(table), (QStringList{"C", "A", "B", "D"}));
    EXPECT_TRUE(table[0].isEmpty());
    EXPECT_EQ(captions_of(menu), (QStringList{"&1 C", "&2 A", "&3 B", "&4 D"}));
    // D has not moved but is stored all the same: the stores cover the filled slots, not just the
    // changed ones.
    EXPECT_EQ(stores, (RecentStores{{1, "C"}, {2, "A"}, {3, "B"}, {4, "D"}}));
}

// The order cannot change here, yet the captions of the filled entries must carry their numbers,
// and the empty slots must get no bare "&3" or "&4".
TEST(RecentFileRules, ChoosingTheFirstEntryMovesNothing) {
    RecentFileTable table;
    RecentMenu menu;
    fill_recent_files(table, menu, {"", "A", "B", "", ""});
    move_entry_to_top(table, menu, 1);
    EXPECT_EQ(table_of(table), (QStringList{"A", "B", "", ""}));
    EXPECT_EQ(captions_of(menu), (QStringList{"&1 A", "&2 B", "", ""}));
    // Open after that: the shown captions are bare paths again.
    add_opened_file(table, menu, "E");
    EXPECT_EQ(captions_of(menu), (QStringList{"E", "A", "B", ""}));
}

// An empty stored value means "nothing to read", not "clear this slot". Slot 2 keeps its earlier
// path, but its menu entry stays hidden because no value was read for it; one filled value, here
// slot 3, is enough to show the separator.
TEST(RecentFileRules, EmptyStoredValuesLeaveTheirEntriesAlone) {
    RecentFileTable table;
    table[2] = "kept";
    RecentMenu menu;
    fill_recent_files(table, menu, {"", "", "", "C", ""});
    EXPECT_EQ(table_of(table), (QStringList{"", "kept", "C", ""}));
    EXPECT_EQ(menu.shown, (std::array<bool, 5>{false, false, false, true, false}));
    EXPECT_TRUE(menu.separator_shown);
}

// The flag tells what is_utf8_path must answer for the name's text. It does not decide whether the
// name survives the round trip: that is required of both kinds.
struct NameCase {
    const char* what;
    std::string bytes;
    bool utf8;
};

// The text form of a path must be reversible for any of these byte sequences. A conversion that
// put a replacement character in place of malformed bytes would fail the first check, and the
// program could then no longer find the file by its name.
TEST(PathNames, EveryNameGivesItsBytesBack) {
    const NameCase cases[] = {
        {"ASCII", "/tmp/a b.ini", true},
        {"UTF-8 of two, three and four bytes", "/tmp/gr\xc3\xbcn \xe2\x82\xac \xf0\x9f\x9a\x97.ini", true},
        {"Latin-1 bytes", "/tmp/gr\xfcn.ini", false},
        {"a lone continuation byte", "/tmp/\x80x", false},
        {"an overlong slash", "/tmp/\xc0\xafx", false},
        {"an encoded surrogate", "/tmp/\xed\xa0\x80x", false},
        {"past U+10FFFF", "/tmp/\xf4\x90\x80\x80", false},
        {"a sequence cut short at the end", "/tmp/a\xe2\x82", false},
        {"a sequence cut short by ASCII", "/tmp/a\xe2z\x82", false},
        {"a byte that looks like an escape's UTF-8", "/tmp/\xed\xb3\xbf", false},
    };
    for (const NameCase& c : cases) {
        const QString text = path_text(c.bytes);
        EXPECT_EQ(path_bytes(text), c.bytes) << c.what;
        EXPECT_EQ(is_utf8_path(text), c.utf8) << c.what;
        // Valid names must look exactly as Qt's own UTF-8 decoding gives them. The others are left
        // out because that decoding replaces malformed bytes and so has no comparable result.
        if (c.utf8) {
            EXPECT_EQ(text, QString::fromStdString(c.bytes)) << c.what;
        }
    }
    // The display form is a separate conversion: it shows the malformed name as Latin-1 letters
    // and is compared only as text, not turned back into bytes.
    EXPECT_EQ(shown_path(path_text("/tmp/gr\xfcn.ini")), QString::fromLatin1("/tmp/gr\xfcn.ini"));
}

using RecentFilesTest = WindowTest;

// The file opened last comes first, so b takes entry 1 and pushes a to entry 2. Menu and settings
// must agree, since the settings are what the next window fills its menu from.
TEST_F(RecentFilesTest, OpenListsTheFileInTheMenuAndTheSettings) {
    const std::string a = write_file("a.ini", two_level_file());
    const std::string b = write_file("b.ini", two_level_file());
    make_window();
    open_level(a);
    open_level(b);
    EXPECT_TRUE(item("recent_file_menu1")->isVisible());
    EXPECT_EQ(item("recent_file_menu1")->text(), QString::fromStdString(b));
    EXPECT_EQ(item("recent_file_menu2")->text(), QString::fromStdString(a));
    EXPECT_FALSE(item("recent_file_menu3")->isVisible());
    EXPECT_TRUE(item("recent_separator_file_menu")->isVisible());
    EXPECT_EQ(settings().value(QStringLiteral("RecentFiles/File1")).toString(), QString::fromStdString(b));
    EXPECT_EQ(settings().value(QStringLiteral("RecentFiles/File2")).toString(), QString::fromStdString(a));

    // A new window (the next run) reads them back.
    window.reset();
    // The table lives in the application state, which outlasts the window. Without clearing it,
    // the checks below would pass on the old values even if nothing were read from the settings.
    app.recent_files = {};
    make_window();
    EXPECT_EQ(app.recent_files[1], QString::fromStdString(b));
    EXPECT_EQ(item("recent_file_menu2")->text(), QString::fromStdString(a));
    EXPECT_TRUE(item("recent_file_menu2")->isVisible());
}

TEST_F(RecentFilesTest, ARecentEntryReadsItsFileAndMovesToTheTop) {
    const std::string a = write_file("a.ini", two_level_file());
    const std::string b = write_file("b.ini", two_level_file());
    make_window();
    open_level(a);
    open_level(b);
    // Set up before the entry is triggered, so that an answer is ready when the level chooser
    // comes up. The twelfth choice gives level [1104], which shows that the file was really read
    // again and not just moved in the list.
    on_chooser([](LevelChooser& c) { pick(c, 12); });
    item("recent_file_menu2")->trigger();
    activate();
    EXPECT_EQ(doc.mission_path, a);
    EXPECT_EQ(level.current_level, "[1104]");
    // After a choice from the list the captions carry numbers, while the settings below still hold
    // the bare paths.
    EXPECT_EQ(item("recent_file_menu1")->text(), QStringLiteral("&1 ") + QString::fromStdString(a));
    EXPECT_EQ(item("recent_file_menu2")->text(), QStringLiteral("&2 ") + QString::fromStdString(b));
    EXPECT_EQ(settings().value(QStringLiteral("RecentFiles/File1")).toString(), QString::fromStdString(a));
    EXPECT_EQ(settings().value(QStringLiteral("RecentFiles/File2")).toString(), QString::fromStdString(b));
}

// Entry 2 names the deleted file, because the other one was opened after it. The failure must
// leave the list, the open document, its level and its modified flag as they were.
TEST_F(RecentFilesTest, ADeletedRecentFileSaysSoAndStaysListed) {
    const std::string gone = write_file("gone.ini", two_level_file());
    const std::string open = write_file("open.ini", two_level_file());
    make_window();
    open_level(gone);
    open_level(open);
    std::filesystem::remove(gone);
    // With unsaved changes, a question about saving would show up among the prompts. The single
    // message expected below proves that the missing file is noticed before any such question is
    // asked.
    mark_modified(true);
    item("recent_file_menu2")->trigger();
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("No such file!")});
    EXPECT_EQ(app.recent_files[2], QString::fromStdString(gone));
    EXPECT_TRUE(item("recent_file_menu2")->isVisible());
    EXPECT_EQ(doc.mission_path, open);
    EXPECT_TRUE(session.modified());
    EXPECT_EQ(level.current_level, "[1]");
}

// A name is bytes: one that is no UTF-8 is listed in its Latin-1 form, kept
// in the settings byte for byte, and opened again by its bytes in the next run.
// Names that are no valid UTF-8 exist on POSIX systems only.
#ifndef _WIN32
TEST_F(RecentFilesTest, ANameThatIsNoUtf8IsOpenedAgainFromTheListInTheNextRun) {
    const std::string name = write_file("gr\xfcn \xff\xc3.ini", two_level_file());
    const std::string other = write_file("b.ini", two_level_file());
    make_window();
    // The file dialog's answer has to be in the reversible text form; a plain UTF-8 conversion of
    // this name would lose its malformed bytes before the window ever saw them.
    prompts.chosen_files.push_back(path_text(name));
    on_chooser([](LevelChooser& c) { pick(c, 1); });
    window->open_file();
    activate();
    ASSERT_EQ(doc.mission_path, name);
    EXPECT_EQ(item("recent_file_menu1")->text(), shown(name));
    // Pushes the odd name down to entry 2, which is why File2 is read below and entry 2 is chosen
    // after the restart.
    open_level(other);
    ASSERT_TRUE(window->close_file());
    // As the next run reads the settings file: the program keeps what it
    // wrote in memory, so a copy of the file is read.
    {
        QSettings written = settings();
        // Writes pending values to disk, as the copy below is made from the file itself.
        written.sync();
        const std::string copy = dir.file("settings-copy.ini");
        ASSERT_TRUE(QFile::copy(written.fileName(), QString::fromStdString(copy)));
        const QSettings next_run(QString::fromStdString(copy), QSettings::IniFormat);
        const QVariant stored = next_run.value(QStringLiteral("RecentFiles/File2"));
        // The value may come back as raw bytes or as text, depending on how it was stored. Either
        // form is accepted as long as it yields the original bytes.
        EXPECT_EQ(stored.typeId() == QMetaType::QByteArray ? stored.toByteArray().toStdString()
                                                           : path_bytes(stored.toString()),
                  name);
    }

    window.reset();
    app.recent_files = {};
    make_window();
    EXPECT_EQ(item("recent_file_menu2")->text(), shown(name));
    on_chooser([](LevelChooser& c) { pick(c, 12); });
    item("recent_file_menu2")->trigger();
    activate();
    EXPECT_TRUE(prompts.messages.empty()) << prompts.texts().join(QLatin1Char('\n')).toStdString();
    // Compared as bytes: the caption and title below use the Latin-1 form, which alone would not
    // prove that the right file was opened.
    EXPECT_EQ(doc.mission_path, name);
    EXPECT_EQ(level.current_level, "[1104]");
    EXPECT_EQ(item("recent_file_menu1")->text(), QStringLiteral("&1 ") + shown(name));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Morvex2 - ") + shown(name));
}
#endif

} // namespace
} // namespace morvex::test
