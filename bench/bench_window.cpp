// The editor's window on the 30000-object level of a full file, each figure from
// the input to the painted canvas, next to a baseline measured in the same run:
//  - with the Check Level window open: Undo and Redo, an arrow press, and
//    opening the window (baselines: the same input with the window closed, and
//    showing a bare window of the same size with an empty list; target 16 ms
//    each), and the time until the list is up to date again (against the
//    check alone; target about 100 ms);
//  - one Insert and one Delete, against a repaint of the icon's region alone,
//    with the pixels each painted (target: the icon's region);
//  - the zoom from 100 % to 400 %, against a full repaint at 400 % (target 8 ms
//    at the most);
//  - choosing a level until it is painted, against a full repaint of the
//    level (target 16 ms).
#include <benchmark/benchmark.h>

#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>
#include <QWidget>

#include "check_level_window.h"
#include "window_bench.h"

using namespace morvex;
using namespace morvex::bench;

namespace {

constexpr double frame_ms = 16.0;

void report(benchmark::State& state, const Runs& runs, const Runs& baseline, double target_ms) {
    state.counters["ms"] = runs.fastest() * 1e3;
    state.counters["median_ms"] = runs.median() * 1e3;
    state.counters["max_ms"] = runs.slowest() * 1e3;
    state.counters["baseline_ms"] = baseline.fastest() * 1e3;
    state.counters["ratio"] = runs.fastest() / baseline.fastest();
    state.counters["target_ms"] = target_ms;
}

// An arrow press on the map, as the keyboard sends it: the press and the
// release, then the events they lead to.
void press_arrow(MapCanvas& canvas, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &release);
    settle();
}

void open_check_window(EditorWindow& editor) { editor.trigger("check_level_tools_menu"); }

// Undo and redo of an inserted parked car with Check Level open, against the
// same with it closed.
void BM_CheckOpenUndoRedo(benchmark::State& state) {
    EditorWindow editor;
    editor.trigger("parked_insert_edit_menu");
    Runs open, closed;
    auto undo_redo = [&](Runs& runs) {
        runs.time([&] { editor.trigger("undo_edit_menu"); });
        runs.time([&] { editor.trigger("redo_edit_menu"); });
    };
    for (int i = 0; i < 10; ++i) undo_redo(closed);
    open_check_window(editor);
    if (!editor.window().check_level_window()) state.SkipWithError("Check Level did not open");
    for (auto _ : state) undo_redo(open);
    if (editor.messages() > 0) state.SkipWithError("a message came up");
    report(state, open, closed, frame_ms);
}
BENCHMARK(BM_CheckOpenUndoRedo)->Iterations(20)->Unit(benchmark::kMillisecond);

// An arrow press moving the selected parked car with Check Level open, against
// the same press with it closed. Left and right take turns, so that the car
// stays where it was.
void BM_CheckOpenArrowPress(benchmark::State& state) {
    EditorWindow editor;
    editor.canvas().select_object(ObjectKind::parked_car, 1, Qt::LeftButton);
    settle();
    Runs open, closed;
    bool left = true;
    auto press = [&](Runs& runs) {
        runs.time([&] { press_arrow(editor.canvas(), left ? Qt::Key_Left : Qt::Key_Right); });
        left = !left;
    };
    for (int i = 0; i < 40; ++i) press(closed);
    open_check_window(editor);
    editor.canvas().setFocus();
    for (auto _ : state) press(open);
    if (editor.messages() > 0) state.SkipWithError("a message came up");
    report(state, open, closed, frame_ms);
}
BENCHMARK(BM_CheckOpenArrowPress)->Iterations(40)->Unit(benchmark::kMillisecond);

// Tools > Check Level... from the menu item to the painted window, against
// showing a bare window of the same size holding an empty list. The window is
// closed between runs.
void BM_OpenCheckWindow(benchmark::State& state) {
    EditorWindow editor;
    Runs opening, bare;
    QSize size;
    for (auto _ : state) {
        opening.time([&] { open_check_window(editor); });
        CheckLevelWindow* check = editor.window().check_level_window();
        if (!check) {
            state.SkipWithError("Check Level did not open");
            break;
        }
        size = check->size();
        check->close();
        settle();
    }
    for (int i = 0; i < 20; ++i) {
        QWidget plain;
        auto* list = new QListWidget(&plain);
        (new QVBoxLayout(&plain))->addWidget(list);
        plain.resize(size);
        bare.time([&] {
            plain.show();
            settle();
        });
    }
    report(state, opening, bare, frame_ms);
}
BENCHMARK(BM_OpenCheckWindow)->Iterations(20)->Unit(benchmark::kMillisecond);

