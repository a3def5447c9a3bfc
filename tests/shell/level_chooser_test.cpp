// "Select Your Level": its layout, which options can be chosen, Edit and Exit.
#include <QGroupBox>
#include <QLabel>
#include <QTest>

#include "level_chooser.h"
#include "main_window_fixture.h"

namespace morvex::test {
namespace {

// Builds the level chooser with a chosen set of available levels and checks its layout, its
// buttons and what it reports. Levels are numbered from 1 to 18, and present() turns such numbers
// into the flags the chooser takes. The first tests use the dialog alone, with simulated clicks
// and keys, and read its outcome from a signal, its result code or the scripted prompts. The last
// two open a file through the main window, where the chosen level must reach the loaded level, the
// city mark and the canvas.
LevelPresence present(std::initializer_list<int> options) {
    LevelPresence p{};
    // Numbers start at 1 and flags at 0, so level 12 sets index 11. Passing 0 would turn into a
    // huge index.
    for (int n : options) p[static_cast<size_t>(n - 1)] = true;
    return p;
}

TEST(LevelChooserTest, LaysOutTheEighteenLevelsInThreeCityColumns) {
    ScriptedPrompts prompts;
    LevelChooser chooser(nullptr, present({}), prompts);
    EXPECT_EQ(chooser.objectName(), QStringLiteral("Form3"));
    EXPECT_EQ(chooser.windowTitle(), QStringLiteral("Select Your Level"));
    // Measures are divided by 15 to get pixels, here 433 by 232. Equal minimum and maximum sizes
    // then keep the user from resizing the dialog.
    EXPECT_EQ(chooser.size(), QSize(6495 / 15, 3480 / 15));
    EXPECT_EQ(chooser.minimumSize(), chooser.maximumSize());
    EXPECT_FALSE(chooser.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint));
    const QStringList captions{"1st Liberty City", "2nd Liberty City", "Deathmatch", "Canon Ball Run 1",
                               "Canon Ball Run 2", "Canon Ball Run 3"};
    const std::array<int, 3> lefts{240, 2280, 4320};
    const std::array<int, 6> tops{1080, 1440, 1800, 2160, 2520, 2880};
    // Six options go in each column. For n = 8, 7 / 6 gives column 1 and 7 % 6 gives row 1, so the
    // option reads "2nd San Andreas" and stands at (2280 / 15, 1440 / 15) = (152, 96).
    for (int n = 1; n <= 18; ++n) {
        QRadioButton* o = chooser.option(n);
        QString caption = captions[(n - 1) % 6];
        // Only the first two captions of a column hold a city name; replace() leaves the other
        // four as they are.
        if ((n - 1) / 6 == 1) caption.replace(QStringLiteral("Liberty City"), QStringLiteral("San Andreas"));
        if ((n - 1) / 6 == 2) caption.replace(QStringLiteral("Liberty City"), QStringLiteral("Vice City"));
        EXPECT_EQ(o->text(), caption) << n;
        // The position is mapped to the dialog because a widget's own pos() counts from its
        // parent, which may be a frame.
        const QPoint at = o->mapTo(&chooser, QPoint(0, 0));
        EXPECT_EQ(at, QPoint(lefts[static_cast<size_t>((n - 1) / 6)] / 15, tops[static_cast<size_t>((n - 1) % 6)] / 15)) << n;
        EXPECT_EQ(o->size(), QSize(1695 / 15, 255 / 15)) << n;
        EXPECT_FALSE(o->isChecked());
    }
    QStringList titles;
    for (const char* f : {"Frame1", "Frame2", "Frame3"}) titles << chooser.findChild<QGroupBox*>(QLatin1String(f))->title();
    EXPECT_EQ(titles, (QStringList{"Liberty City Levels", "San Andreas Levels", "Vice City Levels"}));
    const auto labels = chooser.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("Please Choose The Level You Want To Edit:"));
    EXPECT_EQ(chooser.edit_button()->text(), QStringLiteral("Edit"));
    EXPECT_EQ(chooser.exit_button()->text(), QStringLiteral("Exit"));
    // The default button is what lets Enter work as Edit when the key reaches the dialog.
    EXPECT_TRUE(chooser.edit_button()->isDefault());
}

