/*
 * Checks that scan_level finds a level's header by its tag and lists the objects from there up to
 * the "-1" marker, and that program_listing gives the lines between the object marker and the one
 * after it. Each test builds a small document from literal strings and compares line numbers. The
 * expected values come from counting those strings from 1, so adding or dropping a string shifts
 * the numbers after it.
 */
#include <gtest/gtest.h>

#include "level.h"

namespace morvex {
namespace {

MissionDocument document_of(std::initializer_list<std::string> lines) {
    MissionDocument doc;
    start_document(doc, lines);
    return doc;
}

TEST(LevelScan, ReadsTheObjectPartInFileOrder) {
    auto doc = document_of({"[1]", "Level, 22, nyc.cmp, 0,", "100 1 1 1 1 0",
                            "1 1 (10,20,4) PARKED 3 0", "2 (5,6,4) PLAYER 0 0",
                            "3 1 (7,8,4) PARKED 4 0", "4 1 (0,0,0) CARTRIGGER 1 2",
                            "5 1 (9,9,4) PARKED 5 0", "-1", "6 (1,1,1) PARKED x", "-1"});
    LevelScan scan = scan_level(doc, "[1]");
    ASSERT_EQ(scan.level_line, 1);
    EXPECT_EQ(scan.object_tables.of(ObjectKind::parked_car), (std::vector<int>{4, 6, 8}));
    EXPECT_EQ(scan.object_tables.of(ObjectKind::player), (std::vector<int>{5}));
    for (ObjectKind kind : {ObjectKind::powerup, ObjectKind::trigger, ObjectKind::future_car}) EXPECT_EQ(scan.object_tables.count(kind), 0);
    ASSERT_EQ(scan.objects.size(), 4u);
    EXPECT_EQ(scan.objects[0].x, 10);
    EXPECT_EQ(scan.objects[0].y, 20);
    EXPECT_EQ(scan.objects[1].kind, ObjectKind::player);
    EXPECT_EQ(scan.objects[1].index, 1);
    // index counts from 1 within a kind: this object is fourth in the list but the third parked
    // car.
    EXPECT_EQ(scan.objects[3].index, 3);
    EXPECT_EQ(scan.objects[3].line, 8);
}

TEST(LevelScan, SecondLevelStopsAtItsOwnEndMarker) {
    auto doc = document_of({"[1]", "a, 22, nyc.cmp, 0,", "1 1 (1,1,4) PARKED 0 0", "-1", "-1",
                            "[102]", "b, 22, sanb.cmp, 0,", "1 1 (2,3,4) TRIGGER 0 0", "-1",
                            "2 (4,4,4) PLAYER 0 0", "-1", "[202]", "3 (5,5,4) PLAYER 0 0", "-1"});
    LevelScan scan = scan_level(doc, "[102]");
    ASSERT_EQ(scan.level_line, 6);
    ASSERT_EQ(scan.objects.size(), 1u);
    EXPECT_EQ(scan.objects[0].kind, ObjectKind::trigger);
    EXPECT_EQ(scan.objects[0].line, 8);
}

TEST(LevelScan, EdgesOfTheObjectPart) {
    // An object right before the marker loads; a header right before it loads nothing.
    auto doc = document_of({"[1]", "1 (3,4,4) PLAYER 0 0", "-1", "[2]", "-1"});
    EXPECT_EQ(scan_level(doc, "[1]").objects.size(), 1u);
    LevelScan empty = scan_level(doc, "[2]");
    EXPECT_EQ(empty.level_line, 4);
    EXPECT_TRUE(empty.objects.empty());
}

TEST(LevelScan, ALaterLineWithTheTagMovesTheHeader) {
    auto doc = document_of({"[1]", "1 (3,4,4) PLAYER 0 0", "; see [1]", "2 (1,1,4) PLAYER 0 0", "-1"});
    LevelScan scan = scan_level(doc, "[1]");
    EXPECT_EQ(scan.level_line, 3);
    EXPECT_EQ(scan.objects.size(), 2u);
}

TEST(LevelScan, MissingTagFindsNothing) {
    auto doc = document_of({"[1]", "1 (3,4,4) PLAYER 0 0", "-1"});
    LevelScan scan = scan_level(doc, "[2]");
    EXPECT_FALSE(scan.level_line.has_value());
    EXPECT_TRUE(scan.objects.empty());
}

TEST(LevelScan, UncuttableCoordinatesReadAsZero) {
    auto doc = document_of({"[1]", "1 PLAYER nothing PLAYER 0", "2 ( PLAYER 0 0", "3 (7,,4) PLAYER 0 0",
                            "4 (8, 9) PARKED 0 0", "-1"});
    LevelScan scan = scan_level(doc, "[1]");
    ASSERT_EQ(scan.objects.size(), 4u);
    EXPECT_EQ(scan.objects[0].x, 0);
    EXPECT_EQ(scan.objects[0].y, 0);
    EXPECT_EQ(scan.objects[1].x, 0);
    EXPECT_EQ(scan.objects[2].x, 7);
    EXPECT_EQ(scan.objects[2].y, 0);
    EXPECT_EQ(scan.objects[3].x, 8);
    EXPECT_EQ(scan.objects[3].y, 0); // no second comma
}

TEST(LevelScan, ALevelWithoutEndMarkerRunsIntoLeftoverLines) {
    MissionDocument doc = document_of({"[1]", "1 (1,1,4) PLAYER 0 0"});
    replace_line(doc, 3, "2 (2,2,4) PLAYER 0 0"); // left by an earlier, longer file
    // The scan must read up to and including line_limit, not stop after the two lines the document
    // was started with.
    replace_line(doc, line_limit, "3 (3,3,4) PLAYER 0 0");
    LevelScan scan = scan_level(doc, "[1]");
    EXPECT_EQ(scan.objects.size(), 3u);
}

TEST(LevelScan, MoreThan32767ObjectsOfOneKind) {
    MissionDocument doc = document_of({"[1]"});
    for (int i = 2; i <= 40001; ++i) EXPECT_TRUE(append_line(doc, std::to_string(i) + " (1,1,4) PLAYER 0 0"));
    EXPECT_TRUE(append_line(doc, "-1"));
    EXPECT_EQ(scan_level(doc, "[1]").object_tables.count(ObjectKind::player), 40000);
}

TEST(ProgramListing, ListsBetweenTheTwoEndMarkers) {
    auto doc = document_of({"[1]", "Easy Liberty City NEW, 22, nyc.cmp, 0,", "100 1 1 1 1 0", "", "", "",
                            "", "-1", "", "0 DONOWT 0 0 0 0 0", "", "-1"});
    std::vector<int> listed = program_listing(doc, 1);
    EXPECT_EQ(listed, (std::vector<int>{9, 10, 11}));
    auto empty = document_of({"[1]", "-1", "-1"});
    EXPECT_TRUE(program_listing(empty, 1).empty());
}

} // namespace
} // namespace morvex
