// Renumbering the statements of a 30000-line program (working out the plan
// and writing every changed line into the document), next to one pass over
// the level's lines (every byte of every line read once), measured in turns
// with it: the target is 5 passes. Undo and Redo of the step are set against
// the same pass.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <vector>

#include "baseline.h"
#include "level_pass.h"
#include "change_record.h"
#include "level.h"
#include "renumber.h"
#include "renumber_plan.h"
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

constexpr int runs = 40;

// The minor page faults the process has taken so far: fresh memory the work
// touches first costs one each.
long page_faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The fastest and the median of a figure's runs, and the one pass measured
// in turns with them.
struct Runs {
    std::vector<double> seconds, passes;
    void add(double s) { seconds.push_back(s); }
    double fastest() const { return *std::min_element(seconds.begin(), seconds.end()); }
    double median() const {
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

void report(benchmark::State& state, const std::string& name, const Runs& figure, double baseline) {
    state.counters[name] = figure.fastest() * 1e3;
    state.counters[name + "_median"] = figure.median() * 1e3;
    state.counters["ratio_" + name] = figure.fastest() / baseline;
}

void report_baseline(benchmark::State& state, double baseline, int changed) {
    state.counters["one_pass_ms"] = baseline * 1e3;
    state.counters["target"] = target_ratio;
    state.counters["lines_changed"] = changed;
}

// The editor keeps the model of the level it shows: the renumbering works out
// its plan over it and writes the lines as one step, its change recorded for
// Undo. Undo and Redo of that step take the lines back and give them again.
void BM_RenumberStatements(benchmark::State& state) {
    const MissionDocument original = program_level();
    const ScriptModel model = ScriptModel::build(original, "[1]");
    Runs whole, planned, written, undone, redone;
    double baseline = 1e9;
    long plan_faults = 1L << 40, write_faults = 1L << 40;
    int changed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MissionDocument doc = original;
        LevelState level;
        baseline = std::min(baseline, one_pass_seconds(doc));
        state.ResumeTiming();
        const long faults_before = page_faults();
        const auto start = Clock::now();
        RenumberPlan plan = plan_renumber(doc, model, every_statement);
        const auto plan_end = Clock::now();
        const long faults_planned = page_faults();
        ChangeRecording recording(doc);
        const bool applied = apply_renumber(doc, std::move(plan));
        ChangeRecord record = recording.finish();
        const auto end = Clock::now();
        plan_faults = std::min(plan_faults, faults_planned - faults_before);
        write_faults = std::min(write_faults, page_faults() - faults_planned);
        whole.add(std::chrono::duration<double>(end - start).count());
        planned.add(std::chrono::duration<double>(plan_end - start).count());
        written.add(std::chrono::duration<double>(end - plan_end).count());
        if (!applied) state.SkipWithError("the renumbering was refused");
        changed = plan.lines_changed;
        auto timed = Clock::now();
        record.undo(doc, level);
        undone.add(seconds_since(timed));
        if (!(doc.mission_lines.get() == original.mission_lines.get())) state.SkipWithError("Undo gave other lines");
        timed = Clock::now();
        record.redo(doc, level);
        redone.add(seconds_since(timed));
    }
    report(state, "ms", whole, baseline);
    report(state, "plan_ms", planned, baseline);
    report(state, "write_ms", written, baseline);
    report(state, "undo_ms", undone, baseline);
    report(state, "redo_ms", redone, baseline);
    report_baseline(state, baseline, changed);
    // The fewest of any run: the fresh pages the work takes each time.
    state.counters["plan_faults"] = static_cast<double>(plan_faults);
    state.counters["write_faults"] = static_cast<double>(write_faults);
}
BENCHMARK(BM_RenumberStatements)->Unit(benchmark::kMillisecond)->Iterations(runs);

// The same from the document alone, the model built first and nothing
// recorded (the command-line tool).
void BM_RenumberStatementsWithModel(benchmark::State& state) {
    const MissionDocument original = program_level();
    Runs whole;
    double baseline = 1e9;
    int changed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MissionDocument doc = original;
        baseline = std::min(baseline, one_pass_seconds(doc));
        state.ResumeTiming();
        const auto start = Clock::now();
        auto plan = plan_renumber(doc, "[1]", every_statement);
        const bool applied = plan && apply_renumber(doc, std::move(*plan));
        whole.add(seconds_since(start));
        if (!applied) state.SkipWithError("the renumbering was refused");
        changed = plan ? plan->lines_changed : 0;
    }
    report(state, "ms", whole, baseline);
    report_baseline(state, baseline, changed);
}
BENCHMARK(BM_RenumberStatementsWithModel)->Unit(benchmark::kMillisecond)->Iterations(runs);

// The plan alone, read the fast way and from the model's references alone
// (what the fast reading must agree with), in turns with each other and the
// one pass: what the fast reading saves.
void BM_RenumberPlanPaths(benchmark::State& state) {
    const MissionDocument doc = program_level();
    const ScriptModel model = ScriptModel::build(doc, "[1]");
    Runs fast, by_model;
    double baseline = 1e9;
    for (auto _ : state) {
        baseline = std::min(baseline, one_pass_seconds(doc));
        auto timed = Clock::now();
        RenumberPlan plan = renumbering::make_plan(doc, model, every_statement, renumbering::PlanPath::fast);
        fast.add(seconds_since(timed));
        benchmark::DoNotOptimize(plan.text.data());
        timed = Clock::now();
        RenumberPlan other = renumbering::make_plan(doc, model, every_statement, renumbering::PlanPath::model);
        by_model.add(seconds_since(timed));
        benchmark::DoNotOptimize(other.text.data());
    }
    report(state, "fast_plan_ms", fast, baseline);
    report(state, "model_plan_ms", by_model, baseline);
    report_baseline(state, baseline, 0);
}
BENCHMARK(BM_RenumberPlanPaths)->Unit(benchmark::kMillisecond)->Iterations(runs);

} // namespace
} // namespace morvex::bench

BENCHMARK_MAIN();
