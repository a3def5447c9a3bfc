// Reading a full 60000-line mission file, against a plain baseline that reads
// the same bytes and splits them into lines with no tag search; and the level
// scan of its largest level, against the same baseline. `ratio` is the
// figure's time over the baseline's, both measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "baseline.h"
#include "level.h"
#include "mission_bench_bytes.h"
#include "mission_document.h"

using namespace morvex;

namespace {

// 60000 lines: a large level "[1]" of about 40000 objects, then the other 17
// levels with smaller sections, and padding comment lines.
const std::string& full_file() {
    static const std::string path = [] {
        const std::string bytes = bench::mission_bench_bytes(40000, 800, line_limit);
        std::string name = "/tmp/morvex-bench-XXXXXX";
        int fd = ::mkstemp(name.data());
        ::close(fd);
        std::ofstream(name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return name;
    }();
    return path;
}

// Reports the mean time of the runs next to the baseline, and their ratio.
void report_against_baseline(benchmark::State& state, double total_seconds) {
    const double mean = total_seconds / static_cast<double>(state.iterations());
    const double baseline = bench::read_and_split_seconds(full_file(), table_size);
    state.counters["ms"] = mean * 1e3;
    state.counters["read_split_ms"] = baseline * 1e3;
    state.counters["ratio"] = mean / baseline;
}

void BM_BaselineReadAndSplit(benchmark::State& state) {
    const std::string& path = full_file();
    std::vector<std::string> lines(table_size);
    for (auto _ : state) bench::read_and_split(path, lines);
}
BENCHMARK(BM_BaselineReadAndSplit)->Unit(benchmark::kMillisecond);

void BM_ReadMissionFile(benchmark::State& state) {
    const std::string& path = full_file();
    MissionDocument doc;
    double total = 0;
    for (auto _ : state) {
        const auto start = bench::Clock::now();
        ReadOutcome outcome = read_mission_file(doc, path);
        total += bench::seconds_since(start);
        if (!outcome.ok() || doc.line_count != line_limit) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(outcome.levels);
    }
    report_against_baseline(state, total);
}
BENCHMARK(BM_ReadMissionFile)->Unit(benchmark::kMillisecond);

void BM_ScanLargestLevel(benchmark::State& state) {
    MissionDocument doc;
    read_mission_file(doc, full_file());
    double total = 0;
    for (auto _ : state) {
        const auto start = bench::Clock::now();
        LevelScan scan = scan_level(doc, "[1]");
        total += bench::seconds_since(start);
        if (scan.objects.size() != 40000) state.SkipWithError("scan found the wrong objects");
        benchmark::DoNotOptimize(scan.objects.data());
    }
    report_against_baseline(state, total);
}
BENCHMARK(BM_ScanLargestLevel)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
