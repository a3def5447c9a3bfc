/*
 * Drives the four-step Kill Frenzy wizard through its real widgets and checks its display, the
 * request it builds and the file it writes. The fixture opens a mission file in a DocumentSession,
 * loads level [1] and shows a wizard that uses scripted prompts, so message boxes are recorded
 * instead of shown. Tests then click and type as a user would: Next stores and moves on, and
 * Finish in step 4 hands the request to the generator. Until Finish succeeds the document has to
 * stay as it was, which expect_untouched compares with the lines kept at opening.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QUndoStack>
#include <QTest>
#include <QTimer>

#include "kill_frenzy_wizard.h"
#include "scripted_prompts.h"
#include "status_window.h"
#include "test_files.h"

namespace morvex {
namespace {

using ::testing::HasSubstr;

const std::string data_dir = MORVEX_TEST_DATA "/killfrenzy/";

// Members are destroyed in reverse order of declaration, so the wizard goes before the prompts and
// the session it was given. The doc and level references are bound to the session and keep showing
// its current state after another file is read.
class WizardTest : public ::testing::Test {
protected:
    DocumentSession session;
    const MissionDocument& doc = session.document();
    const LevelState& level = session.level();
    test::ScriptedPrompts prompts;
    std::unique_ptr<KillFrenzyWizard> wizard;
    LineTable original;

    void SetUp() override { open(MORVEX_SOURCE_DIR); }

    // Can be called again within a test to start over. The old wizard is dropped before its
    // session reads another file, and the copy for expect_untouched is taken after loading. An
    // ASSERT failing here returns from this function only, not from the test that called it. The
    // recorded prompts are not cleared.
    void open(const QString& install_dir, const std::string& file = data_dir + "frenzy_level.ini") {
        wizard.reset();
        ASSERT_TRUE(session.read_file(file).ok());
        session.load_level("[1]");
        original = doc.mission_lines;
        wizard = std::make_unique<KillFrenzyWizard>(nullptr, session, install_dir, prompts);
        wizard->show();
    }

    template <typename T>
    T* child(const char* name) {
        // Controls are looked up by object name, so those names are part of what the tests rely
        // on. A helper that returns a value cannot use ASSERT, hence EXPECT, which at least
        // reports the missing name.
        T* found = wizard->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QComboBox* list() { return child<QComboBox>("Combo1"); }
    QLineEdit* value_box() { return child<QLineEdit>("Text1"); }
    void click(const char* name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }
    // The same button is Next in steps 1 to 3 and Finish in step 4.
    void next() { click("Command1"); }
    void back() { click("Command3"); }
    // Typing goes key by key, so the wizard sees every intermediate text: "99999" passes through
    // 9, 99, 999 and 9999. Tests that want the whole text to arrive at once use setText instead.
    void type_value(const QString& text) {
        value_box()->selectAll();
        QTest::keyClicks(value_box(), text);
    }
    void expect_untouched() {
        EXPECT_EQ(doc.mission_lines, original);
        EXPECT_FALSE(session.modified());
    }
    // Writes the document to a temporary file and returns its bytes, so comparisons cover the line
    // ends and encoding on disk. The bytes are read before the directory goes out of scope.
    std::string saved() {
        test::TempDir dir;
        EXPECT_FALSE(write_mission_file(doc, dir.file("out.ini")));
        return test::read_bytes(dir.file("out.ini"));
    }
};

// The wizard built while the application's font is much wider than Arial
// (DejaVu Sans, spaced out further, so that any face the machine gives is wide).
class WideFontWizardTest : public WizardTest {
protected:
    void SetUp() override {
        QFont wide(QStringLiteral("DejaVu Sans"));
        wide.setPointSizeF(8.25);
        wide.setLetterSpacing(QFont::PercentageSpacing, 125);
        // The font must be set before the base SetUp, because the wizard measures and fits its
        // heading while it is being built.
        QApplication::setFont(wide);
        WizardTest::SetUp();
    }
    void TearDown() override {
        // The wizard goes first, so that it is not restyled when the usual font comes back for the
        // tests that follow.
        wizard.reset();
        QApplication::setFont(usual);
    }
    // Initialised when the fixture is constructed, which is before SetUp replaces the application
    // font.
    const QFont usual = QApplication::font();
};

TEST_F(WideFontWizardTest, SetsTheHeadingSmallerUntilItFits) {
    QLabel* heading = child<QLabel>("Label1");
    QFont at_18 = heading->font();
    at_18.setPointSizeF(18);
    // The window is 472 wide and keeps 8 free at the right. With the heading at x = 144 that
    // leaves 320 pixels.
    const int room = 472 - 8 - heading->x();
    // Checks the premise of the test: at 18 points the text really is too wide here. Otherwise the
    // smaller size expected below would prove nothing.
    ASSERT_GT(QFontMetrics(at_18).horizontalAdvance(heading->text()), room) << "the font is not wide enough";
    EXPECT_LT(heading->font().pointSizeF(), 18);
    EXPECT_GE(heading->font().pointSizeF(), 10);
    EXPECT_TRUE(heading->font().bold());
    EXPECT_GE(heading->width(), heading->fontMetrics().horizontalAdvance(heading->text()));
    EXPECT_LE(heading->geometry().right(), 472 - 8);
    EXPECT_EQ(heading->height(), 33);
}

TEST_F(WizardTest, LaysOutTheControlsOfTheForm) {
    EXPECT_EQ(wizard->objectName(), "Form12");
    EXPECT_EQ(wizard->size(), QSize(472, 325));
    EXPECT_FALSE(wizard->isModal());
    // Without a system menu or close button in the title bar, the wizard is left through Cancel,
    // Esc or a successful Finish.
    EXPECT_FALSE(wizard->windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(wizard->windowFlags() & Qt::WindowCloseButtonHint);
    struct Place {
        const char* name;
        QRect rect;
    };
    // The heading keeps its place and grows to the right only as far as its text needs.
    QLabel* heading = child<QLabel>("Label1");
    EXPECT_EQ(heading->pos(), QPoint(144, 24));
    EXPECT_EQ(heading->height(), 33);
    EXPECT_GE(heading->width(), 249);
    EXPECT_LE(heading->geometry().right(), 472 - 8);
    EXPECT_GE(heading->width(), heading->fontMetrics().horizontalAdvance(heading->text()));
    // Geometry is relative to the parent widget, so Label4 at (8, 16) lies inside Frame1 rather
    // than at the window's corner. Frame1, Frame2 and Text1 overlap on purpose, as they are shown
    // in different steps.
    for (const Place& p : {Place{"Label2", {144, 56, 73, 25}},
                           Place{"Label3", {168, 96, 265, 41}}, Place{"Image2", {16, 16, 114, 254}},
                           Place{"Combo1", {168, 152, 161, 22}}, Place{"Image1", {352, 152, 57, 57}},
                           Place{"Frame1", {168, 184, 161, 81}}, Place{"Label4", {8, 16, 145, 57}},
                           Place{"Frame2", {168, 184, 193, 65}}, Place{"Label5", {8, 16, 57, 17}},
                           Place{"Label6", {72, 16, 57, 17}}, Place{"Label7", {136, 16, 49, 17}},
                           Place{"Text8", {16, 32, 33, 21}}, Place{"Text9", {80, 32, 33, 21}},
                           Place{"Text10", {144, 32, 33, 21}}, Place{"Text1", {168, 192, 81, 21}},
                           Place{"Command3", {216, 296, 73, 25}}, Place{"Command1", {304, 296, 73, 25}},
                           Place{"Command2", {392, 296, 65, 25}}, Place{"Line1", {8, 280, 457, 1}}}) {
        QWidget* widget = child<QWidget>(p.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), p.rect) << p.name;
    }
    EXPECT_EQ(child<QLabel>("Label1")->text(), "Morvex2 Kill Frenzy Wizard");
    // 18 points, unless the face is too wide for that (see WideFontWizardTest).
    QFont at_18 = heading->font();
    at_18.setPointSizeF(18);
    // The 2 extra pixels are slack around the text, so a face that only just fills the room counts
    // as too wide. Fonts differ between machines, and this decides which of the two outcomes to
    // expect.
    if (QFontMetrics(at_18).horizontalAdvance(heading->text()) + 2 <= 472 - 8 - heading->x()) {
        EXPECT_EQ(heading->font().pointSizeF(), 18);
    } else {
        EXPECT_LT(heading->font().pointSizeF(), 18);
    }
    EXPECT_TRUE(child<QLabel>("Label1")->font().bold());
    EXPECT_EQ(child<QLabel>("Label2")->font().pointSizeF(), 9.75);
    const QPixmap side = child<QLabel>("Image2")->pixmap();
    // The picture is 4 pixels smaller each way than its 114 by 254 label, which leaves room for
    // the frame around it.
    EXPECT_EQ(side.size(), QSize(110, 250));
    EXPECT_TRUE(child<QPushButton>("Command1")->isDefault());
    EXPECT_EQ(child<QPushButton>("Command2")->text(), "Cancel");
    EXPECT_EQ(child<QPushButton>("Command3")->text(), "< &Back");
}

TEST_F(WizardTest, EachStepShowsItsOwnControlsAndTexts) {
    struct Step {
        QString caption, instruction, next;
        bool back, image, list, frame1, frame2, value_box;
        QStringList items;
    };
    const std::vector<Step> steps = {
        {"Kill Frenzy Wizard - Step 1 of 4", "First, select what style of Kill Frenzy you wish to create:",
         "&Next >", false, true, true, true, false, false,
         {"Machine Gun", "Rocket Launcher", "Flame Thrower", "Tank!"}},
        {"Kill Frenzy Wizard - Step 2 of 4", "Now enter the co-ordinates that you want the Kill Frenzy to start at:",
         "&Next >", true, false, false, false, true, false, {}},
        {"Kill Frenzy Wizard - Step 3 of 4", "Now enter the message codes for your Kill Frenzy:", "&Next >",
         true, false, true, false, false, true,
         {"Frenzy Start Message", "Frenzy Brief", "Finished Message", "Failed Message"}},
        {"Kill Frenzy Wizard - Step 4 of 4", "Finally, enter the required scores and time:", "&Finish >", true,
         false, true, false, false, true, {"Score Required", "Reward Score", "Time Limit"}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(s.caption.toStdString());
        EXPECT_EQ(wizard->step(), static_cast<int>(i) + 1);
        EXPECT_TRUE(wizard->isVisible());
        EXPECT_EQ(wizard->windowTitle(), s.caption);
        EXPECT_EQ(child<QLabel>("Label3")->text(), s.instruction);
        EXPECT_EQ(child<QLabel>("Label2")->text(), QString("Step %1").arg(i + 1));
        EXPECT_EQ(child<QPushButton>("Command1")->text(), s.next);
        EXPECT_EQ(child<QWidget>("Command3")->isVisible(), s.back);
        EXPECT_EQ(child<QWidget>("Image1")->isVisible(), s.image);
        EXPECT_EQ(list()->isVisible(), s.list);
        EXPECT_EQ(child<QWidget>("Frame1")->isVisible(), s.frame1);
        EXPECT_EQ(child<QWidget>("Frame2")->isVisible(), s.frame2);
        EXPECT_EQ(value_box()->isVisible(), s.value_box);
        if (s.list) {
            QStringList items;
            for (int k = 0; k < list()->count(); ++k) items << list()->itemText(k);
            EXPECT_EQ(items, s.items);
            EXPECT_EQ(list()->currentIndex(), 0);
            EXPECT_EQ(list()->pos(), QPoint(168, 152));
        }
        if (s.frame2) {
            // Frame2 is built at y = 184 but moves up to 152 when shown, into the place the hidden
            // list leaves free.
            EXPECT_EQ(child<QWidget>("Frame2")->pos(), QPoint(168, 152));
        }
        // Pressing the button in the last step would finish the wizard and write to the document,
        // so the loop stops there.
        if (i + 1 < steps.size()) next();
    }
    // Step 4 opens on its first item, Score Required, whose default is 1000.
    EXPECT_EQ(value_box()->text(), "1000");
}

TEST_F(WizardTest, DefaultsWriteAMachineGunFrenzy) {
    // The spy has to exist before Finish, as it records only signals sent after it was connected.
    QSignalSpy added(&session, &DocumentSession::objectAdded);
    for (int i = 0; i < 3; ++i) next();
    next(); // Finish
    EXPECT_EQ(saved(), test::read_bytes(data_dir + "frenzy_level.powerup.ini"));
    EXPECT_TRUE(session.modified());
    // However many lines the run inserts, the user takes the frenzy back with one undo.
    EXPECT_EQ(session.history()->count(), 1);
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_TRUE(prompts.messages.empty());
    // The map hears of the two new objects, each the last of its kind.
    ASSERT_EQ(added.count(), 2);
    EXPECT_EQ(added.at(0).at(0).value<ObjectKind>(), ObjectKind::powerup);
    // Each signal carries the kind and the index within that kind. New objects are appended, so
    // the index equals the table's count after the run.
    EXPECT_EQ(added.at(0).at(1).toInt(), level.object_tables.count(ObjectKind::powerup));
    EXPECT_EQ(added.at(1).at(0).value<ObjectKind>(), ObjectKind::trigger);
    EXPECT_EQ(added.at(1).at(1).toInt(), level.object_tables.count(ObjectKind::trigger));
    // The busy cursor shown during the run has to be taken off again, or it would stay over the
    // whole application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(WizardTest, EnterStepsAndFinishesEscCancels) {
    // The key goes to the window, not to a button, so this relies on Command1 being the default
    // button.
    for (int i = 0; i < 3; ++i) QTest::keyClick(wizard.get(), Qt::Key_Return);
    EXPECT_EQ(wizard->step(), 4);
    QTest::keyClick(wizard.get(), Qt::Key_Return);
    EXPECT_EQ(saved(), test::read_bytes(data_dir + "frenzy_level.powerup.ini"));

    open(MORVEX_SOURCE_DIR);
    QTest::keyClick(wizard.get(), Qt::Key_Return);
    QTest::keyClick(wizard.get(), Qt::Key_Escape);
    EXPECT_FALSE(wizard->isVisible());
    expect_untouched();
}

TEST_F(WizardTest, TankChoiceWritesTheTankFrenzy) {
    list()->setCurrentIndex(3);
    next();
    // The list choice is read from the request after Next, which is when these tests expect it to
    // be settled: entry 3 gives style 2 with weapon 37.
    EXPECT_EQ(wizard->request().kf_type, 2);
    EXPECT_EQ(wizard->request().weapon, 37);
    next();
    next();
    next();
    EXPECT_EQ(saved(), test::read_bytes(data_dir + "frenzy_level.tank.ini"));
}

TEST_F(WizardTest, StylePictureAndDescriptionFollowTheList) {
    // A lambda, so the label is read afresh for each comparison; an image stored once would not
    // follow the list.
    auto picture = [this] { return child<QLabel>("Image1")->pixmap().toImage(); };
    const QImage tank(QString(MORVEX_SOURCE_DIR) + "/images/tank.bmp");
    const QImage powerup(QString(MORVEX_SOURCE_DIR) + "/images/powerup.bmp");
    ASSERT_FALSE(tank.isNull());
    ASSERT_FALSE(powerup.isNull());
    EXPECT_EQ(picture(), powerup);
    list()->setCurrentIndex(3);
    EXPECT_EQ(picture(), tank);
    EXPECT_EQ(child<QGroupBox>("Frame1")->title(), "Tank");
    EXPECT_EQ(child<QLabel>("Label4")->text(), "The player must finish the Kill Frenzy in a Tank, complete with rockets!");
    list()->setCurrentIndex(1);
    EXPECT_EQ(picture(), powerup);
    EXPECT_EQ(child<QGroupBox>("Frame1")->title(), "Powerup");
    EXPECT_EQ(child<QLabel>("Label4")->text(),
              "A standard Powerup Kill Frenzy, will usually use a Machine Gun with a points reward.");
    next();
    EXPECT_EQ(wizard->request().kf_type, 1);
    // The powerup entries share picture, title and description and differ in the weapon: Rocket
    // Launcher gives 3 where Machine Gun gives 2.
    EXPECT_EQ(wizard->request().weapon, 3);
}

TEST_F(WizardTest, MissingPictureLeavesAnEmptyFramedBox) {
    test::TempDir empty;
    // An install directory without an images folder stands for a missing picture. The wizard must
    // still open, switch styles and keep the box's place in the layout.
    open(QString::fromStdString(empty.path().string()));
    QLabel* image = child<QLabel>("Image1");
    EXPECT_TRUE(image->isVisible());
    EXPECT_TRUE(image->pixmap().isNull());
    EXPECT_NE(image->frameShape(), QFrame::NoFrame);
    list()->setCurrentIndex(3);
    EXPECT_TRUE(image->pixmap().isNull());
    EXPECT_EQ(child<QGroupBox>("Frame1")->title(), "Tank");
}

TEST_F(WizardTest, BackToStepOneSelectsMachineGunAgain) {
    list()->setCurrentIndex(3);
    next();
    back();
    EXPECT_EQ(wizard->step(), 1);
    // Step 1 selects its first entry whenever it is entered, so the earlier tank choice is gone.
    // Pressing Next then stores Machine Gun over it, and the request goes back to style 1 with
    // weapon 2.
    EXPECT_EQ(list()->currentText(), "Machine Gun");
    EXPECT_EQ(child<QGroupBox>("Frame1")->title(), "Powerup");
    next();
    EXPECT_EQ(wizard->request().kf_type, 1);
    EXPECT_EQ(wizard->request().weapon, 2);
}

TEST_F(WizardTest, CoordinatesGoInAsTypedAndSurviveBack) {
    next();
    child<QLineEdit>("Text8")->setText("17");
    child<QLineEdit>("Text9")->setText(" 9");
    child<QLineEdit>("Text10")->setText("x");
    next();
    // The three texts are joined with commas inside brackets and are neither trimmed nor checked:
    // the blank before 9 and the letter x both stay.
    EXPECT_EQ(wizard->request().xyz, "(17, 9,x)");
    back();
    EXPECT_EQ(child<QLineEdit>("Text9")->text(), " 9");
}

// The boxes write their text as Latin-1, as every box of the editor does: a
// typed "é" is the one byte 0xE9 of the file, never two bytes of UTF-8.
TEST_F(WizardTest, ACoordinateTypedBeyondAsciiIsOneByteInTheFile) {
    next();
    QLineEdit* x = child<QLineEdit>("Text8");
    x->selectAll();
    QTest::keyClick(x, Qt::Key_1);
    // The event is built by hand because it has to carry the text the line edit inserts, which a
    // plain key code would not supply for this letter.
    QKeyEvent acute(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("\u00e9"));
    QApplication::sendEvent(x, &acute);
    ASSERT_EQ(x->text(), QStringLiteral("1\u00e9"));
    next();
    // The comma ends the hex escape; a following digit or a letter from a to f would have been
    // read as part of it. The 0 and 4 are the default y and z.
    EXPECT_EQ(wizard->request().xyz, "(1\xE9,0,4)");
    next();
    next(); // Finish
    ASSERT_TRUE(prompts.messages.empty());
    EXPECT_NE(saved().find(" (1\xE9,0,4) POWERUP "), std::string::npos);
}

TEST_F(WizardTest, EmptiedValueBoxShowsAndStoresZero) {
    next();
    next();
    list()->setCurrentIndex(2);
    value_box()->selectAll();
    QTest::keyClick(value_box(), Qt::Key_Backspace);
    // An empty box is turned into "0" at once, so the field and the display agree and there is no
    // empty state to refuse later.
    EXPECT_EQ(value_box()->text(), "0");
    EXPECT_EQ(wizard->request().finished_frenzy, 0);
}

TEST_F(WizardTest, TypedValueSurvivesSwitchingItemsAndBackNext) {
    next();
    next();
    list()->setCurrentIndex(1);
    EXPECT_EQ(value_box()->text(), "1426");
    type_value("2600");
    list()->setCurrentIndex(3);
    EXPECT_EQ(value_box()->text(), "2504");
    list()->setCurrentIndex(1);
    EXPECT_EQ(value_box()->text(), "2600");
    back();
    // Going back and forward again keeps the stored values but returns the list to its first item,
    // so the brief has to be selected again.
    next();
    list()->setCurrentIndex(1);
    EXPECT_EQ(value_box()->text(), "2600");
    next();
    // Step 4's first item is shown, not step 3's last value.
    EXPECT_EQ(value_box()->text(), "1000");
    EXPECT_EQ(wizard->request().frenzy_brief, 2600);
    next();
    // The line ends on both sides tie the match to a whole line, so 26000 or a longer statement
    // number would not pass.
    EXPECT_THAT(saved(), HasSubstr("\r\n207 FRENZY_BRIEF 0 0 0 24 2600\r\n"));
}

TEST_F(WizardTest, TextThatIsNoNumberOfTheFieldIsMarkedAndNotStored) {
    next();
    next();
    struct Case {
        int item;
        QString text;
        bool stored, marked;
    };
    // Message codes are 16-bit.
    for (const Case& c : {Case{0, "abc", false, true}, Case{0, "40000", false, true}, Case{0, "1.5", false, true},
                          Case{0, "-", false, false}, Case{0, "-12", true, false}, Case{0, "32767", true, false}}) {
        SCOPED_TRACE(c.text.toStdString());
        list()->setCurrentIndex(c.item);
        const std::int16_t before = wizard->request().frenzy_message;
        value_box()->setText(c.text);
        EXPECT_EQ(wizard->request().frenzy_message, c.stored ? c.text.toInt() : before);
        EXPECT_EQ(!wizard->value_box_valid(), c.marked);
        EXPECT_EQ(value_box()->palette().color(QPalette::Text) == QColor(Qt::red), c.marked);
    }

    next();
    // The same text "40000" is refused for a message code but fits here, because the range goes
    // with the field and not with the box.
    value_box()->setText("40000"); // scores are 32-bit
    EXPECT_EQ(wizard->request().score_aim, 40000);
    value_box()->setText("99999999999");
    EXPECT_EQ(wizard->request().score_aim, 40000);
    EXPECT_FALSE(wizard->value_box_valid());
}

// Each keystroke of "99999" is stored while it still fits, so the field holds
// 9999 by the time the box turns red; the wizard must not go on with that.
TEST_F(WizardTest, NextBackAndFinishWaitForANumberTheFieldCanHold) {
    struct Case {
        int step, item;
        QString typed;
        QString refusal; // empty: the text is a good number and the wizard goes on
    };
    const QString message_range = " must be a whole number from -32768 to 32767.";
    const QString score_range = " must be a whole number from -2147483648 to 2147483647.";
    const std::vector<Case> cases = {
        {3, 0, "99999", "Frenzy Start Message" + message_range},
        {3, 0, "-", "Frenzy Start Message" + message_range},
        {3, 3, "12x", "Failed Message" + message_range},
        {4, 2, "40000", "Time Limit" + message_range},
        {4, 0, "99999999999", "Score Required" + score_range},
        {4, 1, "99999", ""},
        {3, 1, "-32768", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        open(MORVEX_SOURCE_DIR);
        // The prompts belong to the fixture and outlive the reopened wizard, so messages of the
        // previous case would be counted again.
        prompts.messages.clear();
        for (int i = 1; i < c.step; ++i) next();
        list()->setCurrentIndex(c.item);
        const KillFrenzyRequest before = wizard->request();
        type_value(c.typed);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(wizard->value_box_valid());
            // Presses Next from the current step up to and including Finish: two clicks from step
            // 3, one from step 4.
            for (int i = c.step; i <= 4; ++i) next();
            ASSERT_TRUE(prompts.messages.empty());
            EXPECT_FALSE(wizard->isVisible());
            EXPECT_TRUE(session.modified());
            continue;
        }
        // Next (Finish in step 4), Enter and Back are all refused with the same message.
        next();
        QTest::keyClick(wizard.get(), Qt::Key_Return);
        back();
        ASSERT_EQ(prompts.messages.size(), 3u);
        for (const MessageRequest& m : prompts.messages) {
            EXPECT_EQ(m.text, c.refusal);
            EXPECT_EQ(m.icon, MessageIcon::exclamation);
        }
        EXPECT_TRUE(wizard->isVisible());
        EXPECT_EQ(wizard->step(), c.step);
        EXPECT_EQ(list()->currentIndex(), c.item);
        EXPECT_EQ(value_box()->text(), c.typed);
        // The red mark and the check on leaving are separate: "-" looks acceptable while typing
        // but is still refused when the user tries to go on.
        EXPECT_EQ(wizard->value_box_valid(), c.typed == "-"); // a lone "-" is not marked red
        // The other fields are as they were; the edited one kept only what fitted.
        EXPECT_EQ(wizard->request().frenzy_brief, before.frenzy_brief);
        EXPECT_EQ(wizard->request().frenzy_score, before.frenzy_score);
        click("Command2");
        EXPECT_FALSE(wizard->isVisible());
        expect_untouched();
    }
}

TEST_F(WizardTest, CorrectedValueGoesOnAndIsWrittenAsTyped) {
    next();
    next();
    type_value("99999");
    // The last keystroke that still fitted was the fourth, since 9999 fits 16 bits and 99999 does
    // not.
    EXPECT_EQ(wizard->request().frenzy_message, 9999);
    next();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(wizard->step(), 3);
    // Moves the cursor to the end without selecting, so Backspace removes one digit and not the
    // whole text.
    value_box()->end(false);
    QTest::keyClick(value_box(), Qt::Key_Backspace);
    EXPECT_EQ(value_box()->text(), "9999");
    EXPECT_TRUE(wizard->value_box_valid());
    type_value("-");
    type_value("-77");
    EXPECT_TRUE(wizard->value_box_valid());
    next();
    EXPECT_EQ(wizard->step(), 4);
    back();
    EXPECT_EQ(value_box()->text(), "-77");
    next();
    next(); // Finish
    // Still the one message from the first attempt; the corrected value raises no further prompt.
    EXPECT_EQ(prompts.messages.size(), 1u);
    EXPECT_FALSE(wizard->isVisible());
    const std::string written = saved();
    EXPECT_THAT(written, HasSubstr("\r\n206 MESSAGE_BRIEF 0 0 0 0 -77\r\n"));
    // The 9999 kept while typing must not reach the file anywhere, not even in another statement.
    EXPECT_THAT(written, ::testing::Not(HasSubstr("9999")));
}

TEST_F(WizardTest, AnotherListItemWaitsForANumberTheFieldCanHold) {
    next();
    next();
    list()->setCurrentIndex(1);
    type_value("12x");
    EXPECT_EQ(wizard->request().frenzy_brief, 12);
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Down); // as the user moves through the list
    list()->setCurrentIndex(3);
    // The key press and the direct index change are each refused with a message, so the check
    // covers both ways of moving through the list.
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[0].text, "Frenzy Brief must be a whole number from -32768 to 32767.");
    // The list is put back on the item being edited. If it stayed on the new item, the text "12x"
    // would appear to belong to the wrong field.
    EXPECT_EQ(list()->currentIndex(), 1);
    EXPECT_EQ(wizard->selected_item(), 1);
    EXPECT_EQ(value_box()->text(), "12x");
    EXPECT_FALSE(wizard->value_box_valid());
    // Failed Message keeps its default, which shows that the 12 stored so far was not carried over
    // to the item the user tried to select.
    EXPECT_EQ(wizard->request().failed_message, 2504);

    type_value("2600");
    list()->setCurrentIndex(3);
    EXPECT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(value_box()->text(), "2504");
    EXPECT_TRUE(wizard->value_box_valid());
    list()->setCurrentIndex(1);
    EXPECT_EQ(value_box()->text(), "2600");
    EXPECT_EQ(wizard->request().frenzy_brief, 2600);
}

TEST_F(WizardTest, TimeLimitTheGameCannotHoldIsRefusedAndTheWizardStays) {
    for (int i = 0; i < 3; ++i) next();
    list()->setCurrentIndex(2);
    // 1306 fits the 16-bit field, so the box accepts it. The refusal comes from the generator at
    // Finish, because (1306 + 5) * 25 = 32775 is too large; 1305 gives 32750 and goes through.
    type_value("1306");
    next();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_THAT(prompts.messages[0].text.toStdString(), HasSubstr("Time Limit"));
    EXPECT_EQ(prompts.messages[0].title, "Morvex2");
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(wizard->step(), 4);
    expect_untouched();
    type_value("1305");
    next();
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_THAT(saved(), HasSubstr("\r\n51 (0,0,4) POWERUP 2 32750\r\n"));
}

TEST_F(WizardTest, LevelWithoutProgramMarkerIsRefused) {
    test::TempDir dir;
    // There is one "-1" only, which ends the objects. The wizard opens and walks through its steps
    // normally, and the missing marker shows up when Finish runs the generator.
    test::write_bytes(dir.file("m.ini"), test::crlf({"[1]", "Town, 22, nyc.cmp, 0,", "10 1 1 1 1 0", "20 1 (1,2,4) PARKED 1 0", "-1"}));
    open(MORVEX_SOURCE_DIR, dir.file("m.ini"));
    for (int i = 0; i < 4; ++i) next();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_THAT(prompts.messages[0].text.toStdString(), HasSubstr("end marker"));
    expect_untouched();
    click("Command2");
    EXPECT_FALSE(wizard->isVisible());
}

TEST_F(WizardTest, CancelAtEveryStepLeavesTheDocumentAlone) {
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        open(MORVEX_SOURCE_DIR);
        QSignalSpy added(&session, &DocumentSession::objectAdded);
        for (int i = 1; i < step; ++i) next();
        // From step 3 on there is a value box, so the request differs from the defaults and the
        // test covers discarding an edited value as well.
        if (step >= 3) type_value("7");
        ASSERT_EQ(wizard->step(), step);
        click("Command2");
        EXPECT_FALSE(wizard->isVisible());
        EXPECT_EQ(added.count(), 0);
        expect_untouched();
        EXPECT_EQ(doc.line_count, 25);
    }
}

// Finish moves the table in one go. A run that lasts longer than the delay
// shows its progress in the status window, painted on the spot: no event runs
// while the document is half moved (not even a timer that was already due).
// A run that ends sooner shows no window at all.
TEST_F(WizardTest, FinishShowsItsProgressOnlyWhenTheRunOutlastsTheDelayAndRunsNoEvents) {
    struct Seen {
        bool wizard_visible;
        bool status_visible;
        Qt::WindowModality modality;
        bool timer_ran;
        QString caption;
        int value, maximum;
    };
    // A delay of zero makes the window appear with the first report, while an hour is longer than
    // any run here, so the same code is tested with and without it.
    for (const auto delay : {std::chrono::milliseconds(0), std::chrono::milliseconds(std::chrono::hours(1))}) {
        const bool shown = delay.count() == 0;
        SCOPED_TRACE(shown ? "no delay" : "an hour's delay");
        open(MORVEX_SOURCE_DIR);
        wizard->set_status_delay(delay);
        std::vector<Seen> seen;
        bool timer_ran = false;
        QObject::connect(wizard.get(), &KillFrenzyWizard::statusUpdated, [&] {
            StatusWindow* status = nullptr;
            // The wizard does not expose its status window, so it is searched for among the
            // application's top-level widgets.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* s = qobject_cast<StatusWindow*>(w)) status = s;
            ASSERT_NE(status, nullptr);
            seen.push_back({wizard->isVisible(), status->isVisible(), status->windowModality(), timer_ran,
                            status->status_text(), status->value(), status->maximum()});
            // The busy cursor must be on while the lines are being moved.
            EXPECT_NE(QApplication::overrideCursor(), nullptr);
        });
        for (int i = 0; i < 3; ++i) next();
        // Queued right before Finish with no delay, so it is already due. If the run processed
        // events, the timer would fire and set the flag before a later report is seen.
        QTimer::singleShot(0, [&] { timer_ran = true; });
        next(); // Finish
        EXPECT_EQ(doc.line_count, 25 + frenzy_line_count(FrenzyStyle::powerup));
        // Holds for both delays: the window must be gone when Finish returns, not merely hidden.
        for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<StatusWindow*>(w), nullptr);
        if (!shown) {
            EXPECT_TRUE(seen.empty());
            continue;
        }
        ASSERT_FALSE(seen.empty());
        QStringList captions;
        for (const Seen& s : seen) {
            // The wizard hides before the first report, and each snapshot was taken during the
            // run, not after it.
            EXPECT_FALSE(s.wizard_visible);
            EXPECT_TRUE(s.status_visible);
            EXPECT_EQ(s.modality, Qt::NonModal);
            EXPECT_FALSE(s.timer_ran);
            EXPECT_LE(s.value, s.maximum);
            if (captions.isEmpty() || captions.back() != s.caption) captions << s.caption;
        }
        EXPECT_EQ(captions, QStringList({"Inserting Objects", "Inserting Program Statements"}));
        // The statements' opening runs from the program part's end marker to the file's end.
        EXPECT_EQ(seen.back().maximum, doc.line_count - 18 + 1); // e = 18
        EXPECT_EQ(seen.back().value, seen.back().maximum);
    }
}

TEST_F(WizardTest, ClosedWizardDeletesItselfWhenAskedTo) {
    // Ownership is released because the window will delete itself on closing; the unique_ptr would
    // otherwise delete it a second time. The fixture's helpers go through that pointer, so the
    // button is looked up on the window directly.
    KillFrenzyWizard* own = wizard.release();
    QPointer<KillFrenzyWizard> watch(own);
    own->setAttribute(Qt::WA_DeleteOnClose);
    QTest::mouseClick(own->findChild<QPushButton*>("Command2"), Qt::LeftButton);
    // Deletion on close is deferred to the event loop, which is not running here, so the pending
    // delete event is delivered by hand. The QPointer then turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
}

} // namespace
} // namespace morvex
