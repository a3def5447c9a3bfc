// The reference model of a 30000-line level: building it, following an edit,
// Find Uses and following a link, each next to one pass over the level's
// lines (every byte of every line read once), and the frame (16 ms) they
// must stay within.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "baseline.h"
#include "level_pass.h"
#include "level.h"
#include "script_model.h"

namespace morvex::bench {
namespace {

constexpr int objects = 20000;
constexpr int statements = 10000;
constexpr double frame_ms = 16.0;

// Objects, then statements that name objects and jump to each other, with a
// comment every hundred lines.
MissionDocument script_level() {
    std::vector<std::string> lines = {"[1]", "Bench Town, 22, nyc.cmp, 0,", "100 1 1 1 1 0"};
    // The column wraps every 256 objects and the row then steps on, so no two cars share a block:
    // object 300 stands at (44,1), object 19999 at (31,78).
    for (int i = 0; i < objects; ++i)
        lines.push_back(std::to_string(i) + " 1 (" + std::to_string(i % 256) + "," + std::to_string(i / 256 % 256) +
                        ",4) PARKED 22 90" + (i % 100 == 0 ? " { a car }" : ""));
    lines.push_back("-1");
    // Each statement jumps to the one after it and the last wraps round, 9999 to 0, so that every
    // jump has a statement to land on.
    for (int i = 0; i < statements; ++i)
        lines.push_back(std::to_string(i) + " DESTROY " + std::to_string(i % objects) + " " +
                        std::to_string((i + 1) % statements) + " -1 0 0  ");
    lines.push_back("-1");
    MissionDocument doc;
    start_document(doc, lines);
    return doc;
}

void report(benchmark::State& state, double seconds, double baseline) {
    state.counters["ms"] = seconds * 1e3;
    state.counters["one_pass_ms"] = baseline * 1e3;
    state.counters["ratio_to_one_pass"] = seconds / baseline;
    // The frame is only printed beside the figure; a slower run does not fail.
    state.counters["frame_ms"] = frame_ms;
}

void BM_BuildModel(benchmark::State& state) {
    const MissionDocument doc = script_level();
    const double baseline = one_pass_seconds(doc);
    // Starts above any real run, so that the first run replaces it.
    double best = 1e9;
    for (auto _ : state) {
        const auto start = Clock::now();
        ScriptModel model = ScriptModel::build(doc, "[1]");
        // The time is taken before the model goes out of scope, so freeing it is not in this
        // figure, though it is in the library's own time.
        best = std::min(best, seconds_since(start));
        benchmark::DoNotOptimize(model);
    }
    report(state, best, baseline);
}
BENCHMARK(BM_BuildModel)->Unit(benchmark::kMillisecond);

// One line of the program rewritten, and the model following it.
void BM_UpdateAfterLineEdit(benchmark::State& state) {
    MissionDocument doc = script_level();
    const double baseline = one_pass_seconds(doc);
    ScriptModel model = ScriptModel::build(doc, "[1]");
    const int at = doc.line_count - statements / 2;
    double best = 1e9;
    int round = 0;
    for (auto _ : state) {
        // The object named changes from run to run, so the update meets new text each time. The
        // rewrite comes before the clock starts and stays out of the best time.
        replace_line(doc, at, "77 DESTROY " + std::to_string(round++ % objects) + " 0 -1 0 0");
        const auto start = Clock::now();
        // One line taken away and one put in its place, at the same position.
        model.update(doc, at, 1, 1);
        best = std::min(best, seconds_since(start));
    }
    report(state, best, baseline);
}
BENCHMARK(BM_UpdateAfterLineEdit)->Unit(benchmark::kMillisecond);

// A line inserted in the middle of the objects, then removed again.
void BM_UpdateAfterInsert(benchmark::State& state) {
    MissionDocument doc = script_level();
    const double baseline = one_pass_seconds(doc);
    ScriptModel model = ScriptModel::build(doc, "[1]");
    ObjectTables tables;
    const int at = objects / 2;
    double best = 1e9;
    for (auto _ : state) {
        // Objects stop at 19999, so the number 30000 clashes with none of them.
        insert_line_at(doc, tables, at, "30000 (1,1,4) PARKED 1 0");
        const auto start = Clock::now();
        model.update(doc, at, 0, 1);
        best = std::min(best, seconds_since(start));
        state.PauseTiming();
        if (!remove_line_at(doc, tables, at)) state.SkipWithError("the inserted line was not removed");
        // The model must follow the removal too, or the next run would start from a model one line
        // longer than the document.
        model.update(doc, at, 1, 0);
        state.ResumeTiming();
    }
    report(state, best, baseline);
}
BENCHMARK(BM_UpdateAfterInsert)->Unit(benchmark::kMillisecond);

void BM_FindUses(benchmark::State& state) {
    const MissionDocument doc = script_level();
    const double baseline = one_pass_seconds(doc);
    const ScriptModel model = ScriptModel::build(doc, "[1]");
    double best = 1e9;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto uses = model.uses_of(4 + objects / 2);
        best = std::min(best, seconds_since(start));
        benchmark::DoNotOptimize(uses);
    }
    report(state, best, baseline);
}
BENCHMARK(BM_FindUses)->Unit(benchmark::kMillisecond);

void BM_FollowLink(benchmark::State& state) {
    const MissionDocument doc = script_level();
    const double baseline = one_pass_seconds(doc);
    const ScriptModel model = ScriptModel::build(doc, "[1]");
    const int at = doc.line_count - statements / 2;
    double best = 1e9;
    for (auto _ : state) {
        const auto start = Clock::now();
        // One run covers the whole line: listing its references and finding the targets of each.
        for (const Reference& ref : model.references(at)) benchmark::DoNotOptimize(model.targets(ref).size());
        best = std::min(best, seconds_since(start));
    }
    report(state, best, baseline);
}
BENCHMARK(BM_FollowLink)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace morvex::bench

BENCHMARK_MAIN();
