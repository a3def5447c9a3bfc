#pragma once

// A fresh main window over fresh program state, with scripted prompts, private
// settings and a folder for the mission files a test writes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTimer>
#include <QUndoStack>

#include "level.h"
#include "level_chooser.h"
#include "main_window.h"
#include "map_canvas.h"
#include "scripted_prompts.h"
#include "test_files.h"

namespace morvex::test {

inline QSettings settings() {
    return QSettings(QSettings::defaultFormat(), QSettings::UserScope, QStringLiteral("Morvex"), QStringLiteral("Morvex"));
}

// Waits, running events, until the condition holds or a second has passed.
inline bool wait_until(const std::function<bool()>& condition, int ms = 1000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A small level file: level 1 with three parked cars, a player and a trigger
// (the second car on the same block as the first, the trigger half over them),
// and level 1104.
inline std::string two_level_file() {
    return crlf({"[1]", "Test Run, 22, nyc.cmp, 0,", "100 1 1 1 1 0",
                 "1 (0,0,0) TARGET_SCORE 5000 0", "5 1 (10,20,4) PARKED 3 0", "6 1 (10,20,4) PARKED 4 0",
                 "7 (128,128,4) PLAYER 0 256", "8 1 (200,40,2) PARKED 7 270", "9 (11,21,4) TRIGGER 40 2",
                 "-1", "20 DONOWT 0 0 0 0 0", "-1", "[1104]", "Beach, 22, sanb.cmp, 0,", "80 1 1 1 0 0",
                 "2 1 (5,5,4) POWERUP 3 1", "-1", "30 DONOWT 0 0 0 0 0", "-1"});
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings s = settings();
        s.clear();
        s.setValue(QStringLiteral("Install/InstallTo"), QStringLiteral(MORVEX_BUILD_DIR));
        s.sync();
        app.prompts = &prompts;
    }
    void TearDown() override {
        chooser_drivers.clear();
        QApplication::processEvents();
        window.reset();
        QApplication::processEvents();
    }

    MainWindow& make_window() {
        window = std::make_unique<MainWindow>(session, app);
        return *window;
    }
    QAction* item(const char* name) const {
        QAction* found = window->action(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    std::string write_file(const std::string& name, const std::string& bytes) const {
        const std::string path = dir.file(name);
        write_bytes(path, bytes);
        return path;
    }

    // The next chooser that opens is handed to `drive`; whatever `drive` leaves
    // open is closed, so a test never hangs on it. Returns how many opened.
    void on_chooser(std::function<void(LevelChooser&)> drive) {
        chooser_drivers.push_back(std::move(drive));
        arm_chooser_watch();
    }
    static void pick(LevelChooser& chooser, int option) {
        chooser.option(option)->click();
        chooser.edit_button()->click();
    }
    // Opens `path` through File > Open and edits level option `option`.
    void open_level(const std::string& path, int option = 1) {
        prompts.chosen_files.push_back(QString::fromStdString(path));
        on_chooser([option](LevelChooser& c) { pick(c, option); });
        window->open_file();
        activate();
    }
    // Line `i` becomes `text` as an edit of the user would make it: one step.
    void edit_line(int i, const std::string& text) {
        EditStep step(session, QStringLiteral("Edit Line"));
        replace_line(step.document(), i, text);
        step.commit();
    }
    // The history says the document differs from its file (true) or matches it
    // (false), whatever its lines hold: a change the tests need not spell out.
    void mark_modified(bool modified) {
        if (modified) session.history()->resetClean();
        else session.history()->setClean();
    }
    // The window becomes the active window again, as after a modal dialog.
    void activate() {
        window->show();
        QApplication::setActiveWindow(window.get());
        window->window_activated();
        QApplication::processEvents();
    }

    std::vector<std::function<void(LevelChooser&)>> chooser_drivers;
    int choosers_seen = 0;
    TempDir dir;
    DocumentSession session;
    const MissionDocument& doc = session.document();
    const LevelState& level = session.level();
    AppState app;
    ScriptedPrompts prompts;
    std::unique_ptr<MainWindow> window;

private:
    void arm_chooser_watch() {
        QTimer::singleShot(0, [this] {
            auto* chooser = qobject_cast<LevelChooser*>(QApplication::activeModalWidget());
            if (!chooser) {
                if (!chooser_drivers.empty()) arm_chooser_watch();
                return;
            }
            ++choosers_seen;
            // The user sees the chooser only once it is the active window and
            // the main window has heard that it no longer is.
            wait_until([chooser] { return chooser->isActiveWindow(); }, 500);
            QApplication::processEvents();
            auto drive = std::move(chooser_drivers.front());
            chooser_drivers.erase(chooser_drivers.begin());
            drive(*chooser);
            if (chooser->isVisible()) chooser->done(0);
        });
    }
};

} // namespace morvex::test
