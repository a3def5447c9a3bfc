// morvex2-cli's commands against the plain C++ floor of the same work
// (bench/cli_floor.cpp: read the file, split it into lines, one pass over
// them, write the output), on the same file in paired runs: the floor and the
// tool take turns, so both see the same load on the machine. Each command runs
// on the full file (59900 lines, 30000 objects in level [1]) and on the small
// sample, its output (the edited file, the list, the findings) to standard
// output. `ratio` is the tool's fastest run over the floor's, `median_ratio`
// the median of the pairs' ratios; `target` the ratio the tool should keep
// within.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "mission_bench_bytes.h"
#include "spawn.h"

using namespace morvex::bench;

namespace {

const std::string& full_file() {
    static const std::string path = [] {
        const std::string bytes = mission_bench_bytes(30000, 1200, 59900);
        std::string name = "/tmp/morvex-bench-cli-XXXXXX";
        ::close(::mkstemp(name.data()));
        std::ofstream(name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return name;
    }();
    return path;
}

struct Command {
    const char* name;
    std::vector<std::string> args; // after FILE TAG
    const char* floor_mode;
    double big_target;
};

const Command commands[] = {
    {"insert", {"parked"}, "file", 1.3},
    {"delete", {"PARKED", "1"}, "file", 1.3},
    {"move", {"PARKED", "1", "10", "10"}, "file", 1.3},
    {"kill-frenzy", {}, "file", 1.3},
    {"objects", {}, "level", 1.3},
    {"check", {}, "check", 1.5},
};

// On the small sample every command is bound by its start-up, whose target
// is 1.5 x an empty program.
constexpr double small_target = 1.5;

void run_pairs(benchmark::State& state, const Command& command, const std::string& file, double target) {
    std::vector<std::string> tool = {MORVEX_CLI, command.name, file, "[1]"};
    tool.insert(tool.end(), command.args.begin(), command.args.end());
    const std::vector<std::string> floor = {MORVEX_CLI_FLOOR, command.floor_mode, file, "[1]"};
    std::vector<double> tool_runs, floor_runs, ratios;
    bool tool_first = true;
    for (auto _ : state) {
        ProgramRun a, b;
        if (tool_first) {
            a = run_program(tool);
            b = run_program(floor);
        } else {
            b = run_program(floor);
            a = run_program(tool);
        }
        tool_first = !tool_first;
        if (!a.ok || !b.ok) {
            state.SkipWithError(a.ok ? "the floor failed" : "the command failed");
            return;
        }
        tool_runs.push_back(a.seconds);
        floor_runs.push_back(b.seconds);
        ratios.push_back(a.seconds / b.seconds);
        state.SetIterationTime(a.seconds);
    }
    std::sort(ratios.begin(), ratios.end());
    const double best_tool = *std::min_element(tool_runs.begin(), tool_runs.end());
    const double best_floor = *std::min_element(floor_runs.begin(), floor_runs.end());
    state.counters["ms"] = best_tool * 1e3;
    state.counters["floor_ms"] = best_floor * 1e3;
    state.counters["ratio"] = best_tool / best_floor;
    state.counters["median_ratio"] = ratios[ratios.size() / 2];
    state.counters["target"] = target;
}

[[maybe_unused]] const bool registered = [] {
    for (const Command& command : commands) {
        benchmark::RegisterBenchmark((std::string("BM_Cli/full/") + command.name).c_str(),
                                     [&command](benchmark::State& state) {
                                         run_pairs(state, command, full_file(), command.big_target);
                                     })
            ->UseManualTime()
            ->Iterations(100)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_Cli/sample/") + command.name).c_str(),
                                     [&command](benchmark::State& state) {
                                         run_pairs(state, command, MORVEX_SAMPLE, small_target);
                                     })
            ->UseManualTime()
            ->Iterations(200)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(full_file().c_str());
    return 0;
}
