// Renumbering the statements of a 30000-line program (working out the plan
// and writing every changed line into the document), next to one pass over
// the level's lines (every byte of every line read once) in the same run:
// the target is 5 passes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "baseline.h"
#include "level_pass.h"
#include "level.h"
#include "renumber.h"
#include "script_model.h"

namespace morvex::bench {
namespace {

constexpr int objects = 200;
constexpr int statements = 30000;
constexpr double target_ratio = 5.0;

// A program whose every line names others: jumps forward and back, a
// KICKSTART every tenth line, a comment every hundredth, triggers in the
// object part naming statements.
MissionDocument program_level() {
    std::vector<std::string> lines = {"[1]", "Bench Town, 22, nyc.cmp, 0,", "100 1 1 1 1 0"};
    for (int i = 1; i <= objects; ++i)
        lines.push_back(std::to_string(i) + " (" + std::to_string(i % 256) + ",10,4) TRIGGER " +
                        std::to_string(i * 100) + " 1");
    lines.push_back("-1");
    for (int i = 1; i <= statements; ++i) {
        const std::string next = std::to_string(i % statements + 1), back = std::to_string(std::max(1, i - 7));
        std::string line = std::to_string(i);
        if (i % 10 == 0) line += " KICKSTART " + next + " -1 0 0 0";
        else line += " LOCATE " + std::to_string(i % objects + 1) + " " + next + " " + back + " 300 0  ";
        if (i % 100 == 0) line += " { step " + std::to_string(i / 100) + " }";
        lines.push_back(std::move(line));
    }
    lines.push_back("-1");
    MissionDocument doc;
    start_document(doc, lines);
    return doc;
}

// 1..30000 become 2..30001: every statement and every reference changes.
const RenumberRequest every_statement{RenumberPart::statements, std::nullopt, 2, 1, false};

void report(benchmark::State& state, double seconds, double baseline, int changed) {
    state.counters["ms"] = seconds * 1e3;
    state.counters["one_pass_ms"] = baseline * 1e3;
    state.counters["ratio_to_one_pass"] = seconds / baseline;
    state.counters["target"] = target_ratio;
    state.counters["lines_changed"] = changed;
}

// The editor keeps the model of the level it shows: the renumbering works out
// its plan over it and writes the lines.
void BM_RenumberStatements(benchmark::State& state) {
    const MissionDocument original = program_level();
    const double baseline = one_pass_seconds(original);
    const ScriptModel model = ScriptModel::build(original, "[1]");
    double best = 1e9, best_plan = 1e9;
    int changed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MissionDocument doc = original;
        state.ResumeTiming();
        const auto start = Clock::now();
        const RenumberPlan plan = plan_renumber(doc, model, every_statement);
        const auto planned = Clock::now();
        const bool applied = apply_renumber(doc, plan);
        best = std::min(best, seconds_since(start));
        best_plan = std::min(best_plan, std::chrono::duration<double>(planned - start).count());
        if (!applied) state.SkipWithError("the renumbering was refused");
        changed = plan.lines_changed;
    }
    report(state, best, baseline, changed);
    state.counters["plan_ms"] = best_plan * 1e3;
}
BENCHMARK(BM_RenumberStatements)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same from the document alone, the model built first (the command-line tool).
void BM_RenumberStatementsWithModel(benchmark::State& state) {
    const MissionDocument original = program_level();
    const double baseline = one_pass_seconds(original);
    double best = 1e9;
    int changed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MissionDocument doc = original;
        state.ResumeTiming();
        const auto start = Clock::now();
        const auto plan = plan_renumber(doc, "[1]", every_statement);
        const bool applied = plan && apply_renumber(doc, *plan);
        best = std::min(best, seconds_since(start));
        if (!applied) state.SkipWithError("the renumbering was refused");
        changed = plan ? plan->lines_changed : 0;
    }
    report(state, best, baseline, changed);
}
BENCHMARK(BM_RenumberStatementsWithModel)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
} // namespace morvex::bench

BENCHMARK_MAIN();
