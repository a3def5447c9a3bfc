#pragma once

// What the edit benches share: a file near the line limit whose first level
// holds 30000 objects, and the in-run floor every edit is measured against,
// one memmove of the whole line table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "baseline.h"
#include "level.h"
#include "mission_document.h"

namespace morvex::bench {

constexpr int file_lines = 59900;
constexpr int level_objects = 30000;
constexpr int program_statements = 500;

// Level "[1]" first, so that its edits move most of the file: header, map and
// settings lines, a player and objects - 1 parked cars, the marker, the
// statements, the marker; then lines of later levels that only move, up to
// file_lines in all.
inline MissionDocument big_file(int objects = level_objects, int statements = program_statements) {
    MissionDocument doc;
    auto add = [&doc](std::string text) {
        if (!append_line(doc, std::move(text))) std::abort();
    };
    add("[1]");
    add("Bench Town, 22, nyc.cmp, 0,");
    add("100 1 1 1 1 0");
    add("101 (128,128,4) PLAYER 0 256");
    for (int i = 1; i < objects; ++i)
        add(std::to_string(101 + i) + " 1 (" + std::to_string(i % 256) + "," + std::to_string(i / 256 % 256) +
            ",4) PARKED 22 90");
    add("-1");
    for (int i = 0; i < statements; ++i)
        add(std::to_string(101 + objects + i) + " MESSAGE_BRIEF 0 0 0 0 1200");
    add("-1");
    while (doc.line_count < file_lines)
        add(std::to_string(doc.line_count) + " 1 (10,10,4) PARKED 3 0 ; a later level");
    return doc;
}

inline LevelState bench_level(const MissionDocument& doc) { return loaded_level("[1]", scan_level(doc, "[1]")); }


// Mean time of one memmove of 61001 entries of `entry` bytes by one entry, in
// seconds. With entries the size of a std::string (32 bytes) it is the floor
// the edits have always been set against, a table of one string per line; with
// the line table's own entries (8 bytes) it is the least any edit that shifts
// the table can cost now.
inline double table_memmove_seconds(size_t entry = sizeof(std::string)) {
    std::vector<unsigned char> table(entry * table_size, 1);
    constexpr int rounds = 400;
    for (int i = 0; i < 20; ++i) std::memmove(table.data() + entry, table.data(), table.size() - entry);
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        // Alternate the direction so that every round moves the same bytes.
        if (i % 2) std::memmove(table.data(), table.data() + entry, table.size() - entry);
        else std::memmove(table.data() + entry, table.data(), table.size() - entry);
        benchmark::ClobberMemory();
    }
    return seconds_since(start) / rounds;
}

// Mean time of one pass of std::string moves over the same table filled with
// the bench file's lines, each line one entry up: what any edit that shifts
// the lines pays at the least, for comparison with the memmove.
inline double string_pass_seconds() {
    const MissionDocument doc = big_file();
    std::vector<std::string> table = doc.mission_lines.get().texts(0, table_size);
    constexpr int rounds = 100;
    const auto first = table.begin() + 1, last = table.begin() + doc.line_count + 1;
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        if (i % 2) std::move_backward(first, last - 1, last);
        else std::move(first + 1, last, first);
        benchmark::ClobberMemory();
    }
    return seconds_since(start) / rounds;
}

// Times the edit by hand (the bench uses UseManualTime) and reports the mean
// next to the baseline measured in the same run, with their ratio.
class EditTimer {
public:
    explicit EditTimer(benchmark::State& state) : state_(state), baseline_(table_memmove_seconds()) {}

    template <class Edit>
    void time(Edit&& edit) {
        const auto start = Clock::now();
        edit();
        const double took = seconds_since(start);
        total_ += took;
        ++runs_;
        state_.SetIterationTime(took);
    }

    void report() {
        if (runs_ == 0) return;
        const double mean = total_ / runs_;
        // Re-measured after the runs too, and the smaller taken, so that a busy
        // moment on a shared machine does not flatter the ratio.
        const double baseline = std::min(baseline_, table_memmove_seconds());
        state_.counters["edit_us"] = mean * 1e6;
        state_.counters["memmove_us"] = baseline * 1e6;
        state_.counters["ratio"] = mean / baseline;
        const double entries = table_memmove_seconds(2 * sizeof(std::uint32_t));
        state_.counters["entries_memmove_us"] = entries * 1e6;
        state_.counters["ratio_to_entries_memmove"] = mean / entries;
        const double string_pass = string_pass_seconds();
        state_.counters["string_pass_us"] = string_pass * 1e6;
        state_.counters["ratio_to_string_pass"] = mean / string_pass;
    }

private:
    benchmark::State& state_;
    double baseline_;
    double total_ = 0;
    long runs_ = 0;
};

} // namespace morvex::bench
