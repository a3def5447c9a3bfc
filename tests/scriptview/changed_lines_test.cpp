/*
 * Checks that the stretch of lines worked out from a change record covers what an editing step
 * touched. A step is recorded while it edits a document, then the texts before and after are
 * compared outside the stretch, first as done and then, after undoing the record, in the opposite
 * direction. The stretch may be wider than needed in the random test; the last test pins it
 * exactly for one rewritten line.
 */
#include <random>

#include <gtest/gtest.h>

#include "change_record.h"
#include "level.h"
#include "script_edits.h"

namespace morvex {
namespace {

// Copies the lines, so the snapshot stays as it was when the document is edited later.
std::vector<std::string> texts(const MissionDocument& doc) {
    std::vector<std::string> out;
    for (int i = 1; i <= doc.line_count; ++i) out.emplace_back(doc.line(i));
    return out;
}

// Every line outside the stretch is the same line before and after, only moved.
void expect_outside_untouched(const std::vector<std::string>& before, const std::vector<std::string>& after,
                              const ChangedLines& changed, const std::string& what) {
    ASSERT_TRUE(changed.any) << what;
    ASSERT_GE(changed.removed, 0) << what;
    ASSERT_GE(changed.added, 0) << what;
    // The change in length must match: one line removed and three added make the file two lines
    // longer.
    ASSERT_EQ(static_cast<int>(after.size()) - static_cast<int>(before.size()), changed.added - changed.removed) << what;
    for (int i = 1; i < changed.first; ++i) ASSERT_EQ(after[size_t(i - 1)], before[size_t(i - 1)]) << what << " line " << i;
    for (int j = changed.first + changed.added; j <= static_cast<int>(after.size()); ++j)
        ASSERT_EQ(after[size_t(j - 1)], before[size_t(j - changed.added + changed.removed - 1)]) << what << " line " << j;
}

// Random steps of a few inserts, removals, openings and rewrites: the stretch
// found from the record covers every line they touched, done and undone.
TEST(ChangedLines, CoverEveryLineAStepTouchedDoneAndUndone) {
    std::mt19937 random(23);
    for (int round = 0; round < 300; ++round) {
        MissionDocument doc;
        std::vector<std::string> lines;
        for (int i = 0; i < 40; ++i) lines.push_back("line " + std::to_string(i));
        start_document(doc, lines);
        LevelState level;
        const std::vector<std::string> before = texts(doc);
        ChangeRecord record;
        {
            // The inner block ends the recording's life before the undo below edits the same
            // document again.
            ChangeRecording recording(doc);
            const int steps = 1 + int(random() % 4);
            for (int s = 0; s < steps; ++s) {
                const int at = 1 + int(random() % unsigned(doc.line_count));
                switch (random() % 4) {
                case 0: insert_line_at(doc, level.object_tables, at, "new " + std::to_string(s)); break;
                case 1: (void)remove_line_at(doc, level.object_tables, at); break;
                // Opens one to three lines at once, so a single edit can shift the rest by more
                // than one.
                case 2: (void)open_lines_at(doc, level.object_tables, at, 1 + int(random() % 3)); break;
                default: replace_line(doc, at, "rewritten " + std::to_string(s)); break;
                }
            }
            record = recording.finish();
        }
        const std::vector<std::string> after = texts(doc);
        const std::string what = "round " + std::to_string(round);
        expect_outside_untouched(before, after, changed_lines(record, false), what + " done");
        record.undo(doc, level);
        ASSERT_EQ(texts(doc), before) << what;
        // The texts swap roles here: for the undone direction the edited file is the "before".
        expect_outside_untouched(after, before, changed_lines(record, true), what + " undone");
    }
}

TEST(ChangedLines, OneRewrittenLineIsThatLineAlone) {
    MissionDocument doc;
    start_document(doc, {"a", "b", "c"});
    ChangeRecording recording(doc);
    replace_line(doc, 2, "B");
    const ChangedLines changed = changed_lines(recording.finish(), false);
    EXPECT_EQ(changed.first, 2);
    EXPECT_EQ(changed.removed, 1);
    EXPECT_EQ(changed.added, 1);
    EXPECT_FALSE(changed.header);
}

} // namespace
} // namespace morvex
