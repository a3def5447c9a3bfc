// View > Background > Game Map File...: a picture drawn from the game's own
// city map file goes under the map, and for the game's three cities it is kept
// for later sessions in place of the shipped placeholder.
#include <QDir>
#include <QFile>

#include "../citymap/city_map_writer.h"
#include "city_picture.h"
#include "main_window_fixture.h"

namespace morvex::test {
namespace {

// Runs the Game Map File command through the real menu and checks three results: whether the
// canvas has a background, which city item is marked, and whether a picture is kept in the user's
// folder. Each choice is queued in prompts before the menu item is triggered, so the handler finds
// its answer waiting. Maps come from small_city and are written under a name that decides the
// outcome: a game city's name leads to a kept picture, another name does not. The picture folder
// is shared state on disk, so the fixture removes it around each test. The marks are compared in
// the order nyc, sanb, miami, none.
std::vector<bool> marks(MainWindow& w) {
    std::vector<bool> out;
    for (const char* name : {"nyc_back_view_menu", "sanb_back_view_menu", "miami_back_view_menu", "none_back_view_menu"})
        out.push_back(w.action(QLatin1String(name))->isChecked());
    return out;
}

std::string small_city() {
    CityMapWriter writer;
    const auto road = writer.add_block(cmp_block(cmp_road));
    writer.fill_rect(0, 100, 256, 4, writer.add_column({road}));
    return writer.bytes();
}

class GameMapBackgroundTest : public WindowTest {
protected:
    // The picture folder is removed before a test as well as after it, since a run that broke off
    // could leave a picture there and make the checks for "no picture yet" fail.
    void SetUp() override {
        WindowTest::SetUp();
        QDir(user_city_picture_folder()).removeRecursively();
    }
    void TearDown() override {
        QDir(user_city_picture_folder()).removeRecursively();
        WindowTest::TearDown();
    }
    // The answer must be queued first because trigger() runs the command before it returns. An
    // empty path stands for a file dialog that was cancelled.
    void choose_map(const std::optional<std::string>& path) {
        prompts.chosen_files.push_back(path ? std::optional<QString>(QString::fromStdString(*path)) : std::nullopt);
        item("game_map_back_view_menu")->trigger();
    }
};

TEST_F(GameMapBackgroundTest, AnyCityMapIsShownWithoutChangingTheMarks) {
    const std::string mission = write_file("two.ini", two_level_file());
    make_window();
    open_level(mission, 1);
    // Choosing None first makes sure that a background seen later can come only from the map file.
    item("none_back_view_menu")->trigger();
    ASSERT_FALSE(window->canvas()->has_background());

    choose_map(write_file("harbour.cmp", small_city()));
    ASSERT_FALSE(prompts.file_requests.empty());
    EXPECT_EQ(prompts.file_requests.back().filter, QStringLiteral("City map files (*.cmp)|*.cmp"));
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(window->canvas()->has_background());
    EXPECT_EQ(marks(*window), (std::vector<bool>{false, false, false, true}));
    EXPECT_FALSE(user_city_picture(QStringLiteral("nyc.cmp.bmp")).has_value()) << "only the game's own names are kept";
}

TEST_F(GameMapBackgroundTest, TheGamesCityMapReplacesThePlaceholderFromThenOn) {
    // No shipped pictures at all: only the user's rendered picture can give a background.
    {
        // The inner block ends the QSettings object before the window is made, and its destructor
        // writes out the pending value.
        QSettings s = settings();
        s.setValue(QStringLiteral("Install/InstallTo"), QString::fromStdString(dir.path().string()));
    }
    const std::string mission = write_file("two.ini", two_level_file());
    make_window();
    open_level(mission, 1);
    ASSERT_FALSE(window->canvas()->has_background());

    // The file name is in capitals but the picture is looked up as nyc.cmp.bmp, so the city is
    // recognised whatever the case of the name.
    choose_map(write_file("NYC.CMP", small_city()));
    EXPECT_TRUE(prompts.messages.empty());
    ASSERT_TRUE(user_city_picture(QStringLiteral("nyc.cmp.bmp")).has_value());

    // Going through None takes the freshly drawn picture away, so the nyc item has to bring it
    // back from the kept file.
    item("none_back_view_menu")->trigger();
    item("nyc_back_view_menu")->trigger();
    EXPECT_TRUE(window->canvas()->has_background());
    EXPECT_EQ(marks(*window), (std::vector<bool>{true, false, false, false}));
    item("sanb_back_view_menu")->trigger();
    EXPECT_FALSE(window->canvas()->has_background()) << "San Andreas has no picture of the user's yet";

    // The level chooser and New take the user's picture as well.
    item("close_file_menu")->trigger();
    ASSERT_FALSE(window->canvas()->has_background());
    open_level(mission, 1);
    EXPECT_TRUE(window->canvas()->has_background());
    item("close_file_menu")->trigger();
    window->new_file();
    EXPECT_TRUE(window->canvas()->has_background());
}

TEST_F(GameMapBackgroundTest, ACityPictureThatIsNoPictureLeavesTheGreyMap) {
    std::filesystem::create_directories(dir.path() / "images");
    // The text starts with BM, the usual bitmap signature, so a look at the first two bytes alone
    // would not find it out.
    write_bytes(dir.file("images/nyc.cmp.bmp"), "BM this is not a bitmap");
    {
        QSettings s = settings();
        s.setValue(QStringLiteral("Install/InstallTo"), QString::fromStdString(dir.path().string()));
    }
    make_window();
    open_level(write_file("two.ini", two_level_file()), 1);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_FALSE(window->canvas()->has_background());
    EXPECT_EQ(marks(*window), (std::vector<bool>{true, false, false, false}));
}

TEST_F(GameMapBackgroundTest, ADamagedMapGivesItsReasonAndKeepsThePicture) {
    const std::string mission = write_file("two.ini", two_level_file());
    make_window();
    open_level(mission, 1);
    // A background must be there from the start, or the check at the end that it stayed would
    // prove nothing.
    ASSERT_TRUE(window->canvas()->has_background());
    std::string damaged = small_city();
    damaged.resize(20);
    choose_map(write_file("miami.cmp", damaged));
    // The cancelled second choice must add no message, so the count of one below covers both
    // calls.
    choose_map(std::nullopt);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.startsWith(QStringLiteral("That city map file could not be read: ")));
    // The fixed opening is 38 characters long, so a size above 40 means that a reason of at least
    // three characters follows it.
    EXPECT_GT(prompts.messages[0].text.size(), 40);
    EXPECT_TRUE(window->canvas()->has_background());
    EXPECT_EQ(marks(*window), (std::vector<bool>{true, false, false, false}));
    // The name is one of the three kept ones, so a missing picture shows that a map is kept only
    // once it could be read.
    EXPECT_FALSE(user_city_picture(QStringLiteral("miami.cmp.bmp")).has_value());
}

} // namespace
} // namespace morvex::test
