// The objects of the other kinds: which lines of a level have a place on the
// map and where, and how a move rewrites a line's x and y.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "keyword_tables.h"
#include "level.h"
#include "other_objects.h"
#include "script_format.h"

namespace morvex {
namespace {

using Lines = std::vector<std::string>;

MissionDocument document_of(const Lines& lines) {
    MissionDocument doc;
    start_document(doc, lines);
    return doc;
}

// A level whose object part holds the given lines from line 4 on.
Lines level_with(const Lines& objects) {
    Lines lines = {"[1]", "Test, 22, nyc.cmp, 0,", "100 1 1 1 1 0"};
    lines.insert(lines.end(), objects.begin(), objects.end());
    lines.insert(lines.end(), {"-1", "1 DONOWT 0 0 0 0 0", "-1"});
    return lines;
}

// The place expected of a line. The x and y are in blocks even where the line itself is written in
// pixels; the flag tells which of the two units the line uses.
struct Where {
    std::string keyword;
    int x, y;
    bool pixels;
};

struct PlaceCase {
    const char* name;
    std::string line;
    std::optional<Where> where; // nothing: not on the map
};

// GoogleTest finds this by the argument's namespace, so it must stay beside the struct; a failure
// then shows the case's name.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class OtherObjectPlace : public testing::TestWithParam<PlaceCase> {};

// Each line is read by two routes, the table of the whole level and the lookup by line number, and
// both must give an equal object.
TEST_P(OtherObjectPlace, ReadsTheBlockOfTheLine) {
    const PlaceCase& c = GetParam();
    const MissionDocument doc = document_of(level_with({c.line}));
    const ScriptModel model = ScriptModel::build(doc, "[1]");
    const auto table = other_objects(doc, model);
    if (!c.where) {
        // The message is evaluated only when the check fails, which means the table has an entry,
        // so front() is not called on an empty table.
        EXPECT_TRUE(table.empty()) << table.front().x << "," << table.front().y;
        return;
    }
    // This has to stop the test on failure, since front() below needs an entry.
    ASSERT_EQ(table.size(), 1u);
    const OtherObject& o = table.front();
    EXPECT_EQ(o.line, 4);
    EXPECT_EQ(o.kind_info().keyword, c.where->keyword);
    EXPECT_EQ(o.x, c.where->x);
    EXPECT_EQ(o.y, c.where->y);
    EXPECT_EQ(o.pixels, c.where->pixels);
    EXPECT_EQ(other_object_at(doc, model, 4), o);
}

// Pixel lines are divided by 64 and rounded down: 864 / 64 = 13.5 gives block 13, and 14114 / 64 =
// 220.5 gives 220. PED, CRANE and PARKED_PIXELS lines are read as pixels here, while DUMMY and
// TARGET depend on their z: 4 means blocks, 192 or 256 pixels. A place of (0,0,0) counts as none
// for COUNTER, GTA_DEMAND, DUMMY and CARTRIGGER, but is a real block for TELEPHONE. A keyword of
// the five kinds anywhere outside a comment takes the line away from this table.
INSTANTIATE_TEST_SUITE_P(
    Lines, OtherObjectPlace,
    testing::Values(
        PlaceCase{"door_in_blocks", "5 (12,34,4) DOOR 0 1 0", Where{"DOOR", 12, 34, false}},
        PlaceCase{"telephone_kept_across_reset", "0 1 (108,108,4) TELEPHONE 0 768", Where{"TELEPHONE", 108, 108, false}},
        PlaceCase{"leading_zeros_and_blanks", "5 ( 07 , 21 ,3) BARRIER 0 1 0", Where{"BARRIER", 7, 21, false}},
        PlaceCase{"ped_in_pixels", "5 (100,70,192) PED 1 0 0", Where{"PED", 1, 1, true}},
        PlaceCase{"crane_in_pixels", "5 (864,14114,192) CRANE 1 0", Where{"CRANE", 13, 220, true}},
        PlaceCase{"parked_pixels", "5 (640,650,256) PARKED_PIXELS 1 0", Where{"PARKED_PIXELS", 10, 10, true}},
        PlaceCase{"dummy_in_blocks", "5 (10,20,4) DUMMY 0 0", Where{"DUMMY", 10, 20, false}},
        PlaceCase{"dummy_in_pixels", "5 (640,1280,192) DUMMY 0 0", Where{"DUMMY", 10, 20, true}},
        PlaceCase{"target_in_pixels_by_its_z", "5 (100,70,256) TARGET 0 0", Where{"TARGET", 1, 1, true}},
        PlaceCase{"target_in_blocks", "5 (100,70,4) TARGET 0 0", Where{"TARGET", 100, 70, false}},
        PlaceCase{"telephone_at_zero_is_a_place", "5 (0,0,0) TELEPHONE 0 0", Where{"TELEPHONE", 0, 0, false}},
        PlaceCase{"counter_at_zero", "5 (0,0,0) COUNTER 3 0", std::nullopt},
        PlaceCase{"gta_demand_at_zero", "5 (0,0,0) GTA_DEMAND 0 1 2 3", std::nullopt},
        PlaceCase{"dummy_at_zero", "5 (0,0,0) DUMMY 0 0", std::nullopt},
        PlaceCase{"cartrigger_at_zero", "5 (0,0,0) CARTRIGGER 1 2", std::nullopt},
        PlaceCase{"cartrigger_on_a_block", "5 (3,4,4) CARTRIGGER 1 2", Where{"CARTRIGGER", 3, 4, false}},
        PlaceCase{"commented_out", "{ 5 (12,34,4) DOOR 0 1 0 }", std::nullopt},
        PlaceCase{"comment_before_the_coordinates", "5 {(9,9,9)} (12,34,4) DOOR 0 1 0", Where{"DOOR", 12, 34, false}},
        PlaceCase{"one_of_the_five_kinds", "5 (12,34,4) PARKED 0 0", std::nullopt},
        PlaceCase{"taken_by_the_five_kinds_scan", "5 (12,34,4) DOOR 0 PLAYER 0", std::nullopt},
        PlaceCase{"five_kinds_keyword_in_a_comment", "5 (12,34,4) DOOR 0 {PLAYER } 0", Where{"DOOR", 12, 34, false}},
        PlaceCase{"no_coordinates", "5 DOOR 0 1 0", std::nullopt},
        PlaceCase{"no_comma", "5 (12) DOOR 0 1 0", std::nullopt},
        PlaceCase{"unknown_keyword", "5 (12,34,4) WIBBLE 0 1 0", std::nullopt}));

// Lines that look like objects stand in the other level and in the program part, so a scan that
// ignored either boundary would list too many.
TEST(OtherObjects, AreTheLevelsObjectLinesInFileOrderWithIndicesPerKeyword) {
    const MissionDocument doc = document_of({
        "[2]",                                  // 1
        "Other, 22, nyc.cmp, 0,",               // 2
        "1 1 1 1 1 0",                          // 3
        "3 (1,1,4) DOOR 0 0 0",                 // 4: another level's
        "-1",                                   // 5
        "-1",                                   // 6
        "[1]",                                  // 7
        "Test, 22, nyc.cmp, 0,",                // 8
        "100 1 1 1 1 0",                        // 9
        "1 (5,5,4) DOOR 0 0 0",                 // 10
        "2 (108,108,4) TELEPHONE 0 768",        // 11
        "3 (7,7,4) PARKED 1 0",                 // 12
        "4 (6,6,4) DOOR 0 0 0",                 // 13
        "5 (0,0,0) COUNTER 1 0",                // 14
        "-1",                                   // 15
        "1 (9,9,4) DOOR 0 0 0",                 // 16: the program part holds no objects
        "-1",                                   // 17
    });
    const auto table = other_objects(doc, ScriptModel::build(doc, "[1]"));
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].line, 10);
    EXPECT_EQ(table[1].line, 11);
    EXPECT_EQ(table[2].line, 13);
    EXPECT_EQ(index_within_keyword(table, table[0]), 1);
    EXPECT_EQ(index_within_keyword(table, table[1]), 1);
    EXPECT_EQ(index_within_keyword(table, table[2]), 2);
    const int door = *other_kind_index("DOOR");
    EXPECT_EQ(object_of_keyword(table, door, 2), table[2]);
    // An index past the last DOOR and the index 0 both give nothing, so the lookup refuses either
    // side of the range 1 to 2.
    EXPECT_EQ(object_of_keyword(table, door, 3), std::nullopt);
    EXPECT_EQ(object_of_keyword(table, door, 0), std::nullopt);
}

