// A kill frenzy written into the first level of a file near the line limit:
// each of the run's three openings moves almost every line of the file.
#include <benchmark/benchmark.h>

#include <string>

#include "frenzy_bench_file.h"
#include "kill_frenzy.h"
#include "level.h"

namespace {

constexpr int file_lines = morvex::bench::frenzy_file_lines;

void run(benchmark::State& state, std::uint8_t style) {
    const morvex::MissionDocument original = morvex::bench::frenzy_bench_file();
    morvex::LevelScan scan = morvex::scan_level(original, "[1]");
    morvex::KillFrenzyRequest request;
    request.kf_type = style;
    int moved_reports = 0;
    morvex::FrenzyProgress progress;
    progress.moved = [&moved_reports](int, int, bool) { ++moved_reports; };
    for (auto _ : state) {
        state.PauseTiming();
        morvex::MissionDocument doc = original;
        morvex::LevelState level = morvex::loaded_level("[1]", scan);
        state.ResumeTiming();
        auto result = morvex::generate_kill_frenzy(doc, level, request, progress);
        benchmark::DoNotOptimize(result);
        if (!result.ok()) state.SkipWithError("refused");
    }
    state.counters["lines"] = file_lines;
    state.counters["progress_reports_per_run"] = benchmark::Counter(
        static_cast<double>(moved_reports) / static_cast<double>(state.iterations()));
}

void BM_KillFrenzyPowerup(benchmark::State& state) { run(state, 1); }
void BM_KillFrenzyTank(benchmark::State& state) { run(state, 2); }

} // namespace

BENCHMARK(BM_KillFrenzyPowerup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KillFrenzyTank)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
