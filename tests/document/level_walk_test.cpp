#include <gtest/gtest.h>

#include <vector>

#include "level.h"
#include "level_walk.h"

namespace morvex {
namespace {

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
        for (size_t stop_after = 1; stop_after <= parked.size() + 1; ++stop_after) {
            std::vector<int> seen;
            const ObjectPartWalk walk = walk_object_part(doc, c.tag, [&](ObjectKind kind, int line, std::string_view) {
                if (kind == ObjectKind::parked_car) seen.push_back(line);
                return seen.size() < stop_after;
            });
            const size_t kept = std::min(stop_after, parked.size());
            EXPECT_EQ(seen, std::vector<int>(parked.begin(), parked.begin() + static_cast<std::ptrdiff_t>(kept)));
            EXPECT_EQ(walk.stopped, stop_after <= parked.size());
            if (!walk.stopped) {
                EXPECT_EQ(walk.level_line, scan.level_line);
            }
        }
    }
}

} // namespace
} // namespace morvex
