#pragma once

#include <string>
#include <string_view>

#include "mission_document.h"

// The bytes of a full-size mission file for the benches: all 18 levels, each
// with its header, map and settings lines, its objects of every kind spread
// over the map (each trigger naming the level's first statement, so that the
// file checks clean), a marker, 200 statements and a marker; then padding comment
// lines up to `total_lines`. Level "[1]" is the big one.
namespace morvex::bench {

inline std::string mission_bench_bytes(int first_level_objects, int other_level_objects, int total_lines) {
    std::string bytes;
    int lines = 0;
    auto add = [&](const std::string& line) {
        bytes += line;
        bytes += "\r\n";
        ++lines;
    };
    const char* kinds[] = {"PARKED 22 90", "POWERUP 2 120", "PLAYER 0 256", "TRIGGER", "FUTURECAR 29 0"};
    for (std::string_view tag : level_tags) {
        add(std::string(tag));
        add("A level of the benchmark, 22, nyc.cmp, 0,");
        add("100 1 1 1 1 0");
        const int objects = tag == "[1]" ? first_level_objects : other_level_objects;
        std::string trigger_statement(" ");
        trigger_statement += std::to_string(objects + 1);
        trigger_statement += " 2";
        for (int i = 1; i <= objects; ++i)
            add(std::to_string(i) + " 1 (" + std::to_string(i * 37 % 256) + "," + std::to_string(i * 101 % 256) +
                ",4) " + kinds[i % 5] + (i % 5 == 3 ? trigger_statement : std::string()));
        add("-1");
        for (int i = 1; i <= 200; ++i) add(std::to_string(objects + i) + " DONOWT 0 0 0 0 0");
        add("-1");
    }
    while (lines < total_lines) add("; padding line of the benchmark file");
    return bytes;
}

} // namespace morvex::bench
