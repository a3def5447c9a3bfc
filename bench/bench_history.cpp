// Undo and redo of a kill frenzy written into the first level (200 parked cars
// and 300 statements) of a file near the line limit. Each takes back or does
// again the run's three openings, so its cost is set against one pass over the
// line table measured in the same run (each line moved one place), and against
// that pass plus the rescan of the level the window does after it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "change_record.h"
#include "document_bench.h"
#include "kill_frenzy.h"
#include "level.h"

namespace {

using morvex::bench::Clock;
using morvex::bench::file_lines;
using morvex::bench::seconds_since;

// The fastest of a few passes, each moving every line of the file one place.
double line_table_pass(const morvex::MissionDocument& doc) {
    std::vector<std::string> table = doc.mission_lines.get().texts(0, morvex::table_size);
    const int n = doc.line_count;
    double best = 1e9;
    for (int round = 0; round < 15; ++round) {
        const auto start = Clock::now();
        std::string last = std::move(table[static_cast<size_t>(n)]);
        for (int i = n; i > 1; --i) table[static_cast<size_t>(i)] = std::move(table[static_cast<size_t>(i - 1)]);
        table[1] = std::move(last);
        benchmark::DoNotOptimize(table.data());
        best = std::min(best, seconds_since(start));
    }
    return best;
}

double level_rescan(const morvex::MissionDocument& doc) {
    double best = 1e9;
    for (int round = 0; round < 15; ++round) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(morvex::scan_level(doc, "[1]"));
        best = std::min(best, seconds_since(start));
    }
    return best;
}

void run(benchmark::State& state, std::uint8_t style) {
    morvex::MissionDocument doc = morvex::bench::big_file(201, 300);
    morvex::LevelState level = morvex::loaded_level("[1]", morvex::scan_level(doc, "[1]"));
    morvex::KillFrenzyRequest request;
    request.kf_type = style;
    morvex::ChangeRecord step;
    {
        morvex::ChangeRecording recording(doc);
        if (!morvex::generate_kill_frenzy(doc, level, request).ok()) state.SkipWithError("refused");
        step = recording.finish();
    }
    const double pass = line_table_pass(doc);
    const double rescan = level_rescan(doc);

    double undo_total = 0, redo_total = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        step.undo(doc, level);
        undo_total += seconds_since(start);
        start = Clock::now();
        step.redo(doc, level);
        redo_total += seconds_since(start);
        benchmark::DoNotOptimize(doc.line(1).data());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["lines"] = file_lines;
    state.counters["step_bytes"] = static_cast<double>(step.memory_bytes());
    state.counters["pass_ms"] = pass * 1e3;
    state.counters["rescan_ms"] = rescan * 1e3;
    state.counters["undo_ms"] = undo_total / n * 1e3;
    state.counters["redo_ms"] = redo_total / n * 1e3;
    state.counters["undo_over_pass"] = undo_total / n / pass;
    state.counters["redo_over_pass"] = redo_total / n / pass;
    // The target: undo (or redo) and the rescan within three passes and the rescan.
    state.counters["undo_rescan_over_target"] = (undo_total / n + rescan) / (3 * pass + rescan);
    state.counters["redo_rescan_over_target"] = (redo_total / n + rescan) / (3 * pass + rescan);
}

void BM_KillFrenzyUndoRedoPowerup(benchmark::State& state) { run(state, 1); }
void BM_KillFrenzyUndoRedoTank(benchmark::State& state) { run(state, 2); }

} // namespace

BENCHMARK(BM_KillFrenzyUndoRedoPowerup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KillFrenzyUndoRedoTank)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