// Until Check Level's list is up to date: from Undo or Redo with the window
// open, and from opening the window, to the list showing the level as it stands
// (the check runs beside the interface), against the check of the level alone
// (check_level on the document). Target: about 100 ms.
void BM_CheckListUpToDate(benchmark::State& state) {
    const bool opening = state.range(0) == 1;
    EditorWindow editor;
    editor.trigger("parked_insert_edit_menu");
    Runs catching_up, check_alone;
    auto up_to_date = [&] {
        CheckLevelWindow* check = editor.window().check_level_window();
        while (check && check->checking()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        settle();
    };
    if (!opening) {
        open_check_window(editor);
        up_to_date();
    }
    bool undo = true;
    for (auto _ : state) {
        if (!editor.window().check_level_window() && !opening) {
            state.SkipWithError("Check Level did not open");
            break;
        }
        catching_up.time([&] {
            if (opening)
                open_check_window(editor);
            else
                editor.trigger(undo ? "undo_edit_menu" : "redo_edit_menu");
            up_to_date();
        });
        undo = !undo;
        if (opening) {
            if (CheckLevelWindow* check = editor.window().check_level_window()) check->close();
            settle();
        }
        check_alone.time([&] { benchmark::DoNotOptimize(check_level(editor.doc(), "[1]")); });
    }
    if (editor.messages() > 0) state.SkipWithError("a message came up");
    state.SetLabel(opening ? "opening the window" : "undo / redo");
    report(state, catching_up, check_alone, 100.0);
}
BENCHMARK(BM_CheckListUpToDate)->DenseRange(0, 1)->Iterations(20)->Unit(benchmark::kMillisecond);

// Insert > Parked Car, or Delete of the level's last parked car, from the menu
// item to the painted canvas, against a repaint of the icon's region alone. The
// step is undone, untimed, for the next run.
void BM_InsertDeleteRepaint(benchmark::State& state) {
    const bool insert = state.range(0) == 0;
    EditorWindow editor;
    MapCanvas& canvas = editor.canvas();
    PaintCounter painted(&canvas);
    Runs command, region;
    QRect icon;
    for (auto _ : state) {
        const int last = canvas.icon_count(ObjectKind::parked_car);
        if (!insert) {
            icon = canvas.icon_rect(ObjectKind::parked_car, last);
            canvas.select_object(ObjectKind::parked_car, last, Qt::LeftButton);
            settle();
        }
        painted.pixels = 0;
        command.time([&] { editor.trigger(insert ? "parked_insert_edit_menu" : "delete_edit_menu"); });
        state.counters["painted_px"] = static_cast<double>(painted.pixels);
        if (insert) icon = canvas.icon_rect(ObjectKind::parked_car, canvas.icon_count(ObjectKind::parked_car));
        editor.trigger("undo_edit_menu");
        region.time([&] { canvas.repaint(icon.adjusted(-1, -1, 1, 1)); });
    }
    if (editor.messages() > 0) state.SkipWithError("a message came up");
    state.SetLabel(insert ? "insert parked car" : "delete a parked car");
    report(state, command, region, frame_ms);
    state.counters["icon_region_px"] = static_cast<double>(icon.adjusted(-1, -1, 1, 1).width()) *
                                       icon.adjusted(-1, -1, 1, 1).height();
}
BENCHMARK(BM_InsertDeleteRepaint)->DenseRange(0, 1)->Iterations(30)->Unit(benchmark::kMillisecond);

// View > Zoom > 400 % from the menu item to the painted canvas, against a full
// repaint of the canvas at 400 %. The way back to 100 % is not timed.
void BM_ZoomToFourHundred(benchmark::State& state) {
    EditorWindow editor;
    Runs zoom, repaint;
    for (auto _ : state) {
        zoom.time([&] { editor.trigger("four_zoom_view_menu"); });
        repaint.time([&] { editor.canvas().repaint(); });
        editor.trigger("one_zoom_view_menu");
    }
    report(state, zoom, repaint, 8.0);
}
BENCHMARK(BM_ZoomToFourHundred)->Iterations(30)->Unit(benchmark::kMillisecond);

// Level [1] chosen: from the window's taking the level to the painted canvas,
// against a full repaint of the loaded level. The icons are cleared, untimed,
// before each run, as a newly read file leaves the canvas.
void BM_ChooseLevel(benchmark::State& state) {
    EditorWindow editor;
    Runs choose, repaint;
    for (auto _ : state) {
        editor.canvas().clear_icons();
        settle();
        choose.time([&] {
            editor.window().load_level(QStringLiteral("[1]"));
            settle();
        });
        repaint.time([&] { editor.canvas().repaint(); });
    }
    if (editor.icons() != window_level_objects) state.SkipWithError("the level was not loaded");
    report(state, choose, repaint, frame_ms);
}
BENCHMARK(BM_ChooseLevel)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return run_window_benches(argc, argv); }
