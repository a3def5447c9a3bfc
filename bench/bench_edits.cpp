// Inserting and deleting one object in a 30000-object level of a file near the
// line limit, each against one memmove of the line table in the same run. Each
// edit is recorded, as the editor records a command.
#include <benchmark/benchmark.h>

#include "change_record.h"
#include "document_bench.h"
#include "object_edits.h"

using namespace morvex;
using namespace morvex::bench;

namespace {

// Each run inserts an object below the level's last object (about half the
// table moves); an untimed delete takes it out again, so that every run sees
// the same file. A powerup also writes its statement below the marker, which
// goes too.
void insert_and_delete(benchmark::State& state, InsertKind kind) {
    MissionDocument doc = big_file();
    LevelState level = bench_level(doc);
    const int statement_line = find_highest_number(doc, level.level_line, 0).marker.value_or(0) + 1;
    EditTimer timer(state);
    for (auto _ : state) {
        InsertOutcome outcome;
        timer.time([&] {
            ChangeRecording recording(doc);
            outcome = insert_object(doc, level, kind);
            recording.finish();
        });
        if (!outcome.inserted) state.SkipWithError("nothing inserted");
        delete_object(doc, level, outcome.kind, outcome.index);
        if (kind == InsertKind::powerup && !remove_line_at(doc, level.object_tables, statement_line))
            state.SkipWithError("the statement line was not removed");
    }
    timer.report();
}

void BM_InsertObject(benchmark::State& state) { insert_and_delete(state, InsertKind::parked); }
BENCHMARK(BM_InsertObject)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_InsertPowerup(benchmark::State& state) { insert_and_delete(state, InsertKind::powerup); }
BENCHMARK(BM_InsertPowerup)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Each run deletes the level's first parked car, near the top of the file, so
// almost the whole table moves; an untimed insert puts a car back at the end.
void BM_DeleteObject(benchmark::State& state) {
    MissionDocument doc = big_file();
    LevelState level = bench_level(doc);
    EditTimer timer(state);
    for (auto _ : state) {
        timer.time([&] {
            ChangeRecording recording(doc);
            delete_object(doc, level, ObjectKind::parked_car, 1);
            recording.finish();
        });
        if (!insert_object(doc, level, InsertKind::parked).inserted) state.SkipWithError("nothing inserted");
    }
    timer.report();
}
BENCHMARK(BM_DeleteObject)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
