// A kill frenzy written into the first level of a file near the line limit:
// each of the run's three openings moves almost every line of the file.
#include <benchmark/benchmark.h>

#include <string>

#include "kill_frenzy.h"
#include "level.h"

namespace {

constexpr int file_lines = 59900;

morvex::MissionDocument big_file() {
    morvex::MissionDocument doc;
    auto add = [&doc](std::string text) { morvex::append_line(doc, std::move(text)); };
    add("[1]");
    add("Bench Town, 22, nyc.cmp, 0,");
    add("100 1 1 1 1 0");
    add("101 (128,128,4) PLAYER 0 256");
    for (int i = 0; i < 200; ++i) add(std::to_string(102 + i) + " 1 (" + std::to_string(i) + ",40,4) PARKED 22 90");
    add("-1");
    for (int i = 0; i < 300; ++i) add(std::to_string(400 + i) + " MESSAGE_BRIEF 0 0 0 0 1200");
    add("-1");
    // The rest of the file: other levels' lines that only move.
    while (doc.line_count < file_lines) add(std::to_string(doc.line_count) + " 1 (10,10,4) PARKED 3 0 ; a later level");
    return doc;
}

void run(benchmark::State& state, std::uint8_t style) {
    const morvex::MissionDocument original = big_file();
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
