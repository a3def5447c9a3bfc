// Starting morvex2-cli with no work (no arguments: it prints its usage and
// stops) next to starting a C++ program that links nothing of its own. A script
// may run the tool once for each file or object, so its start-up should stay
// within 1.5 times the floor: the "ratio" counter. The two programs run in
// turn, so both see the same load on the machine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// Runs the program with no arguments and its output thrown away; the seconds
// from start to exit, or a negative number when it cannot be started.
double run_seconds(const char* program) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, program, &actions, nullptr, argv, environ) == 0;
    int status = 0;
    if (started) ::waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    if (!started || !WIFEXITED(status)) return -1;
    return std::chrono::duration<double>(end - start).count();
}

void BM_CliStartup(benchmark::State& state) {
    double cli = 0, baseline = 0;
    for (auto _ : state) {
        const double floor = run_seconds(MORVEX_STARTUP_BASELINE);
        const double tool = run_seconds(MORVEX_CLI);
        if (floor < 0 || tool < 0) {
            state.SkipWithError("cannot start the programs");
            return;
        }
        baseline += floor;
        cli += tool;
        state.SetIterationTime(tool);
    }
    const double runs = double(state.iterations());
    state.counters["baseline_ms"] = baseline / runs * 1000;
    state.counters["ratio"] = cli / baseline;
}
BENCHMARK(BM_CliStartup)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
