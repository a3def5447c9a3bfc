/*
 * Runs the generator that writes a Kill Frenzy into a level of a mission file and checks the lines
 * it leaves behind. A typical test builds a Loaded, calls generate_kill_frenzy on its document and
 * level, and looks up lines relative to the object and program marker positions that the result
 * reports. The generator moves lines and object table entries together, so tests look at both, and
 * a refused run must leave both as they were. A successful run alters the Loaded, so another run
 * starts from a fresh one. Later groups cover progress reports, number parsing, undo and redo, and
 * the overload that takes numbers from a single walk.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "change_record.h"
#include "kill_frenzy.h"
#include "level.h"
#include "level_walk.h"
#include "script_format.h"
#include "test_files.h"

namespace morvex {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A document holding `lines` as entries 1..n, and the level [1] loaded from it.
struct Loaded {
    MissionDocument doc;
    LevelState level;

    explicit Loaded(const std::vector<std::string>& lines) {
        start_document(doc, lines);
        load();
    }
    explicit Loaded(const std::string& path) {
        read_mission_file(doc, path);
        load();
    }
    // The level's object tables hold line positions in doc, so the scan has to come after the
    // lines are in place. Both constructors therefore fill doc first and call this last.
    void load() {
        level = loaded_level("[1]", scan_level(doc, "[1]"));
    }
    std::vector<std::string> lines() const {
        // Entries count from 1, so the range passed here ends one past the last entry.
        return doc.mission_lines.get().texts(1, doc.line_count + 1);
    }
    int find(const std::string& text) const {
        for (int i = 1; i <= doc.line_count; ++i)
            if (doc.line(i) == text) return i;
        return 0;
    }
};

// The pieces join by string literal concatenation, so the build must define MORVEX_TEST_DATA as a
// quoted string, not as a bare path.
const std::string data_dir = MORVEX_TEST_DATA "/killfrenzy/";

// Style 2 makes the generator write a parked car instead of a powerup, and the weapon value then
// lands in that car's line: 37 gives "51 1 (0,0,4) PARKED 37 0 ". The remaining fields keep their
// defaults.
KillFrenzyRequest tank_request() {
    KillFrenzyRequest request;
    request.kf_type = 2;
    request.weapon = 37;
    return request;
}

// The example level: object numbers up to 50, statements up to 200, the player
// on a line starting with "12 ".
std::vector<std::string> example_level(std::vector<std::string> program = {"190 MESSAGE_BRIEF 0 0 0 0 1200",
                                                                          "200 KICKSTART 190 0 -1 -1 0"}) {
    std::vector<std::string> lines = {"[1]",
                                      "Frenzy Test Town, 22, nyc.cmp, 0,",
                                      "10 1 1 1 1 0",
                                      "12 (128,128,4) PLAYER 0 256",
                                      "20 1 (120,130,4) PARKED 22 90",
                                      "50 1 (90,60,4) FUTURECAR 29 0",
                                      "-1"};
    // The program goes between the two end markers. An empty program leaves the two "-1" lines
    // next to each other, which is the case with no statement to insert in front of.
    lines.insert(lines.end(), program.begin(), program.end());
    lines.push_back("-1");
    // A second header after the level shows whether the insertion stays inside level [1]: "[102]"
    // has to follow directly after the program's end marker.
    lines.push_back("[102]");
    lines.push_back("-1");
    return lines;
}

// The whole resulting file, byte for byte, for each style.
TEST(KillFrenzyGolden, BothStylesWriteTheExpectedFile) {
    struct Case {
        KillFrenzyRequest request;
        std::string expected;
        int added;
    };
    // The counts are the two object lines, one line at the head of the program part and the block
    // of slots: 2 + 1 + 30 = 33 for the powerup style and 2 + 1 + 40 = 43 for the tank style.
    for (const Case& c : {Case{KillFrenzyRequest{}, "frenzy_level.powerup.ini", 33},
                          Case{tank_request(), "frenzy_level.tank.ini", 43}}) {
        SCOPED_TRACE(c.expected);
        Loaded loaded(data_dir + "frenzy_level.ini");
        const int before = loaded.doc.line_count;
        KillFrenzyResult result = generate_kill_frenzy(loaded.doc, loaded.level, c.request);
        // The streamed refusal is evaluated only when the assertion fails, so the optional is not
        // dereferenced after a successful run, when it is empty.
        ASSERT_TRUE(result.ok()) << *result.refusal;
        EXPECT_EQ(loaded.doc.line_count, before + c.added);
        test::TempDir dir;
        // The write gives a value that tests true on failure, hence ASSERT_FALSE. Without a
        // written file the byte comparison below would say nothing about the generator.
        ASSERT_FALSE(write_mission_file(loaded.doc, dir.file("out.ini")));
        EXPECT_EQ(test::read_bytes(dir.file("out.ini")), test::read_bytes(data_dir + c.expected));
    }
}

TEST(KillFrenzyPowerup, ObjectLinesHeadStatementAndSlots) {
    Loaded loaded(example_level());
    KillFrenzyResult result = generate_kill_frenzy(loaded.doc, loaded.level, KillFrenzyRequest{});
    ASSERT_TRUE(result.ok());
    const int s = 7; // the object part's end marker before the run
    EXPECT_EQ(result.numbers.object_marker, s);
    EXPECT_EQ(result.numbers.first_object, 51);
    EXPECT_EQ(result.numbers.first_statement, 201);
    const auto& doc = loaded.doc;
    EXPECT_EQ(doc.line(s - 1), "51 (0,0,4) POWERUP 2 625");
    EXPECT_EQ(doc.line(s), "52 (0,0,4) TRIGGER 202 0");
    EXPECT_EQ(doc.line(s + 1), "50 1 (90,60,4) FUTURECAR 29 0");
    EXPECT_EQ(doc.line(s + 2), "-1");
    // The statement that switches the powerup on becomes the first line of the program part and
    // carries the first statement number, 201. Its operand 51 is the number of the new powerup
    // object.
    EXPECT_EQ(doc.line(s + 3), "201 POWERUP_ON 51 0 0 0");
    const int e = result.numbers.program_marker;
    EXPECT_EQ(e, s + 4 + 1); // one program line stands before the last one
    EXPECT_EQ(doc.line(s + 4), "190 MESSAGE_BRIEF 0 0 0 0 1200");
    // Slot 0 stays blank in this style. From slot 1 to slot 24 the number is first_statement plus
    // the slot, so e + 1 holds 202 and e + 24 holds 225, which makes 25 numbers together with the
    // head statement 201.
    EXPECT_EQ(doc.line(e), "");
    EXPECT_EQ(doc.line(e + 1), "202 DISABLE 52 0 0 0 0");
    EXPECT_EQ(doc.line(e + 3), "204 DECCOUNT 0 0 0 0 0");
    EXPECT_EQ(doc.line(e + 12), "213 FRENZY_CHECK 1000 0 213 0 30000");
    EXPECT_EQ(doc.line(e + 17), "218 SURVIVE 0 0 0 500 0");
    EXPECT_EQ(doc.line(e + 24), "225 RESET_KF 0 -1 -1 0 0");
    for (int i = e + 25; i <= e + 29; ++i) EXPECT_EQ(doc.line(i), "") << i;
    // The 30 slots end at e + 29, so the former last statement comes back right after them,
    // followed by the untouched end marker and the next level's header.
    EXPECT_EQ(doc.line(e + 30), "200 KICKSTART 190 0 -1 -1 0");
    EXPECT_EQ(doc.line(e + 31), "-1");
    EXPECT_EQ(doc.line(e + 32), "[102]");
}

TEST(KillFrenzyTank, ObjectLinesAndSlots) {
    Loaded loaded(example_level());
    KillFrenzyResult result = generate_kill_frenzy(loaded.doc, loaded.level, tank_request());
    ASSERT_TRUE(result.ok());
    const auto& doc = loaded.doc;
    const int s = result.numbers.object_marker, e = result.numbers.program_marker;
    EXPECT_EQ(result.numbers.player_prefix, "12 ");
    EXPECT_EQ(doc.line(s - 1), "51 1 (0,0,4) PARKED 37 0 ");
    EXPECT_EQ(doc.line(s), "52 1 (0,0,0) CARTRIGGER 201 51");
    // The tank style keeps the line at the head of the program part but leaves it blank, so its
    // statements begin with the first number in slot 0 rather than at the head.
    EXPECT_EQ(doc.line(s + 3), "");
    // Statements refer to one another by number, computed as first_statement plus the slot: 231
    // here is 201 + 30. The operand 52 is the car trigger, whose own line in turn names statement
    // 201 and car 51.
    EXPECT_EQ(doc.line(e), "201 DISABLE 52 231 0 0 0 ");
    EXPECT_EQ(doc.line(e + 7), "208 KF_BRIEF_TIMED 0 0 0 20 2502 ");
    EXPECT_EQ(doc.line(e + 32), "233 KICKSTART 236 202 -1 -1 -1");
    EXPECT_EQ(doc.line(e + 35), "236 IS_PED_IN_CAR 12  236 216 -1 0 ");
    // Slots without a statement are written as blank lines. Their numbers are skipped rather than
    // closed up, so slot 13 would still be 214, and the references between the statements stay
    // plain offsets.
    for (int slot : {11, 12, 14, 17, 19, 22, 27, 28, 29, 31, 33, 34, 36, 37, 38, 39})
        EXPECT_EQ(doc.line(e + slot), "") << slot;
    EXPECT_EQ(doc.line(e + 40), "200 KICKSTART 190 0 -1 -1 0");
    EXPECT_EQ(doc.line(e + 41), "-1");
    // The car trigger is no map object: only the tank is registered.
    ASSERT_EQ(result.objects.size(), 1u);
    EXPECT_EQ(result.objects[0].kind, ObjectKind::parked_car);
    EXPECT_EQ(loaded.level.object_tables.count(ObjectKind::trigger), 0);
}

TEST(KillFrenzyRun, RegistersTheNewObjectsAndKeepsEveryEntryOnItsLine) {
    Loaded loaded(example_level());
    // Each table entry's text before the run; afterwards each must still name it.
    std::vector<std::pair<ObjectKind, std::string>> before;
    // The texts are gathered kind by kind in table order. The loop after the run visits the kinds
    // in the same order, so one running index is enough to pair old entries with new ones.
    for (ObjectKind kind : object_kinds)
        for (int line : loaded.level.object_tables.of(kind)) before.emplace_back(kind, loaded.doc.line(line));
    KillFrenzyRequest request;
    request.xyz = "(17,abc,4)";
    KillFrenzyResult result = generate_kill_frenzy(loaded.doc, loaded.level, request);
    ASSERT_TRUE(result.ok());
    size_t n = 0;
    for (ObjectKind kind : object_kinds) {
        const auto& table = loaded.level.object_tables.of(kind);
        for (size_t i = 0; i < table.size(); ++i) {
            // New objects are appended to the table of their kind, so they are the last entry
            // there. They have no counterpart in the list from before the run and must not advance
            // n.
            bool is_new = (kind == ObjectKind::powerup || kind == ObjectKind::trigger) && i + 1 == table.size();
            if (is_new) continue;
            ASSERT_LT(n, before.size());
            EXPECT_EQ(before[n].first, kind);
            // The entry's line number may have changed, but the text found there must not. An
            // entry that was not shifted along with its line would now point at one of the
            // inserted objects.
            EXPECT_EQ(loaded.doc.line(table[i]), before[n].second);
            ++n;
        }
    }
    // Catches entries lost from a table, which the loop above cannot notice because it visits only
    // what is still there.
    EXPECT_EQ(n, before.size());
    // The former last object line (the future car) moved two down and its entry with it.
    EXPECT_EQ(loaded.level.object_tables.line_of(ObjectKind::future_car, 1), 8);
    ASSERT_EQ(result.objects.size(), 2u);
    const ScannedObject& powerup = result.objects[0];
    const ScannedObject& trigger = result.objects[1];
    EXPECT_EQ(powerup.kind, ObjectKind::powerup);
    // The index counts from 1 within the kind. The example level has no powerup before the run, so
    // the new one gets 1.
    EXPECT_EQ(powerup.index, 1);
    EXPECT_EQ(powerup.line, 6);
    EXPECT_EQ(loaded.level.object_tables.line_of(ObjectKind::powerup, 1), 6);
    EXPECT_EQ(trigger.kind, ObjectKind::trigger);
    EXPECT_EQ(trigger.line, 7);
    // The co-ordinates go in as typed; a text that is no number places the icon at 0.
    EXPECT_EQ(loaded.doc.line(6), "51 (17,abc,4) POWERUP 2 625");
    EXPECT_EQ(powerup.x, 17);
    EXPECT_EQ(powerup.y, 0);
}

TEST(KillFrenzyRun, EveryOldLineStaysInOrder) {
    for (const KillFrenzyRequest& request : {KillFrenzyRequest{}, tank_request()}) {
        Loaded loaded(example_level());
        std::vector<std::string> old = loaded.lines();
        ASSERT_TRUE(generate_kill_frenzy(loaded.doc, loaded.level, request).ok());
        std::vector<std::string> now = loaded.lines();
        size_t next = 0;
        // Walks the new file once and advances through the old one at each match. Reaching the end
        // of the old list proves it is a subsequence of the new one: nothing dropped, changed or
        // reordered, with additions allowed in between.
        for (const std::string& line : now)
            if (next < old.size() && line == old[next]) ++next;
        EXPECT_EQ(next, old.size());
    }
}

TEST(KillFrenzyNumbers, TimeLimitDerivesAmmoAndSurviveTime) {
    struct Case {
        int time;
        std::string powerup, survive;
    };
    // The expected texts follow ammo = (time + 5) * 25 and survive time = time * 25. For -3 that
    // is 2 * 25 = 50 and -3 * 25 = -75. The values 1305 and -1310 are the outermost for which both
    // products still fit 16 bits, with 32750 at one end and -32750 at the other.
    for (const Case& c : {Case{0, "51 (0,0,4) POWERUP 2 125", "218 SURVIVE 0 0 0 0 0"},
                          Case{1305, "51 (0,0,4) POWERUP 2 32750", "218 SURVIVE 0 0 0 32625 0"},
                          Case{-1310, "51 (0,0,4) POWERUP 2 -32625", "218 SURVIVE 0 0 0 -32750 0"},
                          Case{-3, "51 (0,0,4) POWERUP 2 50", "218 SURVIVE 0 0 0 -75 0"}}) {
        SCOPED_TRACE(c.time);
        Loaded loaded(example_level());
        KillFrenzyRequest request;
        request.time_fin = static_cast<std::int16_t>(c.time);
        KillFrenzyResult result = generate_kill_frenzy(loaded.doc, loaded.level, request);
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(loaded.doc.line(result.numbers.object_marker - 1), c.powerup);
        EXPECT_EQ(loaded.doc.line(result.numbers.program_marker + 17), c.survive);
    }
}

TEST(KillFrenzyNumbers, ScansFindTheNumbersTheyShould) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        // N is the expected number of the first new object and S that of the first new statement.
        // They are doubles because a line may be numbered with a fraction, and the sums used here
        // are exact, so plain equality works.
        double N, S;
    };
    // Normally N is one above the highest object number, N + 1 goes to the trigger, and S is one
    // above the larger of N + 1 and the highest statement number. Objects up to 50 and a statement
    // 53 give N = 51, trigger 52 and S = 54. If a statement already holds N or N + 1, N starts
    // above the whole level instead: statements 51 and 60 give N = 61 and S = 63.
    const std::vector<Case> cases = {
        {"a numbered line without a blank counts with its whole text",
         {"[1]", "Town, 22, nyc.cmp, 0,", "10 1 1 1 1 0", "75", "20 1 (1,2,4) PARKED 1 0", "-1", "90 DONOWT 0 0 0 0 0", "-1"},
         76, 91},
        {"the level settings line is numbered like any other",
         {"[1]", "Town, 22, nyc.cmp, 0,", "100 1 1 1 1 0", "20 1 (1,2,4) PARKED 1 0", "-1", "300 DONOWT 0 0 0 0 0", "-1"},
         101, 301},
        {"lines starting with 0, a blank or a letter are not numbered",
         {"[1]", "Town, 22, nyc.cmp, 0,", "10 1 1 1 1 0", "099 x", " 98 x", "x97", "20 1 (1,2,4) PARKED 1 0", "-1", "0 DONOWT 0 0 0 0 0", "-1"},
         21, 23},
        // Objects and statements share one numbering: a statement already numbered
        // N or N + 1 moves the new objects above every number of the level.
        {"a statement holding N",
         {"[1]", "Town, 22, nyc.cmp, 0,", "10 1 1 1 1 0", "50 1 (1,2,4) PARKED 1 0", "-1", "51 DONOWT 0 0 0 0 0", "60 DONOWT 0 0 0 0 0", "-1"},
         61, 63},
        {"a statement holding N + 1",
         {"[1]", "Town, 22, nyc.cmp, 0,", "10 1 1 1 1 0", "50 1 (1,2,4) PARKED 1 0", "-1", "52 DONOWT 0 0 0 0 0", "-1"},
         53, 55},
        {"statements below N leave N as it is and start the statements after the trigger",
         {"[1]", "Town, 22, nyc.cmp, 0,", "10 1 1 1 1 0", "50 1 (1,2,4) PARKED 1 0", "-1", "30 DONOWT 0 0 0 0 0", "-1"},
         51, 53},
        {"the highest statement just above the trigger",
         {"[1]", "Town, 22, nyc.cmp, 0,", "10 1 1 1 1 0", "50 1 (1,2,4) PARKED 1 0", "-1", "53 DONOWT 0 0 0 0 0", "-1"},
         51, 54},
        {"a fraction is counted on from exactly",
         {"[1]", "Town, 22, nyc.cmp, 0,", "1 1 1 1 1 0", "9.5 (1,1,4) PLAYER 0 0", "-1", "-1"},
         10.5, 12.5},
        // The game holds numbers up to 32767: the rule's numbers stand while
        // they fit, and past it the new lines take the first free runs.
        {"the statements end on 32767",
         {"[1]", "Town, 22, nyc.cmp, 0,", "1 1 1 1 1 0", "32740 1 (1,2,4) PARKED 1 0", "-1", "-1"}, 32741, 32743},
        {"the statements would pass 32767",
         {"[1]", "Town, 22, nyc.cmp, 0,", "1 1 1 1 1 0", "32741 1 (1,2,4) PARKED 1 0", "-1", "4 DONOWT", "-1"}, 2, 5},
        {"numbers no double counts on from",
         {"[1]", "Town, 22, nyc.cmp, 0,", "1 1 1 1 1 0", "1E400 1 (1,2,4) PARKED 1 0", "-1", "-1"}, 2, 4},
        {"a run avoids the numbers in use, commented-out ones apart",
         {"[1]", "Town, 22, nyc.cmp, 0,", "1 1 1 1 1 0", "3 1 (1,2,4) PARKED 1 0", "40000 1 (1,2,4) PARKED 1 0",
          "-1", "6 DONOWT", "{ 8 DONOWT }", "32 DONOWT", "-1"},
         4, 7},
        {"later levels do not count",
         {"[1]", "Town, 22, nyc.cmp, 0,", "10 1 1 1 1 0", "50 1 (1,2,4) PARKED 1 0", "-1", "-1", "[2]", "900 x", "-1"},
         51, 53},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The 25 statement numbers decide when the range is full. From 32743 they end exactly on
        // 32767; one higher and the search for free runs takes over. In the case using 1, 3, 6, 32
        // and 40000, the first free pair is 4 and 5, and the first free run of 25 after that is 7
        // to 31. The commented-out 8 does not block it.
        Loaded loaded(c.lines);
        KillFrenzyResult result = generate_kill_frenzy(loaded.doc, loaded.level, KillFrenzyRequest{});
        ASSERT_TRUE(result.ok()) << *result.refusal;
        EXPECT_EQ(result.numbers.first_object, c.N);
        EXPECT_EQ(result.numbers.first_statement, c.S);
    }
}

TEST(KillFrenzyNumbers, EmptyProgramPartPutsTheFirstProgramLineBeforeTheMarker) {
    {
        Loaded loaded(example_level({}));
        KillFrenzyResult result = generate_kill_frenzy(loaded.doc, loaded.level, KillFrenzyRequest{});
        ASSERT_TRUE(result.ok());
        const int s = result.numbers.object_marker, e = result.numbers.program_marker;
        // With no old statement, the new head line is itself the last program line. The slots open
        // in front of it, so e equals s + 3 and the head statement ends up behind them, at e + 30.
        EXPECT_EQ(e, s + 3);
        EXPECT_EQ(result.numbers.first_statement, 53); // above the new trigger, 52
        EXPECT_EQ(loaded.doc.line(s + 3), "");
        EXPECT_EQ(loaded.doc.line(e + 1), "54 DISABLE 52 0 0 0 0");
        // The trigger still names the statement in slot 1, numbered 53 + 1 = 54, even though
        // statement 53 now stands below it in the file.
        EXPECT_EQ(loaded.doc.line(s), "52 (0,0,4) TRIGGER 54 0");
        EXPECT_EQ(loaded.doc.line(e + 30), "53 POWERUP_ON 51 0 0 0");
        EXPECT_EQ(loaded.doc.line(e + 31), "-1");
        EXPECT_EQ(loaded.doc.line(e + 32), "[102]");
    }
    {
        Loaded loaded(example_level({}));
        KillFrenzyResult result = generate_kill_frenzy(loaded.doc, loaded.level, tank_request());
        ASSERT_TRUE(result.ok());
        const int e = result.numbers.program_marker;
        EXPECT_EQ(loaded.doc.line(result.numbers.object_marker), "52 1 (0,0,0) CARTRIGGER 53 51");
        // Same offsets as in the fuller level, from another start: 53 + 30 = 83.
        EXPECT_EQ(loaded.doc.line(e), "53 DISABLE 52 83 0 0 0 ");
        // The tank style's blank head line is pushed behind the 40 slots in the same way.
        EXPECT_EQ(loaded.doc.line(e + 40), "");
        EXPECT_EQ(loaded.doc.line(e + 41), "-1");
        EXPECT_EQ(loaded.doc.line_count, static_cast<int>(example_level({}).size()) + 43);
    }
}

TEST(KillFrenzyTank, PlayerNumberComesFromTheFirstLongEnoughPlayerLine) {
    // " PLAYER " within the first nine characters does not give the player's number.
    Loaded loaded({"[1]", "Town, 22, nyc.cmp, 0,", "10 1 1 1 1 0", "3 (1,1) PLAYER 0", "7 (10,10,4) PLAYER 0 0",
                   "8 (20,20,4) PLAYER 0 0", "20 1 (1,2,4) PARKED 1 0", "-1", "-1"});
    KillFrenzyResult result = generate_kill_frenzy(loaded.doc, loaded.level, tank_request());
    ASSERT_TRUE(result.ok());
    // In "3 (1,1) PLAYER 0" the word begins after seven characters, so that line is passed over,
    // and of the two longer lines the first one wins. The prefix includes its trailing blank,
    // which is why two blanks follow the 7 in the statement below.
    EXPECT_EQ(result.numbers.player_prefix, "7 ");
    EXPECT_THAT(loaded.doc.line(result.numbers.program_marker + 35), HasSubstr(" IS_PED_IN_CAR 7  "));
}

// A refusal has to come before the first change, because nothing is rolled back in these checks:
// lines, line count and object tables are compared with copies taken before the call.
TEST(KillFrenzyRefusal, NothingIsWrittenWhenAPreconditionFails) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        KillFrenzyRequest request;
        // A part of the refusal text that tells the cases apart, so a level refused for a
        // different reason than the intended one still fails the test.
        std::string says;
    };
    KillFrenzyRequest late;
    late.time_fin = 1306;
    KillFrenzyRequest early;
    early.time_fin = -1311;
    KillFrenzyRequest tank_late = tank_request();
    tank_late.time_fin = 1306;
    // The only PLAYER line has the word too near its start to give a number. The tank style needs
    // that number for its IS_PED_IN_CAR statement.
    const std::vector<std::string> no_player = {"[1]", "Town, 22, nyc.cmp, 0,", "10 1 1 1 1 0",
                                                "3 (1,1) PLAYER 0", "20 1 (1,2,4) PARKED 1 0", "-1", "-1"};
    const std::vector<Case> cases = {
        {"no level loaded", {"[2]", "Town, 22, nyc.cmp, 0,", "20 1 (1,2,4) PARKED 1 0", "-1", "-1"}, {}, "No level"},
        {"no end marker at all", {"[1]", "Town, 22, nyc.cmp, 0,", "10 1 1 1 1 0", "20 1 (1,2,4) PARKED 1 0"}, {}, "after its objects"},
        {"no second end marker", {"[1]", "Town, 22, nyc.cmp, 0,", "10 1 1 1 1 0", "20 1 (1,2,4) PARKED 1 0", "-1", "30 DONOWT 0 0 0 0 0"}, {}, "after its program"},
        {"end marker right below the header", {"[1]", "-1", "-1"}, {}, "directly follows its header"},
        {"no object line below the settings line", {"[1]", "Town, 22, nyc.cmp, 0,", "10 1 1 1 1 0", "-1", "-1"}, {}, "no object lines"},
        {"no object line below the map line", {"[1]", "Town, 22, nyc.cmp, 0,", "-1", "-1"}, tank_request(), "no object lines"},
        {"time limit above 1305", example_level(), late, "Time Limit"},
        {"time limit below -1310", example_level(), early, "Time Limit"},
        {"tank style, time limit above 1305", example_level(), tank_late, "Time Limit"},
        {"tank style without a player", no_player, tank_request(), "PLAYER"},
        {"a comment over the last object line",
         {"[1]", "Town, 22, nyc.cmp, 0,", "10 1 1 1 1 0", "20 1 (1,2,4) PARKED 1 0 { old", "}", "-1", "-1"}, {}, "inside it"},
        {"a comment opened on the end marker",
         {"[1]", "Town, 22, nyc.cmp, 0,", "10 1 1 1 1 0", "20 1 (1,2,4) PARKED 1 0", "-1 {", "}", "-1"}, {}, "inside it"},
        // Past 32767 with no run of 25 free numbers below it: a statement on every 20th number.
        {"no room below 32767", [] {
             std::vector<std::string> lines = {"[1]", "Town, 22, nyc.cmp, 0,", "10 1 1 1 1 0",
                                               "32767 1 (1,2,4) PARKED 1 0", "-1"};
             // Statements on 1, 21, 41 and so on leave gaps of 19 numbers, too short for the 25
             // statements, while object 32767 rules out counting on from the highest number.
             for (int n = 1; n < 32767; n += 20) lines.push_back(std::to_string(n) + " DONOWT 0 0 0 0 0");
             lines.push_back("-1");
             return lines;
         }(),
         {}, "each from 1 to 32767"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded loaded(c.lines);
        const LineTable old_lines = loaded.doc.mission_lines;
        const auto old_tables = loaded.level.object_tables.lists();
        KillFrenzyResult result = generate_kill_frenzy(loaded.doc, loaded.level, c.request);
        ASSERT_FALSE(result.ok());
        EXPECT_THAT(*result.refusal, HasSubstr(c.says));
        EXPECT_TRUE(result.objects.empty());
        EXPECT_EQ(loaded.doc.mission_lines, old_lines);
        EXPECT_EQ(loaded.doc.line_count, static_cast<int>(c.lines.size()));
        EXPECT_EQ(loaded.level.object_tables.lists(), old_tables);
    }
}

TEST(KillFrenzyRefusal, TooLittleRoomBelowTheLineLimit) {
    for (const KillFrenzyRequest& request : {KillFrenzyRequest{}, tank_request()}) {
        // The room needed depends on the style, 33 or 43 lines, and the refusal must quote that
        // same number.
        const int needed = frenzy_line_count(request.style());
        Loaded loaded(example_level());
        // Fill the file up to one line short of the room the style needs.
        while (loaded.doc.line_count < line_limit - needed + 1) EXPECT_TRUE(append_line(loaded.doc, "; x"));
        const LineTable old_lines = loaded.doc.mission_lines;
        KillFrenzyResult result = generate_kill_frenzy(loaded.doc, loaded.level, request);
        ASSERT_FALSE(result.ok());
        EXPECT_THAT(*result.refusal, HasSubstr(std::to_string(needed) + " more lines"));
        EXPECT_EQ(loaded.doc.mission_lines, old_lines);
        // One line fewer and it fits exactly.
        ASSERT_TRUE(remove_line_at(loaded.doc, loaded.level.object_tables, loaded.doc.line_count));
        ASSERT_TRUE(generate_kill_frenzy(loaded.doc, loaded.level, request).ok());
        // Landing exactly on line_limit shows that the limit itself is still allowed.
        EXPECT_EQ(loaded.doc.line_count, line_limit);
    }
}

TEST(KillFrenzyProgress, ReportsEachOpeningInTwentiethsAndBringsTheWindowForwardForTheStatements) {
    Loaded loaded(example_level());
    while (loaded.doc.line_count < 2000) EXPECT_TRUE(append_line(loaded.doc, "; filler"));
    std::vector<std::string> events;
    std::vector<std::tuple<int, int, bool>> moves;
    FrenzyProgress progress;
    progress.stage = [&](const std::string& caption) { events.push_back(caption); };
    progress.moved = [&](int done, int total, bool to_front) {
        // A change of total marks the start of another opening, so "bar" is recorded once per
        // opening, after its caption. This depends on the two totals being different.
        if (moves.empty() || std::get<1>(moves.back()) != total) events.push_back("bar");
        moves.emplace_back(done, total, to_front);
    };
    KillFrenzyResult result = generate_kill_frenzy(loaded.doc, loaded.level, KillFrenzyRequest{}, progress);
    ASSERT_TRUE(result.ok());
    EXPECT_THAT(events, ElementsAre("Inserting Objects", "bar", "Inserting Program Statements", "bar"));
    const int s = result.numbers.object_marker, e = result.numbers.program_marker;
    const int first_total = 2000 + 2 - (s - 1) + 1;   // positions s-1 .. new line_count
    // The base is 2003 because the single line at the head of the program part has gone in by
    // then. It makes no report of its own; with e = 12 the second total is 2033 - 12 + 1 = 2022.
    const int second_total = 2003 + 30 - e + 1;
    int last_done = 0, last_total = 0;
    for (auto [done, total, to_front] : moves) {
        EXPECT_TRUE(total == first_total || total == second_total) << total;
        EXPECT_EQ(to_front, total == second_total);
        // Reports are spaced by more than a twentieth of the total, except the closing one at done
        // == total, which may follow after a shorter step.
        if (total == last_total && done < total) {
            EXPECT_GT(done - last_done, total / 20);
        }
        EXPECT_LE(done, total);
        last_done = done;
        last_total = total;
    }
    EXPECT_LE(moves.size(), 2u * 22u);
    EXPECT_GE(moves.size(), 2u * 19u);
}

TEST(KillFrenzyTiming, SixteenBitRange) {
    // The upper bound comes from the ammo, the lower one from the survive time: 1306 would need
    // (1306 + 5) * 25 = 32775, and -1311 would need -1311 * 25 = -32775. Neither fits 16 bits.
    EXPECT_TRUE(frenzy_timing(1305));
    EXPECT_FALSE(frenzy_timing(1306));
    EXPECT_TRUE(frenzy_timing(-1310));
    EXPECT_FALSE(frenzy_timing(-1311));
    EXPECT_EQ(frenzy_timing(20)->ammo, 625);
    EXPECT_EQ(frenzy_timing(20)->survive_time, 500);
}

TEST(WholeNumberText, AcceptsOnlyWholeNumbersInRange) {
    struct Case {
        const char* text;
        std::optional<long long> value;
    };
    // Blanks around the number and a leading sign are accepted, but not a fraction, an exponent, a
    // blank between digits or a sign by itself. Both bounds are inclusive, and a text too long
    // even for a long long gives no value instead of wrapping.
    for (const Case& c : {Case{"2600", 2600}, Case{"-7", -7}, Case{"+5", 5}, Case{" 12 ", 12},
                          Case{"32767", 32767}, Case{"-32768", -32768}, Case{"32768", std::nullopt},
                          Case{"-32769", std::nullopt}, Case{"", std::nullopt}, Case{"-", std::nullopt},
                          Case{"12a", std::nullopt}, Case{"1.5", std::nullopt}, Case{"1E3", std::nullopt},
                          Case{"1 2", std::nullopt}, Case{"99999999999999999999", std::nullopt}}) {
        EXPECT_EQ(parse_whole_number(c.text, -32768, 32767), c.value) << c.text;
    }
}

} // namespace
} // namespace morvex

namespace morvex {
namespace {

// Taking a frenzy back must give the file as it was, and the step must not
// hold a copy of the lines the openings moved: on a file near the line limit
// that would be megabytes per step.
TEST(KillFrenzyHistory, AStepOnANearlyFullFileIsSmallAndUndoesExactly) {
    for (const KillFrenzyRequest& request : {KillFrenzyRequest{}, tank_request()}) {
        Loaded loaded(example_level());
        while (loaded.doc.line_count < 59900) EXPECT_TRUE(append_line(loaded.doc, "; a later level's line"));
        const LineTable before = loaded.doc.mission_lines;
        ChangeRecord record;
        {
            // The inner block ends the recording before undo and redo run, and finish() hands the
            // record out while the recording object still exists.
            ChangeRecording recording(loaded.doc);
            ASSERT_TRUE(generate_kill_frenzy(loaded.doc, loaded.level, request).ok());
            record = recording.finish();
        }
        const LineTable after = loaded.doc.mission_lines;
        EXPECT_LT(record.memory_bytes(), 600u);
        record.undo(loaded.doc, loaded.level);
        EXPECT_TRUE(loaded.doc.mission_lines == before);
        EXPECT_EQ(loaded.doc.line_count, 59900);
        record.redo(loaded.doc, loaded.level);
        EXPECT_TRUE(loaded.doc.mission_lines == after);
    }
}

} // namespace
} // namespace morvex

namespace morvex {
namespace {

// The command-line tool's Kill Frenzy takes the numbers the walk that finds
// the header gave (walk_uncommented_level): it must write, or refuse, what
// the generator with the document's kept numbers does.
TEST(KillFrenzyRun, WithTheOneWalksNumbersWritesWhatTheKeptNumbersWrite) {
    std::vector<std::string> high = example_level({"32760 DONOWT 0 0 0 0 0"});
    // The first four levels accept a frenzy: plain, with no statements, with statement 51 on the
    // number the first object would take, and with 32760, from where 25 more numbers would pass
    // 32767. The last three must be refused, for a missing object line, a missing second marker
    // and a missing first marker.
    const std::vector<std::vector<std::string>> levels = {
        example_level(),
        example_level({}),
        example_level({"51 DONOWT 0 0 0 0 0", "52.5 DONOWT"}),
        high,
        {"[1]", "Town, 22, nyc.cmp, 0,", "10 1 1 1 1 0", "-1", "-1"},
        {"[1]", "Town, 22, nyc.cmp, 0,", "10 1 1 1 1 0", "12 (1,1,4) PLAYER 0 256", "-1", "5 DONOWT"},
        {"[1]", "Town, 22, nyc.cmp, 0,", "10 1 1 1 1 0", "12 (1,1,4) PLAYER 0 256"},
    };
    for (const auto& lines : levels) {
        for (const KillFrenzyRequest& request : {KillFrenzyRequest{}, tank_request()}) {
            SCOPED_TRACE(lines.size());
            SCOPED_TRACE(request.kf_type);
            Loaded kept(lines);
            const KillFrenzyResult expected = generate_kill_frenzy(kept.doc, kept.level, request);

            Loaded walked(lines);
            const std::optional<UncommentedLevel> walk = walk_uncommented_level(walked.doc, "[1]");
            ASSERT_TRUE(walk && walk->level_line);
            // Passing numbers selects the overload that relies on the caller's walk. The numbers
            // describe the document as it was when walked, so nothing may change it between the
            // walk and this call.
            const KillFrenzyResult result = generate_kill_frenzy(walked.doc, walked.level, request, walk->numbers);

            // Comparing the optionals covers both outcomes: two successes are equal when both are
            // empty, and two refusals must agree word for word.
            EXPECT_EQ(result.refusal, expected.refusal);
            EXPECT_EQ(walked.lines(), kept.lines());
            EXPECT_TRUE(walked.level.object_tables == kept.level.object_tables);
        }
    }
}

} // namespace
} // namespace morvex
