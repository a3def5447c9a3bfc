#pragma once

// What the edit benches share: a file near the line limit whose first level
// holds 30000 objects, and the in-run floor every edit is measured against,
// one memmove of the whole line table's entries.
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
#include "line_table.h"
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


// The fastest of `runs` memmoves of the whole line table (61001 entries of the
// table's own size) by one entry, in seconds: the least any edit that shifts the
// lines can cost, the table pass every edit is set against.
inline double table_pass_seconds(int runs = 200) {
    constexpr size_t entry = LineTable::entry_bytes;
    std::vector<unsigned char> table(entry * table_size, 1);
    int round = 0;
    return fastest_seconds(
        [&] {
            // Alternate the direction so that every round moves the same bytes.
            if (++round % 2) std::memmove(table.data() + entry, table.data(), table.size() - entry);
            else std::memmove(table.data(), table.data() + entry, table.size() - entry);
            benchmark::ClobberMemory();
        },
        runs);
}

// Times the edit by hand (the bench uses UseManualTime) and reports its fastest
// and median runs next to the table pass measured in the same run, with
// `ratio` = fastest edit / table pass and the `target` ratio beside it.
class EditTimer {
public:
    static constexpr double target_ratio = 2.0;

    explicit EditTimer(benchmark::State& state) : state_(state), pass_(table_pass_seconds()) {}

    template <class Edit>
    void time(Edit&& edit) {
        const auto start = Clock::now();
        edit();
        const double took = seconds_since(start);
        runs_.push_back(took);
        state_.SetIterationTime(took);
    }

    void report() {
        if (runs_.empty()) return;
        std::sort(runs_.begin(), runs_.end());
        // Measured after the runs too, and the faster taken, so that a busy
        // moment on a shared machine does not flatter the ratio.
        const double pass = std::min(pass_, table_pass_seconds());
        state_.counters["edit_us"] = runs_.front() * 1e6;
        state_.counters["edit_median_us"] = runs_[runs_.size() / 2] * 1e6;
        state_.counters["table_pass_us"] = pass * 1e6;
        state_.counters["ratio"] = runs_.front() / pass;
        state_.counters["target"] = target_ratio;
    }

private:
    benchmark::State& state_;
    double pass_;
    std::vector<double> runs_;
};

} // namespace morvex::bench
