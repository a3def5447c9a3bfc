#pragma once

#include <string>

#include "level.h"

// The kill frenzy benches' file: a first level of 200 parked cars and 300
// statements, then other levels' lines up to 59900 lines, so that every
// opening of a run moves almost the whole file.
namespace morvex::bench {

constexpr int frenzy_file_lines = 59900;

inline MissionDocument frenzy_bench_file() {
    MissionDocument doc;
    auto add = [&doc](std::string text) { append_line(doc, std::move(text)); };
    add("[1]");
    add("Bench Town, 22, nyc.cmp, 0,");
    add("100 1 1 1 1 0");
    add("101 (128,128,4) PLAYER 0 256");
    for (int i = 0; i < 200; ++i) add(std::to_string(102 + i) + " 1 (" + std::to_string(i) + ",40,4) PARKED 22 90");
    add("-1");
    for (int i = 0; i < 300; ++i) add(std::to_string(400 + i) + " MESSAGE_BRIEF 0 0 0 0 1200");
    add("-1");
    while (doc.line_count < frenzy_file_lines)
        add(std::to_string(doc.line_count) + " 1 (10,10,4) PARKED 3 0 ; a later level");
    return doc;
}

} // namespace morvex::bench
