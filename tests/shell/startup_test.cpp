// Start-up: the window's size, place and looks, the command-line file.
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QScreen>

#include "main_window_fixture.h"
#include "shell_settings.h"

namespace morvex::test {
namespace {

using StartupTest = WindowTest;

// Checks how the main window comes up, from its fixed size, font and colours to its stored
// position and the file named on the command line. The command-line tests run in a set order:
// start_program() takes the path into the shared app state, make_window() builds the window, and
// start_up() acts on the path. Results are then read from the fixture's shared doc, level, prompts
// and choosers_seen. Closing a file and calling start_up() again shows that the path is used once
// per run.
TEST_F(StartupTest, ClientAreaIsTheMapUnderTheMenuBarAndTheWindowCannotBeResized) {
    MainWindow& w = make_window();
    w.show();
    ASSERT_TRUE(wait_until([&] { return w.isVisible(); }));
    EXPECT_EQ(w.canvas()->size(), QSize(512, 512));
    EXPECT_EQ(w.canvas()->geometry().top(), w.menuBar()->height());
    EXPECT_EQ(w.size(), QSize(512, 512 + w.menuBar()->height()));
    // Equal minimum and maximum sizes are what stop the window being resized; the missing maximise
    // button alone would not.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Morvex2"));
    EXPECT_EQ(w.objectName(), QStringLiteral("Form1"));
    EXPECT_EQ(w.font().family(), QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(w.font().pointSizeF(), 8.25);
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(128, 128, 128));
    EXPECT_FALSE(w.windowIcon().pixmap(48, 48).isNull());
}

// A null left or top means the key is not written at all, which is a different case from an empty
// string. x and y are ignored on an axis marked as centred.
struct PlaceCase {
    const char* left;
    const char* top;
    bool centred_x;
    bool centred_y;
    int x; // pixels, when not centred
    int y;
};

class WindowPlaceTest : public WindowTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(WindowPlaceTest, StoredTwipsPlaceTheWindowAndZeroOrNothingCentresIt) {
    const PlaceCase& c = GetParam();
    {
        // The inner scope destroys this QSettings before the window is made, so its pending values
        // are written out by then.
        QSettings s = settings();
        if (c.left) s.setValue(QStringLiteral("Startup/Left"), QLatin1String(c.left));
        if (c.top) s.setValue(QStringLiteral("Startup/Top"), QLatin1String(c.top));
    }
    MainWindow& w = make_window();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Centred by the window's outer size of 7800 x 8370 twips.
    const int centre_x = static_cast<int>((screen.width() * 15.0 - 7800) / 2 / 15);
    const int centre_y = static_cast<int>((screen.height() * 15.0 - 8370) / 2 / 15);
    EXPECT_EQ(w.pos().x(), c.centred_x ? centre_x : c.x);
    EXPECT_EQ(w.pos().y(), c.centred_y ? centre_y : c.y);
}

// Each axis is decided on its own: a top of 3000 gives 3000 / 15 = 200 pixels while a left of 0 is
// centred. The last case shows that text after the number is ignored, so "750x" still gives 50.
INSTANTIATE_TEST_SUITE_P(Positions, WindowPlaceTest,
                         ::testing::Values(PlaceCase{nullptr, nullptr, true, true, 0, 0},
                                           PlaceCase{"0", "3000", true, false, 0, 200},
                                           PlaceCase{"1500", "", false, true, 100, 0},
                                           PlaceCase{"1500 ", "750x", false, false, 100, 50}));

TEST_F(StartupTest, ProgramStartRecordsTheInstallFolderAndPicturePathsJoinOnTheSeparator) {
    start_program(app, QString());
    const QString recorded = settings().value(QStringLiteral("Install/InstallTo")).toString();
    EXPECT_EQ(recorded, find_install_dir());
    // The current folder is the accepted fallback when the recorded folder holds no images.
    EXPECT_TRUE(QDir(recorded).exists(QStringLiteral("images")) || recorded == QDir::currentPath());
    // The picture path already begins with a backslash, so the join must neither double the
    // separator nor leave backslashes in the result where the platform uses slashes.
    EXPECT_EQ(install_path(QStringLiteral("/opt/m"), QStringLiteral("\\images\\nyc.cmp.bmp")),
              QDir::toNativeSeparators(QStringLiteral("/opt/m/images/nyc.cmp.bmp")));
}

TEST_F(StartupTest, TheCommandLineFileIsReadOnceAndItsLevelLoads) {
    const std::string path = write_file("cmd line.ini", two_level_file());
    start_program(app, QString::fromStdString(path));
    MainWindow& w = make_window();
    // Set before start_up(), because the chooser it has to answer appears during the calls below.
    on_chooser([](LevelChooser& c) {
        // Level numbers may have gaps: 12 can be chosen although 2 cannot.
        EXPECT_TRUE(c.option(1)->isEnabled());
        EXPECT_TRUE(c.option(12)->isEnabled());
        EXPECT_FALSE(c.option(2)->isEnabled());
        pick(c, 1);
    });
    w.start_up();
    activate();
    EXPECT_EQ(choosers_seen, 1);
    EXPECT_TRUE(app.command_line_used);
    EXPECT_EQ(level.current_level, "[1]");
    EXPECT_EQ(doc.mission_path, path);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Morvex2 - ") + QString::fromStdString(path));
    EXPECT_TRUE(item("edit_menu")->isEnabled());

    // Close rebuilds the window; the command line is not read again.
    ASSERT_TRUE(w.close_file());
    w.start_up();
    QApplication::processEvents();
    // The count still stands at 1, so the second start_up() opened no chooser.
    EXPECT_EQ(choosers_seen, 1);
    EXPECT_EQ(doc.line_count, 0);
    EXPECT_TRUE(prompts.messages.empty());
}

// A relative path on the command line is taken from the folder the program was
// started in and shown in full.
TEST_F(StartupTest, ARelativeCommandLinePathBecomesTheFullPath) {
    ASSERT_TRUE(QDir(QString::fromStdString(dir.path().string())).mkdir(QStringLiteral("files")));
    const std::string path = write_file("files/m.ini", two_level_file());
    const QString started_in = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.path().string())));
    start_program(app, QStringLiteral("files/./m.ini"));
    // Moving away before start_up() proves that the path was made absolute in start_program(). If
    // it were resolved later, it would be looked up under the root folder and not found.
    QDir::setCurrent(QDir::rootPath());
    MainWindow& w = make_window();
    on_chooser([](LevelChooser& c) { pick(c, 1); });
    w.start_up();
    activate();
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow.
    QDir::setCurrent(started_in);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(doc.mission_path,
              QDir::toNativeSeparators(QFileInfo(QString::fromStdString(path)).absoluteFilePath()).toStdString());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(doc.mission_path)).isAbsolute());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Morvex2 - ") + QString::fromStdString(doc.mission_path));
}