// Every object keyword must belong to exactly one group, either the five kinds or the others. The
// loop checks membership keyword by keyword, and the sum at the end catches what it can't see: an
// other kind that is listed twice or that has no rule.
TEST(OtherObjects, KindsAreEveryObjectKeywordButTheFiveOnce) {
    int rules = 0;
    for (const KeywordRule& rule : keyword_rules(TablePart::objects)) {
        ++rules;
        bool five = false;
        for (ObjectKind kind : object_kinds) five = five || kind_keyword(kind) == rule.keyword;
        EXPECT_EQ(other_kind_index(rule.keyword).has_value(), !five) << rule.keyword;
    }
    EXPECT_EQ(static_cast<int>(other_kinds().size()) + kind_count, rules);
}

// The x and y are the target block, also for lines written in pixels. An empty result means the
// move is refused and no new line is given.
struct MoveCase {
    const char* name;
    std::string line;
    long long x, y;
    std::optional<std::string> moved;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class OtherObjectMove : public testing::TestWithParam<MoveCase> {};

// The object is looked up first because the move starts from it, so each line here must have a
// place on the map, even the one whose move is refused.
TEST_P(OtherObjectMove, RewritesOnlyXAndY) {
    const MoveCase& c = GetParam();
    const MissionDocument doc = document_of(level_with({c.line}));
    const ScriptModel model = ScriptModel::build(doc, "[1]");
    const auto object = other_object_at(doc, model, 4);
    ASSERT_TRUE(object);
    EXPECT_EQ(moved_line(doc, model, *object, c.x, c.y), c.moved);
}

// A pixel line keeps its offset within the block: 100 is block 1 plus 36, so a move to block 5
// writes 5 * 64 + 36 = 356, and 70 in y becomes 9 * 64 + 6 = 582. Only the digits of x and y are
// replaced, so 07 becomes 200 with its blanks left around it. An empty x is filled in, but a
// comment between the digits of a value makes the move give nothing.
INSTANTIATE_TEST_SUITE_P(
    Lines, OtherObjectMove,
    testing::Values(
        MoveCase{"ped_keeps_its_offset_within_the_block", "5 (100,70,192) PED 1 0 0", 5, 9, "5 (356,582,192) PED 1 0 0"},
        MoveCase{"pixel_line_at_a_block_corner", "5 (640,1280,192) FUTUREPED 1 0", 0, 255, "5 (0,16320,192) FUTUREPED 1 0"},
        MoveCase{"block_line_keeps_its_z", "5 (12,34,3) DOOR 0 1 0", 5, 9, "5 (5,9,3) DOOR 0 1 0"},
        MoveCase{"blanks_and_comments_stay", "5 1 ( 07 , 21 ,3) {was (1,1,1)} BARRIER 0 1 0", 200, 6,
                 "5 1 ( 200 , 6 ,3) {was (1,1,1)} BARRIER 0 1 0"},
        MoveCase{"comment_before_the_coordinates_stays", "5 {(9,9,9)} (12,34,4) DOOR 0 1 0", 1, 2,
                 "5 {(9,9,9)} (1,2,4) DOOR 0 1 0"},
        MoveCase{"no_z", "5 (12,34) DOOR 0 1 0", 5, 9, "5 (5,9) DOOR 0 1 0"},
        MoveCase{"empty_x_is_written", "5 (,34,4) DOOR 0 1 0", 5, 9, "5 (5,9,4) DOOR 0 1 0"},
        MoveCase{"comment_inside_a_value", "5 (1{x}2,34,4) DOOR 0 1 0", 5, 9, std::nullopt}));

} // namespace
} // namespace morvex
