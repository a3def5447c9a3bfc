// Starting morvex2-cli with no work (no arguments: it prints its usage and
// stops) next to starting a C++ program that links nothing of its own. A script
// may run the tool once for each file or object, so its start-up should stay
// within 1.5 times the floor. The two programs take turns, so both see the same
// load on the machine; `ratio` is the tool's fastest start over the floor's,
// `median_ratio` the median of the pairs' ratios, and the page faults each took
// are counted beside.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "spawn.h"

using namespace morvex::bench;

namespace {

constexpr double target_ratio = 1.5;

void BM_CliStartup(benchmark::State& state) {
    // The tool with no arguments exits 2 after its usage; a run of it counts
    // as started when it exits at all.
    const std::vector<std::string> tool = {MORVEX_CLI}, floor = {MORVEX_STARTUP_BASELINE};
    std::vector<double> tool_runs, floor_runs, ratios;
    long tool_faults = 0, floor_faults = 0;
    for (auto _ : state) {
        const ProgramRun a = run_program(tool);
        const ProgramRun b = run_program(floor);
        if (!b.ok || a.seconds <= 0) {
            state.SkipWithError("cannot start the programs");
            return;
        }
        tool_runs.push_back(a.seconds);
        floor_runs.push_back(b.seconds);
        ratios.push_back(a.seconds / b.seconds);
        tool_faults = a.minor_faults;
        floor_faults = b.minor_faults;
        state.SetIterationTime(a.seconds);
    }
    std::sort(ratios.begin(), ratios.end());
    const double best_tool = *std::min_element(tool_runs.begin(), tool_runs.end());
    const double best_floor = *std::min_element(floor_runs.begin(), floor_runs.end());
    state.counters["ms"] = best_tool * 1e3;
    state.counters["baseline_ms"] = best_floor * 1e3;
    state.counters["ratio"] = best_tool / best_floor;
    state.counters["median_ratio"] = ratios[ratios.size() / 2];
    state.counters["target"] = target_ratio;
    state.counters["page_faults"] = static_cast<double>(tool_faults);
    state.counters["baseline_page_faults"] = static_cast<double>(floor_faults);
}
BENCHMARK(BM_CliStartup)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
