// A kill frenzy written into a 30000-object level at the top of a file near the
// line limit, against one memmove of the line table in the same run: the run
// moves almost every line of the file below the level's last object.
#include <benchmark/benchmark.h>

#include "document_bench.h"
#include "kill_frenzy.h"

using namespace morvex;
using namespace morvex::bench;

namespace {

void run(benchmark::State& state, std::uint8_t style) {
    const MissionDocument original = big_file();
    const LevelState loaded = bench_level(original);
    MissionDocument doc = original;
    LevelState level = loaded;
    KillFrenzyRequest request;
    request.kf_type = style;
    int moved_reports = 0;
    FrenzyProgress progress;
    progress.moved = [&moved_reports](int, int, bool) { ++moved_reports; };
    EditTimer timer(state);
    for (auto _ : state) {
        KillFrenzyResult result;
        timer.time([&] { result = generate_kill_frenzy(doc, level, request, progress); });
        if (!result.ok()) state.SkipWithError("refused");
        // Back to the file as loaded; assigning reuses each line's storage.
        doc = original;
        level = loaded;
    }
    timer.report();
    state.counters["lines"] = file_lines;
    state.counters["progress_reports_per_run"] = benchmark::Counter(
        static_cast<double>(moved_reports) / static_cast<double>(state.iterations()));
}

void BM_KillFrenzyPowerup(benchmark::State& state) { run(state, 1); }
void BM_KillFrenzyTank(benchmark::State& state) { run(state, 2); }

} // namespace

BENCHMARK(BM_KillFrenzyPowerup)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KillFrenzyTank)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
