/*
 * Checks that the map properties dialog shows a level's values, keeps its fixed layout and writes
 * edits back to the mission document. Tests of what is shown build the dialog directly from
 * read_map_properties and do not run it. Tests of editing call show_map_properties, which blocks
 * in a modal loop, so the user's actions are queued beforehand and run inside that loop.
 * Afterwards they compare the document's lines with the expected ones, so an unwanted change
 * elsewhere in the level also fails.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <QUndoStack>

#include "map_properties_dialog.h"
#include "small_windows.h"

namespace morvex {
namespace {

// Level [1] of a saved document in a session.
struct OpenLevel {
    // The two references below are bound to parts of this session, so it must be declared, and
    // thus constructed, before them.
    DocumentSession session;
    const MissionDocument& doc = session.document();
    const LevelState& level = session.level();

    explicit OpenLevel(const std::vector<std::string>& lines) {
        session.start_new(lines);
        // Makes the document as just loaded the clean state, so that modified() afterwards tells
        // of the dialog's changes alone.
        session.history()->setClean();
    }
    std::vector<std::string> lines() const {
        // Lines count from 1 and the end of the range is exclusive, hence line_count + 1 to
        // include the last line.
        return doc.mission_lines.get().texts(1, doc.line_count + 1);
    }
};

// Document line n is element n - 1 here. The level has counters for the target score and the
// mission total but none for secret or normal missions, and the tests rely on that gap.
const std::vector<std::string> level_lines = {
    "[1]", "Harbour Run, 22, nyc.cmp, 0,", "100 1 1 1 1 0", "1 (0,0,0) TARGET_SCORE 50000 0",
    "2 (0,0,0) MISSION_TOTAL 6 0", "10 (128,128,4) PLAYER 0 256", "-1", "40 DONOWT 0 0 0 0 0", "-1"};

// Runs `drive` on the modal dialog once show_map_properties has opened it.
bool run_dialog(OpenLevel& open, std::function<void(QDialog*)> drive) {
    // The timer must be set before the call below, which does not return until the dialog closes.
    // It fires once the dialog's event loop runs, and `drive` has to close the dialog or the test
    // would wait for ever.
    QTimer::singleShot(0, [drive] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        drive(dialog);
    });
    return show_map_properties(nullptr, open.session);
}

template <typename W> W* child(QWidget* parent, const char* name) {
    W* widget = parent->findChild<W*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

void retype(QWidget* dialog, const char* box, const QString& text) {
    auto* edit = child<QLineEdit>(dialog, box);
    // With the old text selected, the first key typed replaces it instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

TEST(MapPropertiesDialog, BoxesShowTheLevelAndUnfoundCountersAreDisabled) {
    OpenLevel open(level_lines);
    MapPropertiesDialog dialog(nullptr, read_map_properties(open.doc, open.level));
    EXPECT_EQ(dialog.objectName(), "Form6");
    EXPECT_EQ(dialog.windowTitle(), "Map Properties");

    auto* ids = child<QComboBox>(&dialog, "mission_id_list");
    EXPECT_EQ(ids->count(), 18);
    EXPECT_FALSE(ids->isEditable());
    EXPECT_EQ(ids->currentText(), "1");
    EXPECT_EQ(child<QLineEdit>(&dialog, "description_box")->text(), "Harbour Run");
    // The space after the comma in the file belongs to the map name and is shown as it is.
    EXPECT_EQ(child<QLineEdit>(&dialog, "map_file_box")->text(), " nyc.cmp");
    EXPECT_EQ(child<QLineEdit>(&dialog, "cars_to_track_box")->text(), "100");
    EXPECT_TRUE(child<QCheckBox>(&dialog, "cops_box")->isChecked());
    EXPECT_EQ(child<QCheckBox>(&dialog, "cops_box")->text(), "Yes");

    auto* target = child<QLineEdit>(&dialog, "target_score_box");
    EXPECT_TRUE(target->isEnabled());
    EXPECT_EQ(target->text(), "50000");
    EXPECT_TRUE(child<QLineEdit>(&dialog, "total_missions_box")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(&dialog, "secret_missions_box")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(&dialog, "normal_missions_box")->isEnabled());
}

TEST(MapPropertiesDialog, FramesAndButtonsStandWhereTheFormPlacesThem) {
    OpenLevel open(level_lines);
    MapPropertiesDialog dialog(nullptr, read_map_properties(open.doc, open.level));
    EXPECT_EQ(dialog.size(), QSize(401, 289));
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint);

    struct Frame {
        const char* title;
        QRect at;
    };
    const Frame frames[] = {
        {"Mission ID No.", {8, 8, 113, 57}},       {"Map File Name", {136, 8, 129, 57}},
        {"Target Score", {280, 8, 113, 57}},       {"Name / Description", {8, 80, 217, 57}},
        {"No. Secret Missions", {240, 80, 153, 57}}, {"No. Cars To Track", {8, 152, 129, 57}},
        {"Cops?", {152, 152, 81, 57}},             {"No. Normal Missions", {272, 152, 121, 57}},
        {"Total No. Missions", {272, 224, 121, 57}},
    };
    const auto boxes = dialog.findChildren<QGroupBox*>();
    // The count is checked as well as each title, so an extra frame that is missing from the table
    // fails too.
    ASSERT_EQ(boxes.size(), std::size(frames));
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.title);
        auto found = std::find_if(boxes.begin(), boxes.end(),
                                  [&](QGroupBox* b) { return b->title() == f.title; });
        ASSERT_NE(found, boxes.end());
        EXPECT_EQ((*found)->geometry(), f.at);
        // children() counts every QObject, so a layout set on the frame would count beside the
        // control.
        EXPECT_EQ((*found)->children().size(), 1) << "one control per frame";
    }
    auto* ok = child<QPushButton>(&dialog, "ok_button");
    EXPECT_EQ(ok->geometry(), QRect(8, 256, 81, 25));
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(child<QPushButton>(&dialog, "cancel_button")->geometry(), QRect(104, 256, 81, 25));
}

TEST(MapPropertiesDialog, OkWritesTheEditedBoxesBack) {
    OpenLevel open(level_lines);
    const bool applied = run_dialog(open, [](QDialog* dialog) {
        retype(dialog, "description_box", "Night Shift");
        retype(dialog, "target_score_box", "75000");
        child<QCheckBox>(dialog, "cops_box")->click();
        // The twelfth choice is mission 1104, so OK must rename the level's header and the
        // session's current level together.
        child<QComboBox>(dialog, "mission_id_list")->setCurrentIndex(11);
        QTest::mouseClick(child<QPushButton>(dialog, "ok_button"), Qt::LeftButton);
    });
    EXPECT_TRUE(applied);
    EXPECT_TRUE(open.session.modified());
    EXPECT_EQ(open.level.current_level, "[1104]");
    std::vector<std::string> expected = level_lines;
    expected[0] = "[1104]";
    expected[1] = "Night Shift, 22, nyc.cmp, 0,";
    // The cops box is the fifth number of this line; the rest of the line must stay as it was.
    expected[2] = "100 1 1 1 0 0";
    expected[3] = "1 (0,0,0) TARGET_SCORE 75000 0";
    EXPECT_EQ(open.lines(), expected);
}

TEST(MapPropertiesDialog, EnterIsOkAndEscapeIsCancel) {
    OpenLevel open(level_lines);
    EXPECT_FALSE(run_dialog(open, [](QDialog* dialog) {
        retype(dialog, "cars_to_track_box", "5");
        // Escape closes the dialog with the new text still in the box, and that text must not
        // reach the document.
        QTest::keyClick(dialog, Qt::Key_Escape);
    }));
    EXPECT_EQ(open.lines(), level_lines);
    EXPECT_FALSE(open.session.modified());

    EXPECT_TRUE(run_dialog(open, [](QDialog* dialog) {
        retype(dialog, "cars_to_track_box", "5");
        // The key goes to the edit box, not to the button, and still has to work as the default
        // button.
        QTest::keyClick(child<QLineEdit>(dialog, "cars_to_track_box"), Qt::Key_Return);
    }));
    EXPECT_EQ(open.doc.line(3), "5 1 1 1 1 0");
}

// Boxes the user does not touch give back the very bytes of the file, whatever
// the bytes are (8-bit characters, a lone line feed inside a line).
TEST(MapPropertiesDialog, UntouchedBoxesKeepTheLinesByteForByte) {
    // The unusual bytes stand where three different boxes read their values: the description, the
    // map file name and the target score.
    const std::vector<std::string> odd = {
        "[1]", "Caf\xe9 \xa7\nRun, 22, nyc\xff.cmp, 0,", "100 1 1 1 1 0",
        "1 (0,0,0) TARGET_SCORE 5\xe9\t0 0", "-1", "-1"};
    OpenLevel open(odd);
    EXPECT_TRUE(run_dialog(open, [](QDialog* dialog) {
        QTest::mouseClick(child<QPushButton>(dialog, "ok_button"), Qt::LeftButton);
    }));
    EXPECT_EQ(open.lines(), odd);
}

TEST(MapPropertiesDialog, LevelWithoutMapLineDisablesItsBoxes) {
    OpenLevel open({"[7]", "no comma", "-1", "-1"});
    // The session is moved to level [7] explicitly. Its second line has no comma and so gives no
    // map line to read.
    open.session.load_level("[7]");
    MapPropertiesDialog dialog(nullptr, read_map_properties(open.doc, open.level));
    auto* ids = child<QComboBox>(&dialog, "mission_id_list");
    // The list is left empty as well as disabled; a level that can be read offers 18 numbers.
    EXPECT_EQ(ids->count(), 0);
    EXPECT_FALSE(ids->isEnabled());
    for (const char* name : {"description_box", "map_file_box", "cars_to_track_box"})
        EXPECT_FALSE(child<QLineEdit>(&dialog, name)->isEnabled()) << name;
    EXPECT_FALSE(child<QCheckBox>(&dialog, "cops_box")->isEnabled());
}

} // namespace
} // namespace morvex
