// Reading a full 60000-line mission file, against a plain baseline that reads
// the same bytes and splits them into lines with no tag search; and the level
// scan of its largest level.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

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

void BM_BaselineReadAndSplit(benchmark::State& state) {
    const std::string& path = full_file();
    std::vector<std::string> lines(table_size);
    for (auto _ : state) {
        std::string bytes;
        FILE* file = std::fopen(path.c_str(), "rb");
        char buffer[1 << 16];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
        std::fclose(file);
        size_t pos = 0, i = 0;
        while (pos < bytes.size()) {
            size_t end = bytes.find('\r', pos);
            if (end == std::string::npos) end = bytes.size();
            lines[++i].assign(bytes, pos, end - pos);
            pos = end + 2;
        }
        benchmark::DoNotOptimize(lines[i]);
    }
}
BENCHMARK(BM_BaselineReadAndSplit)->Unit(benchmark::kMillisecond);

void BM_ReadMissionFile(benchmark::State& state) {
    const std::string& path = full_file();
    MissionDocument doc;
    for (auto _ : state) {
        ReadOutcome outcome = read_mission_file(doc, path);
        if (!outcome.ok() || doc.line_count != line_limit) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(outcome.levels);
    }
}
BENCHMARK(BM_ReadMissionFile)->Unit(benchmark::kMillisecond);

void BM_ScanLargestLevel(benchmark::State& state) {
    MissionDocument doc;
    read_mission_file(doc, full_file());
    for (auto _ : state) {
        LevelScan scan = scan_level(doc, "[1]");
        if (scan.objects.size() != 40000) state.SkipWithError("scan found the wrong objects");
        benchmark::DoNotOptimize(scan.objects.data());
    }
}
BENCHMARK(BM_ScanLargestLevel)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
