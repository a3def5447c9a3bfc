/*
 * Checks that inserting and deleting level objects changes the mission text and the per-kind
 * object tables together. A test starts from a data file or from lines written in the code, loads
 * a LevelState from them, edits through insert_object or delete_object, and compares the resulting
 * text with exact expected lines or files. The tables hold 1-based line numbers, and an object's
 * index is its 1-based position in the table of its kind, so an edit that shifts lines has to
 * shift table entries too. For that reason the tables are also compared with a fresh scan of the
 * edited document. The load has to come before the edit, because the edit works on both the
 * document and the tables.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "level.h"
#include "level_walk.h"
#include "object_edits.h"
#include "script_format.h"
#include "test_files.h"

namespace morvex {
namespace {

// MORVEX_TEST_DATA has to expand to a string without a trailing slash, since the subdirectory is
// appended with its own.
const std::string data_dir = std::string(MORVEX_TEST_DATA) + "/editing/";

// Builds the state from the text as it stands now. Calling it again after an edit therefore gives
// tables that owe nothing to the edit's own bookkeeping.
LevelState load(const MissionDocument& doc, const std::string& tag) {
    return loaded_level(tag, scan_level(doc, tag));
}

// Every entry must still name a line of its own kind, and the tables must hold
// exactly the objects a fresh load of the edited document finds.
void expect_tables_name_their_lines(const MissionDocument& doc, const LevelState& level) {
    // The reload uses the level's own tag, so the check works for whichever level the test has
    // open.
    const ObjectTables fresh = load(doc, level.current_level).object_tables;
    for (ObjectKind kind : object_kinds) {
        // A copy, because the sort below must not disturb the order that gives objects their
        // indexes.
        std::vector<int> kept = level.object_tables.of(kind);
        for (int line : kept)
            EXPECT_EQ(object_kind_of(doc.line(line)), kind) << "line " << line << ": " << doc.line(line);
        // An insert appends its entry at the end of the table even when its line sits above older
        // ones, so kept entries need not ascend. Sorting them leaves membership as the only thing
        // compared with the fresh scan.
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, fresh.of(kind)) << kind_keyword(kind);
    }
}

// Keeps a document and the tables that point into it side by side, so that a test edits them as a
// pair. The temporary directory lives as long as the fixture and receives the saved output.
struct Golden {
    MissionDocument doc;
    LevelState level;
    test::TempDir dir;

    Golden(const std::string& input, const std::string& tag) {
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function with a
        // void expression, which a constructor does not allow.
        EXPECT_TRUE(read_mission_file(doc, data_dir + input).ok()) << input;
        level = load(doc, tag);
    }
    // The document as Save writes it, against the expected file byte for byte.
    void expect_saved_as(const std::string& expected) {
        const std::string out = dir.file("saved.ini");
        // A result that tests true means the write failed. The ASSERT then leaves this helper
        // before a missing or partial file is compared, but the calling test carries on.
        ASSERT_FALSE(write_mission_file(doc, out));
        EXPECT_EQ(test::read_bytes(out), test::read_bytes(data_dir + expected)) << expected;
        // Matching bytes say nothing about the tables, so they are checked here as well.
        expect_tables_name_their_lines(doc, level);
    }
};

// One insert into the level [1] of a data file. added_lines is 1 for a car or a player and 2 for a
// powerup, which also brings a POWERUP_ON statement.
struct InsertCase {
    const char* name;
    const char* input;
    InsertKind kind;
    const char* expected;
    int added_lines;
};

// GoogleTest finds this by argument-dependent lookup, so a failure shows the case name instead of
// the raw bytes of the struct.
void PrintTo(const InsertCase& c, std::ostream* os) { *os << c.name; }

class InsertGoldenTest : public testing::TestWithParam<InsertCase> {};

TEST_P(InsertGoldenTest, WritesTheExpectedFile) {
    const InsertCase& c = GetParam();
    Golden golden(c.input, "[1]");
    // Both counts have to be read before the insert, which changes the document and the tables in
    // place.
    const int lines_before = golden.doc.line_count;
    const int count_before = golden.level.object_tables.count(insert_kind_object_kind(c.kind));

    InsertOutcome outcome = insert_object(golden.doc, golden.level, c.kind);

    ASSERT_TRUE(outcome.inserted);
    EXPECT_FALSE(outcome.message);
    EXPECT_EQ(golden.doc.line_count, lines_before + c.added_lines);
    EXPECT_EQ(outcome.kind, insert_kind_object_kind(c.kind));
    // The new object goes last in its table: with two parked cars present it becomes parked car 3,
    // wherever its line lands in the text.
    EXPECT_EQ(outcome.index, count_before + 1);
    EXPECT_EQ(golden.level.object_tables.count(outcome.kind), count_before + 1);
    // Goes from the returned index through the table to the text. An entry off by one line would
    // give the coordinates of another line instead of the 0,0 a new object starts with.
    EXPECT_EQ(object_block(golden.doc.line(golden.level.object_tables.line_of(outcome.kind, outcome.index))),
              std::make_pair(0.0, 0.0));
    golden.expect_saved_as(c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, InsertGoldenTest,
    testing::Values(
        InsertCase{"ParkedCarBelowObject55", "parked_below_55.ini", InsertKind::parked,
                   "parked_below_55.expected.ini", 1},
        InsertCase{"HeaderLineNumbered100", "header_100.ini", InsertKind::player,
                   "header_100.expected.ini", 1},
        InsertCase{"TwoLinesWithTheHighestNumber", "tied_highest.ini", InsertKind::parked,
                   "tied_highest.expected.ini", 1},
        InsertCase{"PowerupAfterStatement200", "powerup_200.ini", InsertKind::powerup,
                   "powerup_200.expected.ini", 2},
        InsertCase{"PowerupWithEmptyProgramPart", "powerup_empty_program.ini", InsertKind::powerup,
                   "powerup_empty_program.expected.ini", 2},
        InsertCase{"ParkedCarNumberTakenByStatement", "number_collision.ini", InsertKind::parked,
                   "number_collision.parked.expected.ini", 1},
        InsertCase{"PowerupNumberTakenByStatement", "number_collision.ini", InsertKind::powerup,
                   "number_collision.powerup.expected.ini", 2}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(DeleteObject, KeepsEveryOtherObjectOnItsOwnLine) {
    Golden golden("delete_and_move.ini", "[1001]");
    auto& tables = golden.level.object_tables;
    // Selects the very object about to be deleted. Its index will afterwards belong to the next
    // parked car, so the selection has to be cleared, not kept.
    golden.level.selection = {ObjectKind::parked_car, 1};

    delete_object(golden.doc, golden.level, ObjectKind::parked_car, 1);
    EXPECT_FALSE(golden.level.selection.has());
    // Fatal, because the lookups below need parked cars 1 and 2 to exist.
    ASSERT_EQ(tables.count(ObjectKind::parked_car), 2);
    // The two remaining parked cars are now 1 and 2, and moving them rewrites their own lines.
    ASSERT_TRUE(rewrite_coordinates(golden.doc, tables.line_of(ObjectKind::parked_car, 1), 10, 20));
    ASSERT_TRUE(rewrite_coordinates(golden.doc, tables.line_of(ObjectKind::parked_car, 2), 30, 40));

    const int lines_before = golden.doc.line_count;
    // Deletes from a different table this time: entries of the other kinds below the removed line
    // have to move up as well, which the player's rewrite then puts to the test.
    delete_object(golden.doc, golden.level, ObjectKind::future_car, 1);
    EXPECT_EQ(golden.doc.line_count, lines_before - 1);
    EXPECT_EQ(tables.count(ObjectKind::future_car), 0);
    ASSERT_TRUE(rewrite_coordinates(golden.doc, tables.line_of(ObjectKind::player, 1), 5, 6));

    golden.expect_saved_as("delete_and_move.expected.ini");
}

TEST(DeleteObject, OfAnObjectThatDoesNotExistChangesNothing) {
    Golden golden("delete_and_move.ini", "[1001]");
    const LineTable before = golden.doc.mission_lines;
    // Indexes just outside the valid range: 0 lies below the first, and the file holds three
    // parked cars and one future car, so 4 and 2 lie one past the last. The first entry spells out
    // std::pair so that the braced entries after it can take its type.
    for (auto [kind, index] : {std::pair{ObjectKind::parked_car, 0}, {ObjectKind::parked_car, 4},
                               {ObjectKind::future_car, 2}})
        delete_object(golden.doc, golden.level, kind, index);
    EXPECT_EQ(golden.doc.mission_lines, before);
}

// Chains edits without reloading in between, so each one depends on the tables the previous one
// left. An error that a single edit would hide can show up here.
TEST(InsertThenDelete, KeepTheTablesTogether) {
    Golden golden("powerup_200.ini", "[1]");
    insert_object(golden.doc, golden.level, InsertKind::powerup);
    insert_object(golden.doc, golden.level, InsertKind::parked);
    // Removes an older car, so the one just inserted drops from index 3 to 2 while its number in
    // the text stays 57.
    delete_object(golden.doc, golden.level, ObjectKind::parked_car, 1);
    insert_object(golden.doc, golden.level, InsertKind::player);
    expect_tables_name_their_lines(golden.doc, golden.level);
    // The new parked car (57) is now parked car 2 and a move reaches its line.
    ASSERT_TRUE(rewrite_coordinates(golden.doc, golden.level.object_tables.line_of(ObjectKind::parked_car, 2), 9, 9));
    // The move replaces the first two coordinates and leaves the third, 4, and the other fields
    // alone.
    EXPECT_EQ(golden.doc.line(golden.level.object_tables.line_of(ObjectKind::parked_car, 2)), "57 1 (9,9,4) PARKED 0 0");
    EXPECT_EQ(golden.doc.line(golden.level.object_tables.line_of(ObjectKind::player, 2)), "58 (0,0,4) PLAYER 0 0");
}

MissionDocument document_of(const std::vector<std::string>& lines) {
    MissionDocument doc;
    start_document(doc, lines);
    return doc;
}

TEST(InsertObject, WithNoNumberedLineGoesBelowTheHeaderLines) {
    struct Case {
        std::vector<std::string> lines;
        int at; // where the new powerup goes
    };
    const std::vector<Case> cases = {
        // Below the map line and the settings line (which starts with 0, so is not numbered).
        {{"[1]", "Easy, 22, nyc.cmp, 0,", "0 1 1 1 1 0", "-1", "-1"}, 4},
        // A map line right before the marker: directly below it.
        {{"[1]", "Easy, 22, nyc.cmp, 0,", "-1", "-1"}, 3},
        // No map line at all: below the header.
        {{"[1]", "-1", "-1"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        MissionDocument doc = document_of(c.lines);
        LevelState level = load(doc, "[1]");
        InsertOutcome outcome = insert_object(doc, level, InsertKind::powerup);
        ASSERT_TRUE(outcome.inserted);
        EXPECT_EQ(doc.line_count, static_cast<int>(c.lines.size()) + 2);
        EXPECT_EQ(doc.line(c.at), "1 1 (0,0,4) POWERUP 1 20");
        EXPECT_EQ(doc.line(c.at + 1), "-1");
        EXPECT_EQ(doc.line(c.at + 2), "2 POWERUP_ON 1 0 0 0");
        // Lines above the insertion point must keep their text and place. The loop counts document
        // lines from 1, the vector from 0.
        for (int i = 1; i < c.at; ++i) EXPECT_EQ(doc.line(i), c.lines[static_cast<size_t>(i - 1)]);
        expect_tables_name_their_lines(doc, level);
    }
}

TEST(InsertObject, PowerupWithoutEndMarkerSaysTheStatementWasLeftOut) {
    // The settings line holds the highest number, 4, so the new object becomes 5 and goes directly
    // below it, above the player numbered 3. Without a -1 line there is no program part to take
    // the statement, so the document grows from four lines to five and the user gets a message.
    MissionDocument doc = document_of({"[1]", "Easy, 22, nyc.cmp, 0,", "4 1 1 1 1 0", "3 (1,1,4) PLAYER 0 0"});
    LevelState level = load(doc, "[1]");
    InsertOutcome outcome = insert_object(doc, level, InsertKind::powerup);
    ASSERT_TRUE(outcome.inserted);
    ASSERT_TRUE(outcome.message);
    EXPECT_NE(outcome.message->find("POWERUP_ON"), std::string::npos);
    EXPECT_EQ(doc.line_count, 5);
    EXPECT_EQ(doc.line(4), "5 1 (0,0,4) POWERUP 1 20");
    EXPECT_EQ(doc.line(5), "3 (1,1,4) PLAYER 0 0");
    expect_tables_name_their_lines(doc, level);
}

// The new number is the highest plus one, exactly, also for a fraction; a number
// a statement already carries moves it above every number of the level.
TEST(InsertObject, NumberedFromTheLinesItFindsEvenWithFractions) {
    // A null object marks the case with the huge number, which selects another starting line and
    // another expected text below.
    struct Case {
        const char* what;
        std::vector<std::string> program;
        InsertKind kind;
        const char* object;
        const char* statement; // the POWERUP_ON line, for a powerup
    };
    // Counting starts at 9.5, so 10.5 comes next. If a statement holds 10.5, the object goes above
    // it to 11.5. For the powerup, 10.5 is free and the statement takes 11.5, naming 10.5 as its
    // object. In the last case 1 belongs to the settings line, which makes 2 the first free
    // number.
    const std::vector<Case> cases = {
        {"10.5 is free", {}, InsertKind::player, "10.5 (0,0,4) PLAYER 0 0", nullptr},
        {"a statement holds 10.5", {"10.5 DONOWT 0 0 0 0 0"}, InsertKind::player, "11.5 (0,0,4) PLAYER 0 0", nullptr},
        {"a powerup and its statement", {"3 DONOWT 0 0 0 0 0"}, InsertKind::powerup, "10.5 1 (0,0,4) POWERUP 1 20",
         "11.5 POWERUP_ON 10.5 0 0 0"},
        {"just below 2^53: past 32767, the first free number", {}, InsertKind::parked, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = {"[1]", "m, 22, nyc.cmp, 0,", "1 1 1 1 1 0",
                                          c.object ? "9.5 (1,1,4) PLAYER 0 0" : "9007199254740991 (1,1,4) PLAYER 0 0", "-1"};
        lines.insert(lines.end(), c.program.begin(), c.program.end());
        lines.push_back("-1");
        MissionDocument doc = document_of(lines);
        LevelState level = load(doc, "[1]");
        ASSERT_TRUE(insert_object(doc, level, c.kind).inserted);
        EXPECT_EQ(doc.line(5), c.object ? c.object : "2 1 (0,0,4) PARKED 0 0");
        if (c.statement) {
            EXPECT_EQ(doc.line(7), c.statement);
        }
        expect_tables_name_their_lines(doc, level);
    }
}

// The game holds numbers up to 32767. The rule's highest + 1 stands while it
// fits; past it (or where a double cannot count on at all) the new lines take
// the first free numbers, objects and statements counted together.
TEST(InsertObject, PastTheGamesRangeTakesAFreeNumber) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        InsertKind kind;
        std::string object;
        std::string statement; // the POWERUP_ON line, for a powerup
    };
    // In the second case 1, 2 and 32767 are taken, which leaves 3. 1E400 overflows a double to
    // infinity, and 2^53 plus 1 rounds back to 2^53, so neither can be counted on from. In the
    // powerup case the object follows 4 as 5, but the statement has to go above 32767, does not
    // fit, and falls back to 1.
    const std::vector<Case> cases = {
        {"32767 still fits", {"[1]", "m, 22, nyc.cmp, 0,", "32766 (1,1,4) PLAYER 0 0", "-1", "-1"}, InsertKind::player,
         "32767 (0,0,4) PLAYER 0 0", ""},
        {"past 32767", {"[1]", "m, 22, nyc.cmp, 0,", "1 (1,1,4) PLAYER 0 0", "32767 (1,1,4) PLAYER 0 0", "-1", "2 DONOWT", "-1"},
         InsertKind::parked, "3 1 (0,0,4) PARKED 0 0", ""},
        {"not finite", {"[1]", "m, 22, nyc.cmp, 0,", "1E400 (1,1,4) PLAYER 0 0", "-1", "-1"}, InsertKind::parked,
         "1 1 (0,0,4) PARKED 0 0", ""},
        {"2^53", {"[1]", "m, 22, nyc.cmp, 0,", "9007199254740992 (1,1,4) PLAYER 0 0", "-1", "-1"}, InsertKind::player,
         "1 (0,0,4) PLAYER 0 0", ""},
        {"the powerup's statement alone passes it",
         {"[1]", "m, 22, nyc.cmp, 0,", "4 (1,1,4) PLAYER 0 0", "-1", "32767 DONOWT", "-1"}, InsertKind::powerup,
         "5 1 (0,0,4) POWERUP 1 20", "1 POWERUP_ON 5 0 0 0"},
        {"a commented-out number is free",
         {"[1]", "m, 22, nyc.cmp, 0,", "{ 1 (1,1,4) PLAYER 0 0 }", "40000 (1,1,4) PLAYER 0 0", "-1", "-1"},
         InsertKind::player, "1 (0,0,4) PLAYER 0 0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MissionDocument doc = document_of(c.lines);
        LevelState level = load(doc, "[1]");
        const InsertOutcome outcome = insert_object(doc, level, c.kind);
        ASSERT_TRUE(outcome.inserted) << outcome.message.value_or("");
        const auto& table = level.object_tables.of(static_cast<ObjectKind>(insert_kind_object_kind(c.kind)));
        // The new entry is the last of its table, so back() finds the line without a fixed
        // position for each case.
        EXPECT_EQ(doc.line(table.back()), c.object);
        if (!c.statement.empty()) {
            bool found = false;
            // The statement is in no object table and its line differs with the input, so the
            // whole document is searched.
            for (int i = 1; i <= doc.line_count; ++i) found = found || doc.line(i) == c.statement;
            EXPECT_TRUE(found) << c.statement;
        }
        expect_tables_name_their_lines(doc, level);
    }

    // Every number from 1 to 32767 taken: the insert is refused, naming the limit.
    std::vector<std::string> full = {"[1]", "m, 22, nyc.cmp, 0,", "32767 (1,1,4) PLAYER 0 0", "-1"};
    for (int n = 1; n < 32767; ++n) full.push_back(std::to_string(n) + " DONOWT 0 0 0 0 0");
    full.push_back("-1");
    MissionDocument doc = document_of(full);
    LevelState level = load(doc, "[1]");
    const LineTable before = doc.mission_lines;
    const InsertOutcome outcome = insert_object(doc, level, InsertKind::parked);
    EXPECT_FALSE(outcome.inserted);
    EXPECT_EQ(outcome.message.value_or(""),
              "Every number from 1 to 32767, the highest the game can hold, is taken in this level. Nothing was inserted.");
    // A refusal must come before the first change to the text.
    EXPECT_EQ(doc.mission_lines, before);
}

// A document of `total` lines whose level [1] sits at the top.
MissionDocument full_document(int total) {
    MissionDocument doc = document_of({"[1]", "Easy, 22, nyc.cmp, 0,", "1 1 1 1 1 0",
                                       "2 1 (5,5,4) PARKED 0 0", "-1", "3 DONOWT 0 0 0 0 0", "-1"});
    while (doc.line_count < total) EXPECT_TRUE(append_line(doc, "; filler " + std::to_string(doc.line_count + 1)));
    return doc;
}

// lines is the document's length before the insert, and inserted says whether the new lines still
// fit.
struct FullCase {
    int lines;
    InsertKind kind;
    bool inserted;
};

class FullFileTest : public testing::TestWithParam<FullCase> {};

TEST_P(FullFileTest, RefusesAnInsertThatWouldPushTheLastLineOut) {
    const FullCase& c = GetParam();
    MissionDocument doc = full_document(c.lines);
    LevelState level = load(doc, "[1]");
    // Text and tables are both recorded, since a refused insert has to leave both as they were.
    const LineTable before = doc.mission_lines;
    const ObjectTables tables_before = level.object_tables;

    InsertOutcome outcome = insert_object(doc, level, c.kind);

    EXPECT_EQ(outcome.inserted, c.inserted);
    if (c.inserted) {
        EXPECT_EQ(doc.line(doc.line_count), before[static_cast<size_t>(c.lines)]);
        return;
    }
    ASSERT_TRUE(outcome.message);
    EXPECT_NE(outcome.message->find("Nothing was inserted"), std::string::npos);
    EXPECT_EQ(doc.mission_lines, before);
    EXPECT_EQ(doc.line_count, c.lines);
    EXPECT_EQ(level.object_tables.lists(), tables_before.lists());
}

// The limit is 60000 lines. A powerup needs two, so it is refused at 59999 (60001 would result)
// and fits at 59998, while a parked car still fits at 59999. The refusal at 59999 also shows that
// a powerup is not inserted by half, without its statement.
INSTANTIATE_TEST_SUITE_P(AtTheLineLimit, FullFileTest,
                         testing::Values(FullCase{line_limit, InsertKind::parked, false},
                                         FullCase{line_limit, InsertKind::player, false},
                                         FullCase{line_limit - 1, InsertKind::powerup, false},
                                         FullCase{line_limit - 1, InsertKind::parked, true},
                                         FullCase{line_limit - 2, InsertKind::powerup, true}));

TEST(InsertObject, FullFileMessageNamesTheLimit) {
    MissionDocument doc = full_document(line_limit);
    LevelState level = load(doc, "[1]");
    EXPECT_EQ(insert_object(doc, level, InsertKind::parked).message,
              "The file already holds 60000 lines, the most a mission file may have. Nothing was inserted.");
}

} // namespace
} // namespace morvex

namespace morvex {
namespace {

// A new line never lands inside a comment: below the line that closes a
// comment the holder of the highest number or the end marker opens.
TEST(InsertObject, NeverInsideAComment) {
    MissionDocument doc = document_of({"[1]", "m, 22, nyc.cmp, 0,", "1 1 1 1 1 0", "5 1 (1,1,4) PARKED 1 0 { the car",
                                       "of the boss }", "-1 { the", "program }", "9 DONOWT 0 0 0 0 0", "-1"});
    LevelState level = load(doc, "[1]");
    ASSERT_TRUE(insert_object(doc, level, InsertKind::powerup).inserted);
    EXPECT_EQ(doc.line(6), "6 1 (0,0,4) POWERUP 1 20");
    EXPECT_EQ(doc.line(7), "-1 { the");
    EXPECT_EQ(doc.line(8), "program }");
    EXPECT_EQ(doc.line(9), "10 POWERUP_ON 6 0 0 0");
    expect_tables_name_their_lines(doc, level);
}

} // namespace
} // namespace morvex

namespace morvex {
namespace {

// The command-line tool's insert takes the numbers the walk that finds the
// header gave (walk_uncommented_level): it must write what the insert with the
// document's kept numbers writes, for every kind, wherever the rules for the
// number and the place differ.
TEST(InsertObject, WithTheOneWalksNumbersWritesWhatTheKeptNumbersWrite) {
    // The levels cover, in order: a highest object that is not the last one, with a second level
    // below; no numbered object; a next number, 6, that a statement holds, with a fraction above
    // it; a highest number at the limit, where the object falls back to 1; no end marker; and a
    // program part without its closing marker.
    const std::vector<std::vector<std::string>> levels = {
        {"[1]", "m, 22, nyc.cmp, 0,", "1 1 1 1 1 0", "4 1 (1,1,4) PARKED 0 0", "9 (2,2,4) PLAYER 0 0",
         "6 1 (3,3,4) PARKED 0 0", "-1", "12 DISABLE 4 0 0 0 0", "-1", "[2]", "-1"},
        {"[1]", "m, 22, nyc.cmp, 0,", "1 1 1 1 1 0", "-1", "-1"},
        {"[1]", "m, 22, nyc.cmp, 0,", "5 (1,1,4) PLAYER 0 0", "-1", "6 DONOWT", "6.5 DONOWT", "-1"},
        {"[1]", "m, 22, nyc.cmp, 0,", "32767 (1,1,4) PLAYER 0 0", "-1", "2 DONOWT", "-1"},
        {"[1]", "m, 22, nyc.cmp, 0,", "3 (1,1,4) PLAYER 0 0"},
        {"[1]", "m, 22, nyc.cmp, 0,", "3 (1,1,4) PLAYER 0 0", "-1", "8 DONOWT"},
    };
    for (const auto& lines : levels) {
        for (const InsertKind kind : {InsertKind::parked, InsertKind::powerup, InsertKind::player}) {
            SCOPED_TRACE(lines.size());
            SCOPED_TRACE(static_cast<int>(kind));
            // Each way of inserting gets its own document built from the same lines, because the
            // first insert would change the numbers the second one reads.
            MissionDocument kept = document_of(lines);
            LevelState kept_level = load(kept, "[1]");
            const InsertOutcome expected = insert_object(kept, kept_level, kind);

            MissionDocument walked = document_of(lines);
            // The walk has to run before the insert, since its numbers describe the text as it was
            // at that moment.
            const std::optional<UncommentedLevel> walk = walk_uncommented_level(walked, "[1]");
            // Fatal, because walk->numbers is read below and an empty optional must not be
            // dereferenced.
            ASSERT_TRUE(walk && walk->level_line);
            LevelState walked_level = load(walked, "[1]");
            const InsertOutcome outcome = insert_object(walked, walked_level, kind, walk->numbers);

            EXPECT_EQ(outcome.inserted, expected.inserted);
            EXPECT_EQ(outcome.index, expected.index);
            EXPECT_EQ(outcome.message, expected.message);
            EXPECT_EQ(walked.mission_lines.get().texts(1, walked.line_count + 1),
                      kept.mission_lines.get().texts(1, kept.line_count + 1));
            // Compared without sorting, so the order of entries, and with it every object's index,
            // has to agree too.
            EXPECT_TRUE(walked_level.object_tables == kept_level.object_tables);
        }
    }
}

} // namespace
} // namespace morvex
