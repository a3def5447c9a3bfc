// A kill frenzy written into a 30000-object level at the top of a file near the
// line limit, against one memmove of the line table in the same run: the run
// moves every line of the file below the level's last object, once.
#include <benchmark/benchmark.h>

#include "change_record.h"
#include "document_bench.h"
#include "kill_frenzy.h"

using namespace morvex;
using namespace morvex::bench;

namespace {

// Each run is recorded, as the editor records a command, and taken back
// (untimed) from its record, which leaves the file as it was loaded.
void run(benchmark::State& state, std::uint8_t style) {
    const MissionDocument original = big_file();
    MissionDocument doc = original;
    const LevelState loaded = bench_level(doc);
    LevelState level = loaded;
    KillFrenzyRequest request;
    request.kf_type = style;
    int moved_reports = 0;
    FrenzyProgress progress;
    progress.moved = [&moved_reports](int, int, bool) { ++moved_reports; };
    EditTimer timer(state);
    size_t record_bytes = 0;
    for (auto _ : state) {
        KillFrenzyResult result;
        ChangeRecord record;
        timer.time([&] {
            ChangeRecording recording(doc);
            result = generate_kill_frenzy(doc, level, request, progress);
            record = recording.finish();
        });
        if (!result.ok()) state.SkipWithError("refused");
        record_bytes = record.memory_bytes();
        record.undo(doc, level);
        level = loaded;
        // Taking a step back drops the level's numbers; the level as loaded has them.
        level_numbers(doc, level.level_line);
    }
    timer.report();
    if (!(doc.mission_lines == original.mission_lines)) state.SkipWithError("undo left a different file");
    state.counters["lines"] = file_lines;
    state.counters["record_bytes"] = static_cast<double>(record_bytes);
    state.counters["progress_reports_per_run"] = benchmark::Counter(
        static_cast<double>(moved_reports) / static_cast<double>(state.iterations()));
}

void BM_KillFrenzyPowerup(benchmark::State& state) { run(state, 1); }
void BM_KillFrenzyTank(benchmark::State& state) { run(state, 2); }

} // namespace

BENCHMARK(BM_KillFrenzyPowerup)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KillFrenzyTank)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
