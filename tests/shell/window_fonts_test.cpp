// Every window and dialog shows the program's one font, Arial 8.25, whatever
// font the desktop gives, and the frames' titles fit their frames.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>

#include "about_box.h"
#include "application_font.h"
#include "check_level_window.h"
#include "help_window.h"
#include "kill_frenzy_wizard.h"
#include "level_chooser.h"
#include "map_properties_dialog.h"
#include "map_properties_model.h"
#include "program_code_window.h"
#include "properties_dialog.h"
#include "scripted_prompts.h"
#include "status_window.h"

namespace morvex {
namespace {

MissionDocument level_document() {
    const std::vector<std::string> lines = {
        "[1]", "Harbour Run, 22, nyc.cmp, 0,", "100 1 1 1 1 0", "1 (0,0,0) TARGET_SCORE 50000 0",
        "2 (0,0,0) MISSION_TOTAL 6 0", "3 (0,0,0) MISSION_NORMAL 4 0", "4 (0,0,0) MISSION_SECRET 2 0",
        "10 (128,128,4) PLAYER 0 256", "11 1 (5,6,2) POWERUP 15 20", "-1", "40 DONOWT 0 0 0 0 0", "-1"};
    MissionDocument doc;
    start_document(doc, lines);
    return doc;
}

// One of each window, built as the program builds it.
struct Windows {
    MissionDocument doc = level_document();
    LevelState level;
    test::ScriptedPrompts prompts;
    std::vector<std::unique_ptr<QWidget>> all;

    Windows() {
        set_level_header(doc, level, "[1]", 1);
        level.object_tables.of(ObjectKind::powerup).push_back(11);
        LevelPresence present{};
        present.fill(true);
        all.push_back(std::make_unique<LevelChooser>(nullptr, present, prompts));
        all.push_back(std::make_unique<MapPropertiesDialog>(nullptr, read_map_properties(doc, level)));
        all.push_back(std::make_unique<AboutBox>(nullptr));
        all.push_back(std::make_unique<StatusWindow>());
        all.push_back(std::make_unique<ProgramCodeWindow>(nullptr, doc, 1));
        all.push_back(std::make_unique<PropertiesDialog>(*read_properties_line(doc.line(9), ObjectKind::powerup)));
        all.push_back(std::make_unique<KillFrenzyWizard>(nullptr, doc, level, QString(), prompts));
        all.push_back(std::make_unique<HelpWindow>());
        all.push_back(std::make_unique<CheckLevelWindow>(nullptr, doc, level, [] { return nullptr; }));
    }
};

// The headings that have their own size, in the same family.
const std::set<QString> headings = {"created_by_label", "Label1", "Label2"};

std::string name_of(const QWidget* w) {
    return (w->window()->objectName() + "/" + w->objectName() + " (" + w->metaObject()->className() + ")")
        .toStdString();
}

// Room between a frame's title and the frame's right edge, in pixels.
int room_right_of_title(const QGroupBox& box) {
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = box.title();
    option.lineWidth = 1;
    option.textAlignment = box.alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect title =
        box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
    return box.width() - 1 - title.left() - box.fontMetrics().horizontalAdvance(box.title());
}

class WindowFontTest : public testing::Test {
protected:
    // The desktop's own font is something else; the program sets its own.
    void SetUp() override {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        use_application_font();
    }
    void TearDown() override { QApplication::setFont(usual); }
    const QFont usual = QApplication::font();
};

TEST_F(WindowFontTest, EveryWindowAndControlIsInArial825) {
    EXPECT_EQ(QApplication::font().family(), "Arial");
    EXPECT_DOUBLE_EQ(QApplication::font().pointSizeF(), 8.25);
    Windows windows;
    for (const auto& window : windows.all) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get())) << name_of(window.get());
        QList<QWidget*> widgets = window->findChildren<QWidget*>();
        widgets.push_back(window.get());
        for (const QWidget* w : widgets) {
            EXPECT_EQ(w->font().family(), "Arial") << name_of(w);
            if (!headings.contains(w->objectName())) {
                EXPECT_DOUBLE_EQ(w->font().pointSizeF(), 8.25) << name_of(w);
            }
        }
    }
}

// A frame's title stands clear of the frame's right edge.
TEST_F(WindowFontTest, FrameTitlesFitTheirFrames) {
    Windows windows;
    for (const auto& window : windows.all) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        for (const QGroupBox* box : window->findChildren<QGroupBox*>()) {
            if (box->title().isEmpty() || !box->isVisible()) continue;
            EXPECT_GE(room_right_of_title(*box), 4) << name_of(box) << " \"" << box->title().toStdString() << "\"";
        }
    }
}

// With MORVEX_SHOW_DIALOGS=seconds each window stays on screen for a screenshot.
TEST_F(WindowFontTest, ShownForALook) {
    const int seconds = qEnvironmentVariableIntValue("MORVEX_SHOW_DIALOGS");
    if (seconds <= 0) GTEST_SKIP() << "set MORVEX_SHOW_DIALOGS to look at the windows";
    Windows windows;
    for (const auto& window : windows.all) {
        window->move(20, 20);
        window->show();
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < seconds * 1000) QTest::qWait(50);
        // The Properties dialog once more with its Class list open.
        if (auto* combo = window->findChild<QComboBox*>("Combo1"); combo && combo->isEditable()) {
            combo->showPopup();
            timer.restart();
            while (timer.elapsed() < seconds * 1000) QTest::qWait(50);
            combo->hidePopup();
        }
        window->hide();
    }
}

} // namespace
} // namespace morvex