TEST_F(StartupTest, AMissingCommandLineFileLeavesTheEmptyWindow) {
    start_program(app, QString::fromStdString(dir.file("nowhere.ini")));
    MainWindow& w = make_window();
    w.start_up();
    // An assertion, not an expectation, because the next line indexes the first message.
    ASSERT_EQ(prompts.texts(), QStringList{QStringLiteral("No such file!")});
    EXPECT_EQ(prompts.messages[0].title, QStringLiteral("Morvex2"));
    EXPECT_EQ(doc.line_count, 0);
    for (const char* usable : {"new_file_menu", "open_file_menu", "exit_file_menu", "help_menu"})
        EXPECT_TRUE(item(usable)->isEnabled()) << usable;
    for (const char* unusable : {"save_file_menu", "save_as_file_menu", "close_file_menu", "edit_menu", "view_menu", "tools_menu"})
        EXPECT_FALSE(item(unusable)->isEnabled()) << unusable;
    // Once per run, even when the file was missing.
    ASSERT_TRUE(w.close_file());
    w.start_up();
    EXPECT_EQ(prompts.messages.size(), 1u);
}

TEST_F(StartupTest, ATooLargeFileShowsBothMessagesAndTheEditorGoesOnWithNoDocument) {
    std::string bytes;
    bytes.reserve(60001 * 4);
    for (int i = 0; i < 60001; ++i) bytes += "[1]\r\n";
    const std::string path = write_file("huge.ini", bytes);
    start_program(app, QString::fromStdString(path));
    MainWindow& w = make_window();
    w.start_up();
    const auto expected = too_large_messages(path, "Morvex2");
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[0].text.toStdString(), expected[0]);
    EXPECT_EQ(prompts.messages[1].text.toStdString(), expected[1]);
    // No end of the program was requested, so the two messages are not fatal.
    EXPECT_FALSE(prompts.ended_with.has_value());
    // Loading fails before the point where a level would be chosen.
    EXPECT_EQ(choosers_seen, 0);
    EXPECT_EQ(doc.line_count, 0);
    EXPECT_FALSE(item("edit_menu")->isEnabled());
    EXPECT_TRUE(item("open_file_menu")->isEnabled());
}

} // namespace
} // namespace morvex::test
