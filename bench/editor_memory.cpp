// The editor's memory and its zoom, measured on the real main window.
//
//   editor_memory write FILE   writes a full mission file: 59900 lines, level
//                              [1] with 30000 objects, the other levels smaller
//   editor_memory document FILE  the line table and the level scan alone, no window
//   editor_memory bare         a bare Qt main window of the editor's size
//   editor_memory editor FILE  the editor with FILE's level [1] loaded through
//                              the command line and the level chooser, zoomed
//                              to 400 % and back ten times
//
// `bare` and `editor` print their resident memory (now and at its peak, in
// kB); `editor` also prints how long the zoom to 400 % took from the command
// to the painted canvas. bench/editor_memory.sh runs the three and compares.
//
// To see where the memory goes: with EDITOR_MEMORY_SMAPS=PREFIX each printed
// moment also writes the process's /proc/self/smaps to PREFIX.MOMENT and
// glibc's malloc_info to PREFIX.MOMENT.malloc; EDITOR_MEMORY_EXIT_AT_ZOOMED=1
// ends the run at the zoomed moment without freeing anything, so that a heap
// profiler (heaptrack) lists what is held then as not freed. With
// EDITOR_MEMORY_SHOT=PREFIX (under an X server) the screen is taken at 100,
// 200 and 400 % and at 100 % again into PREFIX-ZOOM.png before the zoom runs.
#include <algorithm>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include "application_font.h"
#include "level.h"
#include "mission_bench_bytes.h"
#include "level_chooser.h"
#include "main_window.h"
#include "map_canvas.h"
#include "qt_prompts.h"

namespace {

// "VmRSS" and "VmHWM" of this process, in kB.
long status_kb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    return -1;
}

void print_memory(const char* what) {
    if (const char* dump = std::getenv("EDITOR_MEMORY_SMAPS")) {
        std::ifstream in("/proc/self/smaps", std::ios::binary);
        std::ofstream out(std::string(dump) + "." + what, std::ios::binary);
        out << in.rdbuf();
#if defined(__GLIBC__)
        if (FILE* f = std::fopen((std::string(dump) + "." + what + ".malloc").c_str(), "w")) {
            malloc_info(0, f);
            std::fclose(f);
        }
#endif
    }
    std::printf("%s rss_kb %ld peak_kb %ld anon_kb %ld file_kb %ld\n", what, status_kb("VmRSS"), status_kb("VmHWM"),
                status_kb("RssAnon"), status_kb("RssFile"));
}

void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

int write_file(const char* path) {
    const std::string bytes = morvex::bench::mission_bench_bytes(30000, 1200, 59900);
    const int lines = 59900;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::printf("file_bytes %zu lines %d\n", bytes.size(), lines);
    return 0;
}

// The document alone: the file read into its line table, level [1] scanned.
int document_only(const char* path) {
    print_memory("start");
    morvex::MissionDocument doc;
    const auto outcome = morvex::read_mission_file(doc, path);
    (void)outcome;
    print_memory("document");
    const morvex::LevelScan scan = morvex::scan_level(doc, "[1]");
    std::printf("scanned %zu\n", scan.objects.size());
    print_memory("scanned");
    return 0;
}

int bare_window() {
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&File"));
    auto* client = new QWidget(&window);
    client->setFixedSize(512, 512);
    window.setCentralWidget(client);
    window.show();
    settle();
    window.repaint();
    settle();
    print_memory("bare");
    return 0;
}

int editor(const char* path) {
    morvex::DocumentSession session;
    morvex::QtPrompts prompts;
    morvex::AppState app;
    app.prompts = &prompts;
    morvex::start_program(app, QString::fromLocal8Bit(path));
    morvex::MainWindow window(session, app);
    print_memory("window");
    // The level chooser opens over the window as the file is read: level [1], Edit.
    QTimer::singleShot(0, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* chooser = qobject_cast<morvex::LevelChooser*>(top)) {
                chooser->option(1)->click();
                chooser->edit_button()->click();
            }
    });
    window.start_up();
    settle();
    window.activateWindow();
    window.window_activated();
    settle();
    const int objects = [&] {
        int n = 0;
        for (morvex::ObjectKind kind : morvex::object_kinds) n += window.canvas()->icon_count(kind);
        return n;
    }();
    std::printf("objects %d background %d\n", objects, window.canvas()->has_background() ? 1 : 0);
    print_memory("loaded");
    // What the document itself holds: the editor's data, not Qt's.
    std::printf("line_table_kb %zu\n", session.document().mission_lines.get().memory_bytes() / 1024);

    QAction* four = window.action(QStringLiteral("four_zoom_view_menu"));
    QAction* one = window.action(QStringLiteral("one_zoom_view_menu"));
    if (const char* shot = std::getenv("EDITOR_MEMORY_SHOT")) {
        // The screen as the window system shows it at each zoom (a run under
        // an X server with `import` at hand), to compare builds by.
        QAction* two = window.action(QStringLiteral("two_zoom_view_menu"));
        for (auto [zoom, item] : {std::pair{100, one}, std::pair{200, two}, std::pair{400, four}, std::pair{101, one}}) {
            item->trigger();
            for (int i = 0; i < 20; ++i) {
                settle();
                QThread::msleep(10);
            }
            const QByteArray command = "import -window root " + QByteArray(shot) + "-" + QByteArray::number(zoom) + ".png";
            if (std::system(command.constData()) != 0) std::fprintf(stderr, "could not run: %s\n", command.constData());
        }
    }
    std::vector<double> times;
    for (int run = 0; run < 10; ++run) {
        QElapsedTimer timer;
        timer.start();
        four->trigger();
        window.canvas()->repaint();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        settle();
        one->trigger();
        window.canvas()->repaint();
        settle();
    }
    four->trigger();
    window.canvas()->repaint();
    settle();
    std::sort(times.begin(), times.end());
    std::printf("zoom_to_400_ms median %.2f max %.2f\n", times[times.size() / 2], times.back());
    print_memory("zoomed");
    if (std::getenv("EDITOR_MEMORY_EXIT_AT_ZOOMED")) std::_Exit(0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "write" && argc == 3) return write_file(argv[2]);
    if (mode == "document" && argc == 3) return document_only(argv[2]);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The run never touches the user's settings.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Morvex"));
    QCoreApplication::setApplicationName(QStringLiteral("Morvex"));
    // The program's own font, as the editor sets it at start: both runs pay
    // for the same font.
    morvex::use_application_font();
    if (mode == "bare") return bare_window();
    if (mode == "editor" && argc == 3) return editor(argv[2]);
    std::fprintf(stderr, "usage: editor_memory write FILE | document FILE | bare | editor FILE\n");
    return 2;
}
