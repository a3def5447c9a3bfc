#pragma once

// What the window benches share: the real main window with level [1] of a full
// file (59900 lines, 30000 objects in level [1]) loaded through the command line
// and the level chooser, as a user opens it; the timing of a command from its
// action to the painted canvas; and the sorting of the runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTimer>

#include "application_font.h"
#include "baseline.h"
#include "level.h"
#include "level_chooser.h"
#include "main_window.h"
#include "map_canvas.h"
#include "mission_bench_bytes.h"
#include "prompts.h"

namespace morvex::bench {

constexpr int window_level_objects = 30000;

// Runs the events that are waiting, paints included, as the event loop does
// between two inputs.
inline void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// The full file, written once per run to a temporary file.
inline const std::string& full_file_path() {
    static const std::string path = [] {
        const std::string bytes = mission_bench_bytes(window_level_objects, 1200, 59900);
        std::string name = "/tmp/morvex-bench-window-XXXXXX";
        ::close(::mkstemp(name.data()));
        std::ofstream(name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return name;
    }();
    return path;
}

// Adds up the pixels of the paints a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    long pixels = 0;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                pixels += static_cast<long>(r.width()) * r.height();
        }
        return false;
    }
};

// Answers Yes to every question (Delete asks before it deletes) and OK to
// every other message, and counts the messages that were not questions: a
// bench that meets one measures something else than it means to.
class BenchPrompts : public Prompts {
public:
    int messages = 0;
    Button message(QWidget*, const MessageRequest& request) override {
        if (request.buttons != ButtonSet::ok) return Button::yes;
        ++messages;
        std::fprintf(stderr, "message: %s\n", request.text.toLocal8Bit().constData());
        return Button::ok;
    }
    std::optional<QString> choose_file(QWidget*, const FileRequest&) override { return std::nullopt; }
    void end_program(int) override {}
};

// The main window over the full file, level [1] loaded and painted.
class EditorWindow {
public:
    EditorWindow() {
        app_.prompts = &prompts_;
        start_program(app_, QString::fromStdString(full_file_path()));
        window_ = std::make_unique<MainWindow>(session_, app_);
        QTimer::singleShot(0, [] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* chooser = qobject_cast<LevelChooser*>(top)) {
                    chooser->option(1)->click();
                    chooser->edit_button()->click();
                }
        });
        window_->start_up();
        settle();
        window_->activateWindow();
        window_->window_activated();
        settle();
    }

    MainWindow& window() { return *window_; }
    int messages() const { return prompts_.messages; }
    MapCanvas& canvas() { return *window_->canvas(); }
    const MissionDocument& doc() const { return session_.document(); }
    const LevelState& level() const { return session_.level(); }
    int icons() const {
        int n = 0;
        for (ObjectKind kind : object_kinds) n += window_->canvas()->icon_count(kind);
        return n;
    }
    // Triggers the menu item and runs the events it leads to, the paint included.
    void trigger(const char* item) {
        window_->action(QLatin1String(item))->trigger();
        settle();
    }

private:
    DocumentSession session_;
    BenchPrompts prompts_;
    AppState app_;
    std::unique_ptr<MainWindow> window_;
};

// The runs of one figure, in seconds.
class Runs {
public:
    template <class Work>
    void time(Work&& work) {
        const auto start = Clock::now();
        work();
        seconds_.push_back(seconds_since(start));
    }
    bool empty() const { return seconds_.empty(); }
    double fastest() const { return *std::min_element(seconds_.begin(), seconds_.end()); }
    double slowest() const { return *std::max_element(seconds_.begin(), seconds_.end()); }
    double median() const {
        std::vector<double> sorted = seconds_;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }

private:
    std::vector<double> seconds_;
};

// Sets the program up as the editor's main() does, with settings that never
// touch the user's, and the build folder as the folder the pictures are
// found in; then runs the benches.
inline int run_window_benches(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    char settings[] = "/tmp/morvex-bench-settings-XXXXXX";
    if (::mkdtemp(settings)) qputenv("XDG_CONFIG_HOME", settings);
    QApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Morvex"));
    QCoreApplication::setApplicationName(QStringLiteral("Morvex"));
    use_application_font();
#ifdef MORVEX_BUILD_DIR
    QDir::setCurrent(QStringLiteral(MORVEX_BUILD_DIR));
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(full_file_path().c_str());
    QDir(QString::fromLocal8Bit(settings)).removeRecursively();
    return 0;
}

} // namespace morvex::bench
