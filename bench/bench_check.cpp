// The mission checker over a full 60000-line file that checks clean, against a
// plain baseline that only reads the same bytes and splits them into lines.
// The counter `ratio_to_read_split` is the check's time over the baseline's.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "baseline.h"
#include "mission_check.h"
#include "mission_document.h"

using namespace morvex;

namespace {

// One level: `objects` object lines of the five shown kinds, with a TRIGGER and
// a CARTRIGGER every so often naming statements and objects, then `statements`
// statements, a POWERUP_ON among them naming a powerup.
void add_level(std::string& bytes, int& lines, std::string_view tag, int objects, int statements) {
    auto add = [&](const std::string& line) {
        bytes += line;
        bytes += "\r\n";
        ++lines;
    };
    add(std::string(tag));
    add("A level of the benchmark, 22, nyc.cmp, 0,");
    add("100 1 1 1 1 0");
    const int first_statement = objects + 1;
    const char* kinds[] = {"PARKED 22 90", "POWERUP 2 120", "PLAYER 0 256", "TRIGGER", "FUTURECAR 29 0"};
    for (int i = 1; i <= objects; ++i) {
        std::string line = std::to_string(i) + " 1 (" + std::to_string(i % 256) + "," + std::to_string(i / 256 % 256) + ",4) ";
        if (i % 5 == 3)
            line += "TRIGGER " + std::to_string(first_statement + i % statements) + " 2";
        else if (i % 97 == 0)
            line = std::to_string(i) + " 1 (0,0,0) CARTRIGGER " + std::to_string(first_statement) + " " + std::to_string(i - 1);
        else
            line += kinds[i % 5];
        add(line);
    }
    add("-1");
    for (int s = 0; s < statements; ++s)
        add(std::to_string(first_statement + s) + (s % 7 == 1 ? " POWERUP_ON 1 0 0 0" : " DONOWT 0 0 0 0 0"));
    add("-1");
}

const std::string& full_file() {
    static const std::string path = [] {
        std::string bytes;
        int lines = 0;
        for (std::string_view tag : level_tags) {
            if (tag == "[1]")
                add_level(bytes, lines, tag, 30000, 2000);
            else
                add_level(bytes, lines, tag, 1300, 150);
        }
        while (lines < line_limit) {
            bytes += "; padding line of the benchmark file\r\n";
            ++lines;
        }
        std::string name = "/tmp/morvex-bench-check-XXXXXX";
        ::close(::mkstemp(name.data()));
        std::ofstream(name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return name;
    }();
    return path;
}

// Seconds one baseline run takes: the best of a few.
double baseline_seconds() {
    static const double seconds = bench::read_and_split_seconds(full_file(), table_size);
    return seconds;
}

void BM_BaselineReadAndSplit(benchmark::State& state) {
    std::vector<std::string> lines(table_size);
    for (auto _ : state) bench::read_and_split(full_file(), lines);
}
BENCHMARK(BM_BaselineReadAndSplit)->Unit(benchmark::kMillisecond);

// Times the checks by hand so the ratio to the baseline can be a counter.
template <typename Check>
void run_check(benchmark::State& state, Check check) {
    MissionDocument doc;
    if (!read_mission_file(doc, full_file()).ok() || doc.line_count != line_limit) state.SkipWithError("read failed");
    double best = 1e9;
    for (auto _ : state) {
        const auto start = bench::Clock::now();
        std::vector<Finding> findings = check(doc);
        best = std::min(best, bench::seconds_since(start));
        if (!findings.empty()) state.SkipWithError("the benchmark file does not check clean");
        benchmark::DoNotOptimize(findings.data());
    }
    state.counters["best_ms"] = best * 1e3;
    state.counters["ratio_to_read_split"] = best / baseline_seconds();
}

void BM_CheckMission(benchmark::State& state) {
    run_check(state, [](const MissionDocument& doc) { return check_mission(doc); });
}
BENCHMARK(BM_CheckMission)->Unit(benchmark::kMillisecond);

void BM_CheckLargestLevel(benchmark::State& state) {
    run_check(state, [](const MissionDocument& doc) { return check_level(doc, "[1]"); });
}
BENCHMARK(BM_CheckLargestLevel)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
