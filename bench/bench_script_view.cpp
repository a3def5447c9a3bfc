// The script window on a full file (one level of 59999 lines): opening it
// the first time for the level (its reference model built, the window given
// the level and its first rows painted) and again (the model kept), following
// a link, Find Uses and one line edit, each painted as the user sees it. Each figure stands next to one pass over the level's
// lines (every byte of every line read once) and the frame (16 ms) it must
// stay within.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include <QApplication>
#include <QTreeWidget>

#include "baseline.h"
#include "level_pass.h"
#include "change_record.h"
#include "level.h"
#include "script_level_model.h"
#include "script_window.h"

namespace morvex::bench {
namespace {

constexpr int objects = 20000;
constexpr int file_lines = line_limit - 1;
constexpr double frame_ms = 16.0;

// Objects, then statements up to the file's limit that name objects and jump
// to each other, with a comment every hundred lines. Object 10000 is named by
// every statement whose number ends in 0000 plus a few: Find Uses has a list to fill.
MissionDocument full_level() {
    std::vector<std::string> lines = {"[1]", "Bench Town, 22, nyc.cmp, 0,", "100 1 1 1 1 0"};
    for (int i = 0; i < objects; ++i)
        lines.push_back(std::to_string(i) + " 1 (" + std::to_string(i % 256) + "," + std::to_string(i / 256 % 256) +
                        ",4) PARKED 22 90" + (i % 100 == 0 ? " { a car }" : ""));
    lines.push_back("-1");
    const int statements = file_lines - static_cast<int>(lines.size()) - 1;
    for (int i = 0; i < statements; ++i)
        lines.push_back(std::to_string(i) + " DESTROY " + std::to_string(i % 97 == 0 ? 10000 : i % objects) + " " +
                        std::to_string((i + 1) % statements) + " -1 0 0  ");
    lines.push_back("-1");
    MissionDocument doc;
    start_document(doc, lines);
    return doc;
}

void report(benchmark::State& state, double seconds, double baseline) {
    state.counters["ms"] = seconds * 1e3;
    state.counters["one_pass_ms"] = baseline * 1e3;
    state.counters["ratio_to_one_pass"] = seconds / baseline;
    state.counters["frame_ms"] = frame_ms;
}

// The rows on screen painted, as the next frame paints them.
void paint(ScriptWindow& window) { benchmark::DoNotOptimize(window.lines()->viewport()->grab()); }

struct Shown {
    MissionDocument doc = full_level();
    std::unique_ptr<ScriptLevelModel> level = std::make_unique<ScriptLevelModel>(doc, "[1]");
    ScriptWindow window{nullptr};
    Shown() {
        window.resize(620, 520);
        window.set_level(level.get(), &doc);
        window.show();
        QApplication::processEvents();
    }
};

// The first opening for the level: the model is built then.
void BM_OpenScriptFirst(benchmark::State& state) {
    Shown shown;
    const double baseline = one_pass_seconds(shown.doc);
    double best = 1e9;
    for (auto _ : state) {
        auto window = std::make_unique<ScriptWindow>(nullptr);
        window->resize(620, 520);
        shown.level.reset();
        const auto start = Clock::now();
        shown.level = std::make_unique<ScriptLevelModel>(shown.doc, "[1]");
        window->set_level(shown.level.get(), &shown.doc);
        window->show();
        paint(*window);
        best = std::min(best, seconds_since(start));
    }
    report(state, best, baseline);
}
BENCHMARK(BM_OpenScriptFirst)->Unit(benchmark::kMillisecond);

// Opening it again for the same level: the model was kept.
void BM_OpenScriptAgain(benchmark::State& state) {
    Shown shown;
    const double baseline = one_pass_seconds(shown.doc);
    double best = 1e9;
    for (auto _ : state) {
        auto window = std::make_unique<ScriptWindow>(nullptr);
        window->resize(620, 520);
        const auto start = Clock::now();
        window->set_level(shown.level.get(), &shown.doc);
        window->show();
        paint(*window);
        best = std::min(best, seconds_since(start));
    }
    report(state, best, baseline);
}
BENCHMARK(BM_OpenScriptAgain)->Unit(benchmark::kMillisecond);

// A click on a statement's object link near the end of the file: the jump
// to the object's line, far up, and the rows painted there.
void BM_FollowLink(benchmark::State& state) {
    Shown shown;
    const double baseline = one_pass_seconds(shown.doc);
    const int from = shown.doc.line_count - 100;
    double best = 1e9;
    for (auto _ : state) {
        shown.window.show_line(from);
        paint(shown.window);
        const auto start = Clock::now();
        shown.window.follow_link(from, 0);
        paint(shown.window);
        best = std::min(best, seconds_since(start));
    }
    report(state, best, baseline);
}
BENCHMARK(BM_FollowLink)->Unit(benchmark::kMillisecond);

// Find Uses on object 10000: the model's search and the list filled.
void BM_FindUses(benchmark::State& state) {
    Shown shown;
    const double baseline = one_pass_seconds(shown.doc);
    const int object_line = 4 + 10000;
    double best = 1e9;
    for (auto _ : state) {
        shown.window.show_line(object_line);
        const auto start = Clock::now();
        shown.window.find_uses();
        paint(shown.window);
        best = std::min(best, seconds_since(start));
        state.counters["uses"] = shown.window.list()->topLevelItemCount();
    }
    report(state, best, baseline);
}
BENCHMARK(BM_FindUses)->Unit(benchmark::kMillisecond);

// One statement rewritten as the window's editor writes it: the line
// replaced, the model following, the window told and its rows painted.
void BM_EditLine(benchmark::State& state) {
    Shown shown;
    const double baseline = one_pass_seconds(shown.doc);
    const int at = shown.doc.line_count - 20000;
    shown.window.show_line(at);
    double best = 1e9;
    int round = 0;
    for (auto _ : state) {
        const std::string text = "77 DESTROY " + std::to_string(round++ % objects) + " 0 -1 0 0";
        const auto start = Clock::now();
        ChangeRecording recording(shown.doc);
        replace_line(shown.doc, at, text);
        shown.level->follow(changed_lines(recording.finish(), false), "[1]");
        shown.window.lines_changed(at, 0);
        paint(shown.window);
        best = std::min(best, seconds_since(start));
    }
    report(state, best, baseline);
}
BENCHMARK(BM_EditLine)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace morvex::bench

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
