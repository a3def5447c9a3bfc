/*
 * Loads a small level into a session, then builds the windows over it and keeps them in one list,
 * so that a test can go through them as plain widgets. The session has to be filled first, because
 * several constructors take the document, the level or values read from them.
 */
#pragma once

// One of each of the program's windows and dialogs, built as the program
// builds them, over a small level of their own.
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "about_box.h"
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

namespace morvex::test {

inline std::vector<std::string> level_document() {
    const std::vector<std::string> lines = {
        "[1]", "Harbour Run, 22, nyc.cmp, 0,", "100 1 1 1 1 0", "1 (0,0,0) TARGET_SCORE 50000 0",
        "2 (0,0,0) MISSION_TOTAL 6 0", "3 (0,0,0) MISSION_NORMAL 4 0", "4 (0,0,0) MISSION_SECRET 2 0",
        "10 (128,128,4) PLAYER 0 256", "11 1 (5,6,2) POWERUP 15 20", "-1", "40 DONOWT 0 0 0 0 0", "-1"};
    return lines;
}

// One of each window, built as the program builds it.
struct Windows {
    // Declared first so that the references below bind to a living object, and so that it is
    // destroyed last, after the windows and the prompts they were given.
    DocumentSession session;
    const MissionDocument& doc = session.document();
    const LevelState& level = session.level();
    test::ScriptedPrompts prompts;
    std::vector<std::unique_ptr<QWidget>> all;

    Windows() {
        session.start_new(level_document());
        session.load_level("[1]");
        // Marks each level as present for the chooser.
        LevelPresence present{};
        present.fill(true);
        all.push_back(std::make_unique<LevelChooser>(nullptr, present, prompts));
        all.push_back(std::make_unique<MapPropertiesDialog>(nullptr, read_map_properties(doc, level)));
        all.push_back(std::make_unique<AboutBox>(nullptr));
        all.push_back(std::make_unique<StatusWindow>());
        all.push_back(std::make_unique<ProgramCodeWindow>(nullptr, doc, 1));
        all.push_back(std::make_unique<PropertiesDialog>(*read_properties_line(doc.line(9), ObjectKind::powerup)));
        all.push_back(std::make_unique<KillFrenzyWizard>(nullptr, session, QString(), prompts));
        all.push_back(std::make_unique<HelpWindow>());
        all.push_back(std::make_unique<CheckLevelWindow>(nullptr, session));
    }
};

} // namespace morvex::test