TEST(LevelChooserTest, OnlyTheLevelsInTheFileCanBeChosenAndChoosingOneEnablesEdit) {
    ScriptedPrompts prompts;
    LevelChooser chooser(nullptr, present({1, 12}), prompts);
    chooser.show();
    for (int n = 1; n <= 18; ++n) EXPECT_EQ(chooser.option(n)->isEnabled(), n == 1 || n == 12) << n;
    EXPECT_FALSE(chooser.edit_button()->isEnabled());
    // Level 5 is not in the file, so its option is disabled and the click must neither check it
    // nor enable Edit.
    QTest::mouseClick(chooser.option(5), Qt::LeftButton);
    EXPECT_FALSE(chooser.option(5)->isChecked());
    EXPECT_FALSE(chooser.edit_button()->isEnabled());
    // Levels 1 and 12 stand in different columns. Qt makes radio buttons exclude each other only
    // among siblings unless they are grouped, so this checks that one choice holds for the whole
    // dialog.
    QTest::mouseClick(chooser.option(1), Qt::LeftButton);
    QTest::mouseClick(chooser.option(12), Qt::LeftButton);
    EXPECT_FALSE(chooser.option(1)->isChecked());
    EXPECT_TRUE(chooser.option(12)->isChecked());
    EXPECT_TRUE(chooser.edit_button()->isEnabled());
}

TEST(LevelChooserTest, EnterWorksAsEdit) {
    ScriptedPrompts prompts;
    LevelChooser chooser(nullptr, present({1, 12}), prompts);
    // Zero is no level number, so it would show that the signal never came.
    int chosen = 0;
    QObject::connect(&chooser, &LevelChooser::levelChosen, [&](int n) { chosen = n; });
    chooser.show();
    QTest::mouseClick(chooser.option(12), Qt::LeftButton);
    // The key goes to the dialog and not to the button, so it is the default button that has to
    // react.
    QTest::keyClick(&chooser, Qt::Key_Return);
    EXPECT_EQ(chosen, 12);
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    EXPECT_FALSE(chooser.isVisible());
}

TEST(LevelChooserTest, AFileWithoutKnownLevelsLeavesOnlyExitAndEscapeDoesNothing) {
    ScriptedPrompts prompts;
    LevelChooser chooser(nullptr, present({}), prompts);
    chooser.show();
    // Edit is disabled with no level to choose, so Enter has nothing to press. Escape would
    // normally reject a QDialog, yet this one must stay open.
    QTest::keyClick(&chooser, Qt::Key_Return);
    QTest::keyClick(&chooser, Qt::Key_Escape);
    EXPECT_TRUE(chooser.isVisible());
    QTest::mouseClick(chooser.exit_button(), Qt::LeftButton);
    // The scripted prompts record the exit code instead of ending the test process; the optional
    // tells a code of 0 from no request at all.
    EXPECT_EQ(prompts.ended_with, std::make_optional(0));
    EXPECT_TRUE(prompts.messages.empty());
}

using ChooserInWindowTest = WindowTest;

TEST_F(ChooserInWindowTest, EditSetsThePendingLevelAndTheCityPictureAndLoadsOnce) {
    const std::string path = write_file("two.ini", two_level_file());
    make_window();
    // Level 12 is the last of the San Andreas column, which is why the sanb item and not nyc is
    // marked. Its section in the file is [1104].
    open_level(path, 12);
    EXPECT_EQ(level.current_level, "[1104]");
    EXPECT_EQ(level.object_tables.count(ObjectKind::powerup), 1);
    EXPECT_TRUE(item("sanb_back_view_menu")->isChecked());
    EXPECT_FALSE(item("nyc_back_view_menu")->isChecked());
    EXPECT_TRUE(window->canvas()->has_background());
    EXPECT_EQ(window->canvas()->icon_count(ObjectKind::powerup), 1);
    // Leaving the window and coming back must not load the level again; a second load that added
    // to the tables would give two powerups.
    window->window_deactivated();
    activate();
    EXPECT_EQ(level.object_tables.count(ObjectKind::powerup), 1);
    EXPECT_EQ(window->canvas()->icon_count(ObjectKind::powerup), 1);
}

TEST_F(ChooserInWindowTest, ExitInTheChooserEndsTheProgram) {
    const std::string path = write_file("two.ini", two_level_file());
    make_window();
    prompts.chosen_files.push_back(QString::fromStdString(path));
    // The click on Exit is arranged before open_file, because the chooser has come and gone by the
    // time that call returns.
    on_chooser([](LevelChooser& c) { c.exit_button()->click(); });
    window->open_file();
    EXPECT_EQ(prompts.ended_with, std::make_optional(0));
    EXPECT_TRUE(prompts.messages.empty());
}

} // namespace
} // namespace morvex::test
