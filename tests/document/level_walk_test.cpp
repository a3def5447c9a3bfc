/*
 * Holds the lean walks over a level to the answers of the fuller functions. The first test runs
 * find_level_line and walk_object_part against scan_level, stopping the walk after each possible
 * number of parked cars. The second runs walk_uncommented_level against find_level_line and
 * level_numbers, and also checks when it declines to answer. Both are driven by tables of named
 * cases, and most expected values come from the function compared against, so a new case needs
 * only its lines, its tag and, in the second test, whether the walk answers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "level.h"
#include "level_walk.h"

namespace morvex {
namespace {

// One document and the tag to look for; name appears in the failure messages through SCOPED_TRACE.
struct WalkCase {
    const char* name;
    std::vector<std::string> lines;
    const char* tag;
};

// The lean walks must find what the full scan finds: the header the loader
// takes (also when a later line moves it, or a comment hides a tag or a
// marker) and the objects in the same order, however early a walk stops.
TEST(LevelWalk, FindsWhatTheScanFinds) {
    const std::vector<WalkCase> cases = {
        {"plain", {"[1]", "a, 22, nyc.cmp, 0,", "1 1 1 1 1 0", "1 1 (1,1,4) PARKED 0 0", "2 (1,1,4) PLAYER 0 0",
                   "3 1 (2,2,4) PARKED 0 0", "-1", "4 1 (3,3,4) PARKED 0 0", "-1"}, "[1]"},
        {"a later tag line moves the header",
         {"[1]", "1 (3,4,4) PLAYER 0 0", "; see [1]", "2 (1,1,4) PLAYER 0 0", "3 1 (1,1,4) PARKED 0 0", "-1",
          "; [1] after the marker", "-1"}, "[1]"},
        {"commented tags, objects and markers",
         {"{ [1] an old copy }", "[1]", "a, 22, nyc.cmp, 0,", "1 1 (10,20,4) PARKED 3 0", "{ 2 1 (3,3,4) PARKED 3 0",
          "-1", "; [1] inside the comment }", "4 1 (9,5,4) PARKED 2 1 { [1] }", "-1", "-1"}, "[1]"},
        {"the second level", {"[1]", "1 1 (1,1,4) PARKED 0 0", "-1", "-1", "[102]", "1 1 (2,3,4) PARKED 0 0",
                              "2 1 (2,3,4) PARKED 0 0", "-1", "-1"}, "[102]"},
        {"no such level", {"[1]", "1 1 (1,1,4) PARKED 0 0", "-1"}, "[2]"},
        {"no end marker", {"[1]", "1 1 (1,1,4) PARKED 0 0", "x [1]", "2 1 (1,1,4) PARKED 0 0"}, "[1]"},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        MissionDocument doc;
        start_document(doc, c.lines);
        const LevelScan scan = scan_level(doc, c.tag);
        EXPECT_EQ(find_level_line(doc, c.tag), scan.level_line);
        const std::vector<int>& parked = scan.object_tables.of(ObjectKind::parked_car);
        // With two parked cars the walk is run for 1, 2 and 3: it stops at the first, stops at the
        // second, then runs to its end because a third never comes. With no parked car it still
        // runs once.
        for (size_t stop_after = 1; stop_after <= parked.size() + 1; ++stop_after) {
            std::vector<int> seen;
            // The walk reports objects of other kinds as well; they are passed over without
            // counting towards the stop. Returning false ends the walk, and this happens on the
            // very car that brings seen up to stop_after.
            const ObjectPartWalk walk = walk_object_part(doc, c.tag, [&](ObjectKind kind, int line, std::string_view) {
                if (kind == ObjectKind::parked_car) seen.push_back(line);
                return seen.size() < stop_after;
            });
            // The last round asks for one car more than there are, so the expected prefix is
            // capped at the whole list.
            const size_t kept = std::min(stop_after, parked.size());
            EXPECT_EQ(seen, std::vector<int>(parked.begin(), parked.begin() + static_cast<std::ptrdiff_t>(kept)));
            EXPECT_EQ(walk.stopped, stop_after <= parked.size());
            if (!walk.stopped) {
                EXPECT_EQ(walk.level_line, scan.level_line);
            }
        }
    }
}

// The holder and the marker are compared along with the number, so a tie settled on another line,
// or a walk that ended elsewhere, shows up even when the highest number agrees.
void expect_same_highest(const HighestNumber& walked, const HighestNumber& kept) {
    EXPECT_EQ(walked.highest, kept.highest);
    EXPECT_EQ(walked.holder, kept.holder);
    EXPECT_EQ(walked.marker, kept.marker);
}

// The one walk must give the header find_level_line gives and the numbers
// level_numbers gives, or nothing wherever a "{" could make the lines read
// otherwise: before the header, in the object part, on a marker, in the
// program part.
TEST(LevelWalk, OneWalkFindsTheHeaderAndTheNumbersOfAnUncommentedLevel) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        const char* tag;
        bool walked; // whether the one walk answers
    };
    const std::vector<Case> cases = {
        {"plain", {"[1]", "a, 22, nyc.cmp, 0,", "1 1 1 1 1 0", "5 1 (1,1,4) PARKED 0 0", "9 (1,1,4) PLAYER 0 0",
                   "7 1 (2,2,4) PARKED 0 0", "-1", "12 DISABLE 5 0 0 0 0", "3 RESET", "-1"}, "[1]", true},
        {"the highest twice: its first line holds it",
         {"[1]", "4 1 (1,1,4) PARKED 0 0", "2 x", "4 1 (2,2,4) PARKED 0 0", "-1", "4 GOTO", "4 GOTO", "-1"}, "[1]", true},
        {"a later tag line moves the header and restarts the count",
         {"[1]", "90 (3,4,4) PLAYER 0 0", "; see [1]", "2 (1,1,4) PLAYER 0 0", "3 1 (1,1,4) PARKED 0 0", "-1",
          "; [1] after the marker", "-1"}, "[1]", true},
        {"numbers that are not whole", {"[1]", "2.5 1 (1,1,4) PARKED 0 0", "1E3 x", "-3 x", "-1", "0.5 x", "-1"},
         "[1]", true},
        {"the second level", {"[1]", "50 1 (1,1,4) PARKED 0 0", "-1", "-1", "[102]", "1 1 (2,3,4) PARKED 0 0",
                              "2 1 (2,3,4) PARKED 0 0", "-1", "-1"}, "[102]", true},
        {"no such level", {"[1]", "1 1 (1,1,4) PARKED 0 0", "-1"}, "[2]", true},
        {"no end marker", {"[1]", "1 1 (1,1,4) PARKED 0 0", "x [1]", "2 1 (1,1,4) PARKED 0 0"}, "[1]", true},
        {"no program marker", {"[1]", "1 1 (1,1,4) PARKED 0 0", "-1", "8 GOTO", "6 GOTO"}, "[1]", true},
        {"markers in a row", {"[1]", "1 1 (1,1,4) PARKED 0 0", "-1", "-1", "-1"}, "[1]", true},
        {"a comment after the level", {"[1]", "1 1 (1,1,4) PARKED 0 0", "-1", "2 GOTO", "-1", "{ a note }"},
         "[1]", true},
        {"a comment before the header", {"{ [1] an old copy }", "[1]", "1 1 (1,1,4) PARKED 0 0", "-1", "-1"},
         "[1]", false},
        {"a comment in the object part", {"[1]", "1 1 (1,1,4) PARKED 0 0 { x", "}", "-1", "-1"}, "[1]", false},
        {"a comment on the object part's marker", {"[1]", "1 1 (1,1,4) PARKED 0 0", "-1 {", "} 2 x", "-1"}, "[1]",
         false},
        {"a comment in the program part", {"[1]", "1 1 (1,1,4) PARKED 0 0", "-1", "2 GOTO { 9 }", "-1"}, "[1]",
         false},
        {"a comment where no level is found", {"[1]", "{ x }"}, "[2]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MissionDocument doc;
        start_document(doc, c.lines);
        const std::optional<UncommentedLevel> walked = walk_uncommented_level(doc, c.tag);
        // No result and a result without a level_line differ: the first means that the walk
        // declined because of a "{", the second that it read the lines and found no such tag.
        ASSERT_EQ(walked.has_value(), c.walked);
        if (!walked) continue;
        ASSERT_EQ(walked->level_line, find_level_line(doc, c.tag));
        if (!walked->level_line) continue;
        const LevelNumbers& kept = level_numbers(doc, *walked->level_line);
        expect_same_highest(walked->numbers.objects, kept.objects);
        ASSERT_EQ(walked->numbers.program.has_value(), kept.program.has_value());
        if (!kept.program) continue;
        expect_same_highest(*walked->numbers.program, *kept.program);
        const std::vector<double>& a = walked->numbers.program_numbers;
        const std::vector<double>& b = kept.program_numbers;
        // The sizes must agree before the loop indexes both vectors with the same i.
        ASSERT_EQ(a.size(), b.size());
        // NaN is unequal to itself, so comparing the vectors directly would fail on entries that
        // are NaN in both; such a pair counts as equal here.
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_TRUE(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i]))) << i;
    }
}

} // namespace
} // namespace morvex
