#include <random>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "change_record.h"
#include "level.h"
#include "mission_document.h"
#include "random_level.h"
#include "renumber.h"
#include "renumber_meaning.h"
#include "script_model.h"

namespace morvex {
namespace {

// A request as a user might make it of a level of about `lines` lines.
RenumberRequest random_request(std::mt19937& rng, int lines) {
    auto below = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    RenumberRequest request;
    request.part = static_cast<RenumberPart>(below(3));
    if (below(3) == 0) {
        const int first = 1 + below(lines);
        request.lines = std::pair{first, first + below(lines)};
    }
    if (below(2) == 0) request.start = 1 + below(3000);
    request.step = below(3) == 0 ? 1 : 1 + below(20);
    request.leave_unknown = below(2) == 0;
    return request;
}

// Over a few thousand generated levels: whatever a renumbering does, every
// reference leads where it led, the checker says what it said, and a refused
// renumbering changes nothing. The seeds come in six runs of 500, which the
// test driver runs side by side (the sanitizer build copies and rebuilds the
// line table at every write, and takes minutes over all of them in one run).
class RenumberProperty : public testing::TestWithParam<unsigned> {};

TEST_P(RenumberProperty, KeepsTheMeaningOfGeneratedLevels) {
    constexpr unsigned levels = 500;
    int applied = 0, changed = 0;
    for (unsigned seed = GetParam(); seed < GetParam() + levels; ++seed) {
        std::mt19937 rng(seed);
        test::RandomLevelShape shape;
        shape.objects = 1 + static_cast<int>(rng() % 40);
        shape.statements = 1 + static_cast<int>(rng() % 40);
        shape.noise = seed % 4 != 0;
        MissionDocument doc;
        ASSERT_TRUE(read_mission_bytes(doc, test::RandomLevel(seed, shape).file()).ok());
        const MissionDocument before = doc;
        const RenumberRequest request = random_request(rng, doc.line_count);
        // The fast reading of the lines plans what the model's references alone plan.
        EXPECT_THAT(test::fast_plan_differences(doc, ScriptModel::build(doc, "[1]"), request), testing::IsEmpty())
            << "seed " << seed;
        auto plan = plan_renumber(doc, "[1]", request);
        ASSERT_TRUE(plan) << "seed " << seed;
        const bool refused = plan->refused();
        ChangeRecord record;
        {
            ChangeRecording recording(doc);
            const bool done = apply_renumber(doc, std::move(*plan));
            record = recording.finish();
            if (!done) {
                EXPECT_TRUE(refused && plan->rewrites.empty()) << "seed " << seed;
                continue;
            }
        }
        ++applied;
        changed += plan->lines_changed > 0;
        EXPECT_THAT(test::meaning_changes(before, doc, "[1]"), testing::IsEmpty()) << "seed " << seed;
        // Undo gives the lines back byte for byte, and Redo the renumbered
        // ones, whether or not the store is rebuilt between the two (the
        // record keeps its texts where the store held them).
        const MissionDocument renumbered = doc;
        LevelState level;
        record.undo(doc, level);
        EXPECT_TRUE(doc.mission_lines.get() == before.mission_lines.get()) << "seed " << seed;
        if (seed % 2) for (int k = 0; k < 40; ++k) replace_line(doc, doc.line_count, std::string(4000, 'x'));
        if (seed % 2) replace_line(doc, doc.line_count, before.line(before.line_count));
        record.redo(doc, level);
        EXPECT_TRUE(doc.mission_lines.get() == renumbered.mission_lines.get()) << "seed " << seed;
        // The same renumbering again finds nothing left to do (or refuses).
        const auto again = plan_renumber(doc, "[1]", request);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->lines_changed, 0) << "seed " << seed;
    }
    // Most generated levels must really be renumbered, or the test proves little.
    EXPECT_GT(applied, static_cast<int>(levels / 3));
    EXPECT_GT(changed, static_cast<int>(levels / 4));
}

INSTANTIATE_TEST_SUITE_P(Seeds, RenumberProperty, testing::Values(0u, 500u, 1000u, 1500u, 2000u, 2500u));

} // namespace
} // namespace morvex
