// The comment rule in everything that reads a level: a "{" opens a comment
// that the first "}" after it closes, on the same line or a later one. The
// loader once took commented-out lines for objects and stopped at a
// commented-out "-1", losing the objects after it.
#include <gtest/gtest.h>

#include "level.h"
#include "script_format.h"

namespace morvex {
namespace {

MissionDocument document_of(std::initializer_list<std::string> lines) {
    MissionDocument doc;
    start_document(doc, lines);
    return doc;
}

TEST(CommentRule, CutKeepsPositionsAndCarriesAnOpenComment) {
    struct Case {
        std::string line;
        bool open_before;
        std::string text;
        bool open_after;
        bool all_comment;
    };
    const Case cases[] = {
        {"5 (1,1,4) PARKED 1 0", false, "5 (1,1,4) PARKED 1 0", false, false},
        {"5 {a} PARKED", false, "5     PARKED", false, false},
        {"{ 5 (1,1,4) PARKED 1 0", false, "                      ", true, true},
        {"-1 }", true, "    ", false, true},
        {"} 7 DONOWT", true, "  7 DONOWT", false, false},
        {"{a{b} c}", false, "      c}", false, false}, // comments do not nest
        {"", true, "", true, false},
    };
    for (const Case& c : cases) {
        std::string scratch;
        const CommentCut cut = cut_comments(c.line, c.open_before, scratch);
        EXPECT_EQ(cut.text, c.text) << c.line;
        EXPECT_EQ(cut.open_after, c.open_after) << c.line;
        EXPECT_EQ(comment_open_after(c.line, c.open_before), c.open_after) << c.line;
        EXPECT_EQ(cut.all_comment(), c.all_comment) << c.line;
    }
}

TEST(CommentRule, TheScanSkipsCommentedObjectsAndMarkers) {
    auto doc = document_of({"{ [1] an old copy }", "[1]", "a, 22, nyc.cmp, 0,", "1 1 1 1 1 0",
                            "1 1 (10,20,4) PARKED 3 0",
                            "{ 2 1 (30,30,4) PARKED 3 0",   // commented out over three lines,
                            "-1",                            // the marker too
                            "3 (1,1,4) PLAYER 0 0 }",
                            "4 1 ({9},5,4) POWERUP 2 1 { 8 (1,1,4) TRIGGER 1 0 }",
                            "-1", "5 DONOWT 0 0 0 0 0", "{ -1 }", "6 DONOWT 0 0 0 0 0", "-1"});
    const LevelScan scan = scan_level(doc, "[1]");
    ASSERT_EQ(scan.level_line, 2);
    EXPECT_EQ(scan.object_tables.of(ObjectKind::parked_car), std::vector<int>{5});
    EXPECT_EQ(scan.object_tables.count(ObjectKind::player), 0);
    EXPECT_EQ(scan.object_tables.of(ObjectKind::powerup), std::vector<int>{9}); // after the commented-out "-1"
    EXPECT_EQ(scan.object_tables.count(ObjectKind::trigger), 0);
    ASSERT_EQ(scan.objects.size(), 2u);
    EXPECT_EQ(scan.objects[1].x, 0); // the x inside the comment is none
    EXPECT_EQ(scan.objects[1].y, 5);
    EXPECT_EQ(program_listing(doc, 2), (std::vector<int>{11, 12, 13}));

    // The highest numbers skip commented-out lines too.
    const LevelNumbers& numbers = level_numbers(doc, 2);
    EXPECT_EQ(numbers.objects.highest, 4);
    EXPECT_EQ(numbers.objects.marker, 10);
    EXPECT_EQ(numbers.program->highest, 6);
    EXPECT_EQ(numbers.program->marker, 14);
}

TEST(CommentRule, AMoveRewritesTheFirstCoordinatesOutsideComments) {
    EXPECT_EQ(replace_coordinates("5 {was (1,1,4)} 1 (3,3,4) PARKED 1 0 {x}", "7,8,4"),
              "5 {was (1,1,4)} 1 (7,8,4) PARKED 1 0 {x}");
    EXPECT_EQ(replace_coordinates(" (9,9,4)} 5 (3,3,4) PARKED", "7,8,4", true), " (9,9,4)} 5 (7,8,4) PARKED");
    EXPECT_FALSE(replace_coordinates("5 {(3,3,4)} PARKED", "7,8,4"));
}

// What the refusal of a move tells the user: the " (" or the ")" the line
// lacks outside its comments. A " (" inside a comment is no opening.
TEST(CommentRule, WhatACoordinateRewriteLacksIsSeenOutsideComments) {
    struct Case {
        const char* line;
        bool open_before;
        CoordinateField field;
    };
    const Case cases[] = {
        {"5 1 (3,3,4) PARKED 1 0", false, CoordinateField::rewritable},
        {"5 1(3,3,4) PARKED 1 0", false, CoordinateField::no_open},
        {"5 {a (} 1(3,3,4) PARKED", false, CoordinateField::no_open},
        {"5 1 (3,3,4 PARKED 1 0", false, CoordinateField::no_close},
        {"5 1 (3,3,4 {)} PARKED", false, CoordinateField::no_close},
        {"5 ) 1 (3,3,4 PARKED", false, CoordinateField::no_close},
        {" (} 5 1(3,3,4) PARKED", true, CoordinateField::no_open},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(coordinate_field(c.line, c.open_before), c.field) << c.line;
        EXPECT_EQ(replace_coordinates(c.line, "1,2,4", c.open_before).has_value(),
                  c.field == CoordinateField::rewritable)
            << c.line;
    }
}

TEST(CommentRule, ObjectKindIsTheFirstOfTheFiveInTheLoadersOrder) {
    EXPECT_EQ(object_kind_of("5 (1,1,4) TRIGGER PARKED 1"), ObjectKind::parked_car);
    EXPECT_EQ(object_kind_of("5 (1,1,4)  FUTURECAR  1"), ObjectKind::future_car);
    EXPECT_EQ(object_kind_of("5 (1,1,4) PLAYER POWERUP 1"), ObjectKind::powerup);
    EXPECT_FALSE(object_kind_of("5 (1,1,4) XPARKED 1"));
    EXPECT_FALSE(object_kind_of("5 (1,1,4) PARKED"));
    EXPECT_FALSE(object_kind_of("5 (1,1,4) POWERUP_ON 1"));
}

} // namespace
} // namespace morvex
