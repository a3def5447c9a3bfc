#pragma once

// The in-run baselines the benches set their figures against, and the timing
// they share.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace morvex::bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The fastest of `runs` runs of `work`, in seconds: a baseline that a busy
// moment on a shared machine does not slow down.
template <class Work>
double fastest_seconds(Work&& work, int runs = 30) {
    double best = 1e9;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        work();
        best = std::min(best, seconds_since(start));
    }
    return best;
}

// Reads the file and splits it at each CR into a table of strings, each kept
// from run to run so that no run allocates: the least reading a file into
// lines costs.
inline void read_and_split(const std::string& path, std::vector<std::string>& lines) {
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

// The fastest read_and_split of the file, in seconds.
inline double read_and_split_seconds(const std::string& path, size_t table_entries) {
    std::vector<std::string> lines(table_entries);
    return fastest_seconds([&] { read_and_split(path, lines); });
}

} // namespace morvex::bench
