// Undo and redo of one step on the 30000-object level of a file near the line
// limit, each set against the table pass measured in the same run (one memmove
// of the line table's own entries, the least a step that shifts the lines can
// cost):
//  - in the document: the step's record taken back and done again, as the
//    history does it (target: 2 x the table pass);
//  - in the window: Edit > Undo and Edit > Redo from the menu item to the
//    painted canvas, with everything the window does after the document's part
//    (object tables, icons, selection; target: 1 ms).
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "change_record.h"
#include "document_bench.h"
#include "kill_frenzy.h"
#include "level.h"
#include "object_edits.h"
#include "window_bench.h"

using namespace morvex;
using namespace morvex::bench;

namespace {

constexpr double document_target_ratio = 2.0;
constexpr double window_target_ms = 1.0;

// A step of the document: what it does, recorded as a command records it.
struct DocumentStepCase {
    const char* name;
    std::function<bool(MissionDocument&, LevelState&)> edit;
};

const DocumentStepCase document_steps[] = {
    {"insert parked car", [](MissionDocument& doc, LevelState& level) {
         return insert_object(doc, level, InsertKind::parked).inserted;
     }},
    {"delete the first parked car", [](MissionDocument& doc, LevelState& level) {
         delete_object(doc, level, ObjectKind::parked_car, 1);
         return true;
     }},
    {"kill frenzy, powerup", [](MissionDocument& doc, LevelState& level) {
         KillFrenzyRequest request;
         request.kf_type = 1;
         return generate_kill_frenzy(doc, level, request).ok();
     }},
};

void BM_DocumentUndoRedo(benchmark::State& state) {
    const DocumentStepCase& step_case = document_steps[state.range(0)];
    MissionDocument doc = big_file();
    LevelState level = bench_level(doc);
    ChangeRecord step;
    {
        ChangeRecording recording(doc);
        if (!step_case.edit(doc, level)) state.SkipWithError("the step changed nothing");
        step = recording.finish();
    }
    const double pass_before = table_pass_seconds();
    Runs undo, redo;
    for (auto _ : state) {
        undo.time([&] { step.undo(doc, level); });
        redo.time([&] { step.redo(doc, level); });
        benchmark::DoNotOptimize(doc.line(1).data());
    }
    const double pass = std::min(pass_before, table_pass_seconds());
    state.SetLabel(step_case.name);
    state.counters["step_bytes"] = static_cast<double>(step.memory_bytes());
    state.counters["undo_us"] = undo.fastest() * 1e6;
    state.counters["redo_us"] = redo.fastest() * 1e6;
    state.counters["undo_median_us"] = undo.median() * 1e6;
    state.counters["redo_median_us"] = redo.median() * 1e6;
    state.counters["table_pass_us"] = pass * 1e6;
    state.counters["undo_ratio"] = undo.fastest() / pass;
    state.counters["redo_ratio"] = redo.fastest() / pass;
    state.counters["target"] = document_target_ratio;
}
BENCHMARK(BM_DocumentUndoRedo)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The command a window step makes, from the menu: Insert > Parked Car, or
// Delete with the level's first parked car selected.
void make_window_step(EditorWindow& editor, int which) {
    if (which == 0) {
        editor.trigger("parked_insert_edit_menu");
    } else {
        editor.canvas().select_object(ObjectKind::parked_car, 1, Qt::LeftButton);
        editor.trigger("delete_edit_menu");
    }
}

void BM_WindowUndoRedo(benchmark::State& state) {
    EditorWindow editor;
    const int icons = editor.icons();
    make_window_step(editor, static_cast<int>(state.range(0)));
    if (editor.icons() == icons) state.SkipWithError("the command changed nothing");
    const double pass_before = table_pass_seconds();
    Runs undo, redo;
    for (auto _ : state) {
        undo.time([&] { editor.trigger("undo_edit_menu"); });
        redo.time([&] { editor.trigger("redo_edit_menu"); });
    }
    if (editor.icons() == icons || editor.messages() > 0) state.SkipWithError("redo did not bring the step back");
    const double pass = std::min(pass_before, table_pass_seconds());
    state.SetLabel(state.range(0) == 0 ? "insert parked car" : "delete a parked car");
    state.counters["undo_ms"] = undo.fastest() * 1e3;
    state.counters["redo_ms"] = redo.fastest() * 1e3;
    state.counters["undo_median_ms"] = undo.median() * 1e3;
    state.counters["redo_median_ms"] = redo.median() * 1e3;
    state.counters["undo_max_ms"] = undo.slowest() * 1e3;
    state.counters["redo_max_ms"] = redo.slowest() * 1e3;
    state.counters["table_pass_us"] = pass * 1e6;
    state.counters["undo_ratio"] = undo.fastest() / pass;
    state.counters["redo_ratio"] = redo.fastest() / pass;
    state.counters["target_ms"] = window_target_ms;
}
BENCHMARK(BM_WindowUndoRedo)->DenseRange(0, 1)->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return run_window_benches(argc, argv); }
