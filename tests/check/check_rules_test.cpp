// The checker's rules, each on a small level that breaks it and the same level
// mended; the template and the shipped sample check clean.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mission_check.h"
#include "test_files.h"

namespace morvex {
namespace {

using Lines = std::vector<std::string>;

// Runs the checker over a whole file given as lines. The document lives only inside this call, so
// the findings it returns have to own their text and not point into the document. A read that
// fails is recorded as a test failure, but the check still runs on whatever was read.
std::vector<Finding> check_lines(const Lines& lines) {
    MissionDocument doc;
    std::string bytes;
    // Each line, the last one too, ends in CR LF. A "\n" inside a line's own text therefore
    // reaches the reader as a lone line feed, which is what the LoneLineFeed case and the control
    // character test count on.
    for (const std::string& line : lines) bytes += line + "\r\n";
    EXPECT_TRUE(read_mission_bytes(doc, bytes).ok());
    return check_mission(doc);
}

// Turns findings into text, one per line and in the order given, for example "4 [102] [off-map]
// PLAYER at x 300 lies off the map (blocks 0 to 255)". No findings give "", so comparing with ""
// means "checks clean", and a failed comparison prints what was found instead.
std::string describe(const std::vector<Finding>& findings) {
    std::string text;
    for (const Finding& f : findings)
        text += std::to_string(f.line) + " " + f.level + " [" + std::string(code_name(f.code)) + "] " + f.message + "\n";
    return text;
}

// A level that checks clean: objects of every kind the rules look at, a
// CARTRIGGER, and statements the TRIGGER, the CARTRIGGER and POWERUP_ON name.
Lines clean_level() {
    return {"[1]",
            "Test Level, 22, nyc.cmp, 0,",
            "100 1 1 1 1 0",
            "1 (0,0,0) TARGET_SCORE 5000 0",
            "2 1 (10,20,4) PARKED 22 90",
            "3 1 (30,40,4) POWERUP 2 120",
            "4 (5,5,4) PLAYER 0 256",
            "5 (6,6,4) TRIGGER 10 2",
            "6 1 (255,0,4) FUTURECAR 29 0",
            "7 1 (0,0,0) CARTRIGGER 11 2",
            "-1",
            "",
            "10 POWERUP_ON 3 0 0 0",
            "11 DONOWT 0 0 0 0 0",
            "-1"};
}

// The clean level with line n (1-based) replaced.
Lines with_line(int n, std::string text) {
    Lines lines = clean_level();
    lines[static_cast<size_t>(n - 1)] = std::move(text);
    return lines;
}

// Guards against false alarms: if the base level itself had a finding, the mended half of the
// cases built on it would fail too.
TEST(CheckRulesTest, TheCleanLevelTheTemplateAndTheSampleCheckClean) {
    EXPECT_EQ(describe(check_lines(clean_level())), "");
    // The lines New puts in a document.
    EXPECT_EQ(describe(check_lines({"[1]", "Easy Liberty City NEW, 22, nyc.cmp, 0,", "100 1 1 1 1 0", "", "", "", "",
                                    "-1", "", "0 DONOWT 0 0 0 0 0", "", "-1"})),
              "");
    MissionDocument sample;
    // Stops here when the sample cannot be read, because the comparison below would say nothing
    // about the sample then.
    ASSERT_TRUE(read_mission_file(sample, std::string(MORVEX_EXAMPLES) + "/Mission.ini").ok());
    EXPECT_EQ(describe(check_mission(sample)), "");
}

// One row of the rule table. `broken` and `mended` are complete files, not single lines, so a case
// can also drop markers or add whole levels.
struct RuleCase {
    const char* name;
    Lines broken;
    Lines mended;
    // The finding is looked for by `code` and `line` together: the right rule reported on another
    // line fails the case. `line` counts from 1 through the whole file, not from the level's
    // header.
    CheckCode code;
    int line;
    const char* in_message; // a value the message must name
};

class CheckRuleCases : public testing::TestWithParam<RuleCase> {};

// The broken file has to contain the wanted finding but may contain others, since one change can
// break two rules: DuplicateObjects turns object 3 into a second object 2, which also leaves
// POWERUP_ON 3 without its object. The mended file is held to the stricter test of no findings at
// all, so it shows both that the rule falls silent and that the repair sets off no other rule.
TEST_P(CheckRuleCases, BrokenFindsTheRuleMendedChecksClean) {
    const RuleCase& c = GetParam();
    const auto broken = check_lines(c.broken);
    // Points into `broken`, which therefore has to stay alive and unchanged until the last use
    // below. If several findings match, the last one is kept.
    const Finding* found = nullptr;
    for (const Finding& f : broken)
        if (f.code == c.code && f.line == c.line) found = &f;
    // Must be an ASSERT: the lines after it read through `found`. The failure text lists
    // everything that was found, which shows whether the rule kept silent or named another line.
    ASSERT_NE(found, nullptr) << "wanted [" << code_name(c.code) << "] on line " << c.line << ", got:\n"
                              << describe(broken);
    // The severity stored in the finding has to agree with the one looked up by its code.
    EXPECT_EQ(found->severity, code_severity(c.code));
    // Each case breaks the level tagged [1], also where a second level follows it, so the finding
    // must carry that tag and not the neighbour's.
    EXPECT_EQ(found->level, "[1]");
    // Only a part of the message is compared, so its wording can change as long as it still names
    // the value or the line that the user has to look for.
    EXPECT_NE(found->message.find(c.in_message), std::string::npos) << found->message;
    EXPECT_EQ(describe(check_lines(c.mended)), "");
}

Lines without_line(int n) {
    Lines lines = clean_level();
    lines.erase(lines.begin() + (n - 1));
    return lines;
}

// A second level without objects or statements, just its header lines and the two markers. It has
// another tag and adds no numbers, so it gives the first level a neighbour without bringing
// findings of its own.
const Lines next_level = {"[2]", "Next, 22, sanb.cmp, 0,", "80 1 1 1 0 0", "-1", "-1"};

// The objects end without a marker and the next level follows them.
Lines first_marker_missing() {
    Lines lines = clean_level();
    lines.resize(10);
    lines.insert(lines.end(), next_level.begin(), next_level.end());
    return lines;
}

Lines objects_mended_before_next() {
    Lines lines = clean_level();
    lines.insert(lines.end(), next_level.begin(), next_level.end());
    return lines;
}

// The function at the end of this list names each test after its row, as in
// Rules/CheckRuleCases.BrokenFindsTheRuleMendedChecksClean/NoMapLine. The names must therefore be
// unique and use only letters, digits and underscores, as googletest demands.
INSTANTIATE_TEST_SUITE_P(
    Rules, CheckRuleCases,
    testing::Values(
        RuleCase{"NoObjectsEndBeforeNextLevel", first_marker_missing(), objects_mended_before_next(),
                 CheckCode::no_objects_end, 1, "line 11"},
        RuleCase{"NoObjectsEndAtFileEnd", {"[1]", "a, 22, nyc.cmp, 0,", "100 1 1 1 1 0", "1 (1,1,4) PLAYER 0 0"},
                 {"[1]", "a, 22, nyc.cmp, 0,", "100 1 1 1 1 0", "1 (1,1,4) PLAYER 0 0", "-1", "-1"},
                 CheckCode::no_objects_end, 1, "end of the file"},
        // A marker must start the line: " -1" ends nothing.
        RuleCase{"NoProgramEnd", with_line(15, " -1"), clean_level(), CheckCode::no_program_end, 11,
                 "end of the file"},
        RuleCase{"NoProgramEndBeforeNextLevel", [] {
                     Lines lines = without_line(15);
                     lines.insert(lines.end(), next_level.begin(), next_level.end());
                     return lines;
                 }(),
                 objects_mended_before_next(), CheckCode::no_program_end, 11, "line 15"},
        RuleCase{"NoMapLine", {"[1]", "Test Level 22 nyc.cmp 0", "100 1 1 1 1 0", "-1", "-1"},
                 {"[1]", "Test Level, 22, nyc.cmp, 0,", "100 1 1 1 1 0", "-1", "-1"}, CheckCode::no_map_line, 1,
                 "comma"},
        RuleCase{"SettingsFiveNumbers", with_line(3, "100 1 1 1 1"), clean_level(), CheckCode::bad_settings_line, 3,
                 "5 numbers"},
        RuleCase{"SettingsSevenNumbers", with_line(3, "100 1 1 1 1 0 0"), with_line(3, "100 1 1 1 1 0   "),
                 CheckCode::bad_settings_line, 3, "7 numbers"},
        RuleCase{"SettingsNotWhole", with_line(3, "100 1 1.5 1 1 0"), with_line(3, "100 1 -1 1 1 0"),
                 CheckCode::bad_settings_line, 3, "\"1.5\""},
        RuleCase{"SettingsTwoSpaces", with_line(3, "100  1 1 1 1 0"), clean_level(), CheckCode::bad_settings_line,
                 3, "two spaces"},
        RuleCase{"SettingsLeadingSpace", with_line(3, " 100 1 1 1 1 0"), clean_level(),
                 CheckCode::bad_settings_line, 3, "begins with a space"},
        // The map line followed straight by the end marker: the level has no settings line.
        RuleCase{"SettingsLineIsTheMarker", {"[1]", "a, 22, nyc.cmp, 0,", "-1", "-1"},
                 {"[1]", "a, 22, nyc.cmp, 0,", "100 1 1 1 1 0", "-1", "-1"}, CheckCode::bad_settings_line, 2,
                 "no level settings line"},
        RuleCase{"DuplicateStatementsNamedByATrigger", with_line(12, "10 DONOWT 0 0 0 0 0"), clean_level(),
                 CheckCode::duplicate_number, 13, "line 8 refers to it: the reference may mean line 12 and 13"},
        RuleCase{"JumpToAMissingStatement", with_line(14, "11 DONOWT 0 99 0 0 0"), with_line(14, "11 DONOWT 0 -1 0 0 0"),
                 CheckCode::missing_statement, 14, "DONOWT's second value 99"},
        RuleCase{"ObjectNamesALaterObject", with_line(7, "4 (5,5,4) PLAYER 6 256"), with_line(7, "4 (5,5,4) PLAYER 2 256"),
                 CheckCode::forward_reference, 7, "names line 9, which comes later"},
        RuleCase{"UnknownKeyword", with_line(14, "11 DONOTHING 0 0 0 0 0"), clean_level(), CheckCode::unknown_keyword,
                 14, "\"DONOTHING\""},
        RuleCase{"ValueCount", with_line(5, "2 1 (10,20,4) PARKED 22 90 5"), clean_level(), CheckCode::value_count, 5,
                 "PARKED takes 2 values and the line has 3"},
        RuleCase{"UnclosedComment", with_line(12, "{ notes"), with_line(12, "{ notes }"), CheckCode::unclosed_comment, 12,
                 "never closed"},
        RuleCase{"TagHeadsASecondSection", [] {
                     Lines lines = clean_level();
                     lines.insert(lines.end(), {"[1]", "Again, 22, nyc.cmp, 0,", "100 1 1 1 1 0", "-1", "-1"});
                     return lines;
                 }(),
                 clean_level(), CheckCode::tag_twice, 16, "use the first, on line 1"},
        RuleCase{"DuplicateObjects", with_line(6, "2 1 (30,40,4) POWERUP 2 120"), clean_level(),
                 CheckCode::duplicate_number, 6, "number 2 is also on line 5"},
        RuleCase{"DuplicateWithLeadingZero", with_line(12, "010 DONOWT 0 0 0 0 0"), clean_level(),
                 CheckCode::duplicate_number, 13, "line 12"},
        RuleCase{"CoordinateNotANumber", with_line(5, "2 1 (a,20,4) PARKED 22 90"),
                 with_line(5, "2 1 ( 10.5 , 20 ,4) PARKED 22 90"), CheckCode::bad_coordinates, 5, "x \"a\""},
        RuleCase{"CoordinateEmpty", with_line(6, "3 1 (30,,4) POWERUP 2 120"), clean_level(),
                 CheckCode::bad_coordinates, 6, "y \"\""},
        RuleCase{"ZNotANumber", with_line(7, "4 (5,5,) PLAYER 0 256"), clean_level(), CheckCode::bad_coordinates,
                 7, "z \"\""},
        RuleCase{"CommaBeforeParenthesis", with_line(9, "6 1,2 (255,0,4) FUTURECAR 29 0"), clean_level(),
                 CheckCode::bad_coordinates, 9, "x cannot be cut"},
        RuleCase{"TriggerNamesNoStatement", with_line(8, "5 (6,6,4) TRIGGER 99 2"), clean_level(),
                 CheckCode::missing_statement, 8, "99"},
        // An object's number is no statement.
        RuleCase{"TriggerNamesAnObject", with_line(8, "5 (6,6,4) TRIGGER 2 2"), clean_level(),
                 CheckCode::missing_statement, 8, "value 2"},
        RuleCase{"TriggerWithoutValue", with_line(8, "5 (6,6,4) TRIGGER "), clean_level(),
                 CheckCode::missing_statement, 8, "missing"},
        RuleCase{"CarTriggerNamesNoStatement", with_line(10, "7 1 (0,0,0) CARTRIGGER 12 2"), clean_level(),
                 CheckCode::missing_statement, 10, "12"},
        RuleCase{"CarTriggerNamesNoObject", with_line(10, "7 1 (0,0,0) CARTRIGGER 11 77"), clean_level(),
                 CheckCode::missing_object, 10, "77"},
        // A statement's number is no object.
        RuleCase{"CarTriggerNamesAStatement", with_line(10, "7 1 (0,0,0) CARTRIGGER 11 10"),
                 with_line(10, "7 1 (0,0,0) CARTRIGGER 11 6"), CheckCode::missing_object, 10, "10"},
        RuleCase{"PowerupOnNamesNoObject", with_line(13, "10 POWERUP_ON 99 0 0 0"), clean_level(),
                 CheckCode::missing_object, 13, "POWERUP_ON's first value 99 names no object line"},
        RuleCase{"OffMapX", with_line(5, "2 1 (256,20,4) PARKED 22 90"), with_line(5, "2 1 (255,20,4) PARKED 22 90"),
                 CheckCode::off_map, 5, "x 256"},
        RuleCase{"OffMapY", with_line(7, "4 (5,-1,4) PLAYER 0 256"), with_line(7, "4 (5,0,4) PLAYER 0 256"),
                 CheckCode::off_map, 7, "y -1"},
        RuleCase{"OffMapYPastTheEdge", with_line(7, "4 (5,256,4) PLAYER 0 256"), with_line(7, "4 (5,255,4) PLAYER 0 256"),
                 CheckCode::off_map, 7, "y 256"},
        RuleCase{"TagRepeatedInObjects", [] {
                     Lines lines = clean_level();
                     lines.insert(lines.begin() + 3, "[1]");
                     return lines;
                 }(),
                 clean_level(), CheckCode::tag_repeated, 4, "line 1"},
        RuleCase{"TagRepeatedInProgram", with_line(12, "; [1]"), clean_level(), CheckCode::tag_repeated, 12,
                 "[1]"},
        RuleCase{"UnknownMap", with_line(2, "Test Level, 22, nyx.cmp, 0,"), with_line(2, "Test Level, 22, MIAMI.Cmp, 0,"),
                 CheckCode::unknown_map, 2, "\"nyx.cmp\""},
        RuleCase{"NoMapFileField", with_line(2, "Test Level, 22"), with_line(2, "Test Level, 22, SANB.CMP, 0,"),
                 CheckCode::unknown_map, 2, "no map file"},
        RuleCase{"OddNumberFraction", with_line(12, "11.5 DONOWT 0 0 0 0 0"), with_line(12, "0 DONOWT 0 0 0 0 0"),
                 CheckCode::odd_number, 12, "\"11.5\""},
        RuleCase{"OddNumberTooLarge", with_line(12, "32768 DONOWT 0 0 0 0 0"),
                 with_line(12, "32767 DONOWT 0 0 0 0 0"), CheckCode::odd_number, 12, "\"32768\""},
        RuleCase{"OddNumberText", with_line(4, "x (0,0,0) TARGET_SCORE 5000 0"), clean_level(),
                 CheckCode::odd_number, 4, "\"x\""},
        RuleCase{"LoneLineFeed", with_line(12, "12 DONOWT 0 0 0\n0 0"), with_line(12, "12 DONOWT 0 0 0 0 0"),
                 CheckCode::lone_lf, 12, "line feed"}),
    [](const testing::TestParamInfo<RuleCase>& param) { return std::string(param.param.name); });

// Compares whole findings texts, so a line that should be passed over in silence is tested as well
// as the lines that are reported.
TEST(CheckRulesTest, FindsTheLevelAsTheLoaderDoes) {
    // A repeated tag in the object part moves the header: the map line is
    // looked for from there, and what came before is not the level's.
    Lines lines = {"; before the level: [1] is mentioned here", "x", "[1]", "Stale, 22, nyc.cmp, 0,", "garbage",
                   "[1]", "Real, 22, sanb.cmp, 0,", "80 1 1 1 0 0", "1 (1,1,4) PLAYER 0 0", "-1", "-1"};
    EXPECT_EQ(describe(check_lines(lines)),
              "3 [1] [tag-repeated] the line also holds the level's tag [1], first on line 1: the editor takes this "
              "later line as the level's header\n"
              "6 [1] [tag-repeated] the line also holds the level's tag [1], first on line 1: the editor takes this "
              "later line as the level's header\n");
    // The header's own comma makes it the map line; the next line is the settings line.
    EXPECT_EQ(describe(check_lines({"[1], 22, nyc.cmp, 0,", "100 1 1 1 1 0", "-1", "-1"})), "");
    // A line starting with "-1" and more ends a part.
    EXPECT_EQ(describe(check_lines({"[1]", "a, 22, nyc.cmp, 0,", "1 1 1 1 1 1", "-1 end", "-1x"})), "");
}

// Which lines hold a number, and which of them count as its duplicates:
// numbers past 32767, below 0 or with a fraction are held as well as the
// usual ones; only plain digits count twice, but the first line holding a
// number, counted or not, is the one a reference finds; and a header moved
// by a later tag forgets the numbers held before it.
TEST(CheckRulesTest, NumbersHeldByMoreThanOneLine) {
    // Only the objects and statements differ between these cases; the loop below adds the header
    // lines and both markers.
    struct HeldCase {
        const char* name;
        Lines objects; // after the settings line, before the first marker
        Lines program; // after the first marker
        // The complete expected text, not a part of it: an extra finding, a missing one or another
        // order fails the case.
        const char* findings;
    };
    const HeldCase cases[] = {
        {"PastTheRange",
         {"40000 (1,1,4) PLAYER 0 0", "40000 (2,2,4) PLAYER 0 0", "3 1 (0,0,0) CARTRIGGER 9 40000"},
         {"9 DONOWT 0 0 0 0 0"},
         "4 [1] [odd-number] the line's number \"40000\" is not a whole number from 0 to 32767\n"
         "5 [1] [odd-number] the line's number \"40000\" is not a whole number from 0 to 32767\n"
         "5 [1] [duplicate-number] object number 40000 is also on line 4, and line 6 refers to it: the reference may "
         "mean line 4 and 5\n"},
        {"FractionsNeverCountTwice",
         {"7.5 (1,1,4) PLAYER 0 0", "7.5 (2,2,4) PLAYER 0 0", "3 1 (0,0,0) CARTRIGGER 9 7.5"},
         {"9 DONOWT 0 0 0 0 0"},
         "4 [1] [odd-number] the line's number \"7.5\" is not a whole number from 0 to 32767\n"
         "5 [1] [odd-number] the line's number \"7.5\" is not a whole number from 0 to 32767\n"},
        {"TheFirstHolderDoesNotCount",
         {"7.0 (1,1,4) PLAYER 0 0", "7 (2,2,4) PLAYER 0 0", "07 (3,3,4) PLAYER 0 0", "8 (4,4,4) PLAYER 7 0"},
         {"9 DONOWT 0 0 0 0 0"},
         "4 [1] [odd-number] the line's number \"7.0\" is not a whole number from 0 to 32767\n"
         "6 [1] [duplicate-number] object number 7 is also on line 5, and line 7 refers to it: the reference may mean "
         "line 5 and 6\n"},
        {"ThreeHoldersAndNegatives",
         {"-4 (1,1,4) PLAYER 0 0", "5 (1,1,4) PLAYER 0 0", "-4 (1,1,4) PLAYER 0 0", "5 (1,1,4) PLAYER 0 0",
          "5 (1,1,4) PLAYER -4 0"},
         {"9 DONOWT 0 0 0 0 0"},
         "4 [1] [odd-number] the line's number \"-4\" is not a whole number from 0 to 32767\n"
         "6 [1] [odd-number] the line's number \"-4\" is not a whole number from 0 to 32767\n"
         "7 [1] [duplicate-number] object number 5 is also on line 5 (no line refers to it)\n"
         "8 [1] [duplicate-number] object number 5 is also on line 5 (no line refers to it)\n"},
        {"StatementsPastTheRange",
         {"1 (0,0,0) TRIGGER 50000 2"},
         {"50000 DONOWT 0 0 0 0 0", "50000 DONOWT 0 0 0 0 0", "2.5 DONOWT 0 0 0 0 0", "3 DONOWT 0 2.5 0 0 0"},
         "6 [1] [odd-number] the line's number \"50000\" is not a whole number from 0 to 32767\n"
         "7 [1] [odd-number] the line's number \"50000\" is not a whole number from 0 to 32767\n"
         "7 [1] [duplicate-number] statement number 50000 is also on line 6, and line 4 refers to it: the reference "
         "may mean line 6 and 7\n"
         "8 [1] [odd-number] the line's number \"2.5\" is not a whole number from 0 to 32767\n"},
        {"AMovedHeaderForgetsTheNumbersBefore",
         {"5 (1,1,4) PLAYER 0 0", "6 (1,1,4) PLAYER 0 0", "[1]", "x, 22, nyc.cmp, 0,", "1 1 1 1 1 1",
          "5 (1,1,4) PLAYER 6 0"},
         {"9 DONOWT 0 0 0 0 0"},
         "6 [1] [tag-repeated] the line also holds the level's tag [1], first on line 1: the editor takes this later "
         "line as the level's header\n"
         "9 [1] [missing-object] PLAYER's first value 6 names no object line of the level\n"},
    };
    for (const HeldCase& c : cases) {
        Lines lines = {"[1]", "a, 22, nyc.cmp, 0,", "1 1 1 1 1 1"};
        lines.insert(lines.end(), c.objects.begin(), c.objects.end());
        lines.push_back("-1");
        lines.insert(lines.end(), c.program.begin(), c.program.end());
        lines.push_back("-1");
        EXPECT_EQ(describe(check_lines(lines)), c.findings) << c.name;
    }
}

// The kind is read off the off-map message, which starts with the keyword. That is why each object
// stands at x 300: an object inside the map would leave nothing to read.
TEST(CheckRulesTest, ObjectKindsAreTheLoadersOwn) {
    // An object off the map is reported under the kind the loader gives its
    // line: the first keyword in the loader's order that stands with one space
    // on each side.
    struct KindCase {
        const char* line;
        const char* reported; // "" for no object at all
    };
    // The loader's order decides, not the order in the line: PARKED wins over the TRIGGER before
    // it, and POWERUP over PLAYER. Extra spaces do no harm, as one still touches the keyword on
    // each side. XPARKED lacks the space before, PARKED at the line's end lacks the one after, and
    // CARTRIGGER and POWERUP_ON are not taken for the TRIGGER and POWERUP inside them.
    const KindCase cases[] = {
        {"5 (300,1,4) TRIGGER PARKED 1", "PARKED"},
        {"5 (300,1,4)  FUTURECAR  1", "FUTURECAR"},
        {"5 (300,1,4) PLAYER POWERUP 1", "POWERUP"},
        {"5 (300,1,4) XPARKED 1", ""},
        {"5 (300,1,4) PARKED", ""},
        {"5 (300,1,4) CARTRIGGER 20 0", ""},
        {"5 (300,1,4) POWERUP_ON 1", ""},
    };
    for (const KindCase& c : cases) {
        const auto findings = check_lines({"[1]", "a, 22, nyc.cmp, 0,", "1 1 1 1 1 1", c.line, "-1", "20 DONOWT", "-1"});
        const std::string expected =
            *c.reported ? "4 [1] [off-map] " + std::string(c.reported) + " at x 300 lies off the map (blocks 0 to 255)\n" : "";
        // Collects the off-map findings alone, since some of these odd lines may break other rules
        // too. Two reports for one object would show up as two lines and fail the comparison.
        std::string off_map;
        for (const Finding& f : findings)
            if (f.code == CheckCode::off_map) off_map += describe({f});
        EXPECT_EQ(off_map, expected) << c.line;
    }
}

TEST(CheckRulesTest, LevelsAreCheckedApartAndSortedByLine) {
    // The same numbers in two levels are no duplicates; a level that lacks its
    // markers stops at the next header and takes none of its lines.
    const Lines lines = {"[102]", "b, 22, sanb.cmp, 0,", "1 1 1 1 1 1", "1 (300,1,4) PLAYER 0 0", "[1]",
                         "a, 22, nyc.cmp, 0,",  "1 1 1 1 1 1", "1 (1,1,4) PLAYER 0 0",   "-1", "-1"};
    const auto all = check_lines(lines);
    EXPECT_EQ(describe(all), "1 [102] [no-objects-end] no end marker (\"-1\" at a line's start) closes the level's "
                             "objects before line 5, the header of another level\n"
                             "4 [102] [off-map] PLAYER at x 300 lies off the map (blocks 0 to 255)\n");
    // check_level needs the document itself, which check_lines does not hand out, so the same
    // bytes are read again here.
    MissionDocument doc;
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    read_mission_bytes(doc, bytes);
    EXPECT_TRUE(check_level(doc, "[1]").empty());
    // The level's own check gives as many findings as the whole file's check gave for it.
    EXPECT_EQ(check_level(doc, "[102]").size(), 2u);
    // A tag that heads no level gives an empty list, the same answer as for a level that checks
    // clean.
    EXPECT_TRUE(check_level(doc, "[2]").empty());
    // One of each severity: no-objects-end is an error and off-map a warning. The words stay
    // plural for a count of 1.
    EXPECT_EQ(counts_text(count_findings(all)), "1 errors, 1 warnings");
}

TEST(CheckRulesTest, MessagesKeepControlCharactersOnOneLine) {
    // The settings line holds a 0x01 byte, a tab and a line feed, which the message has to quote.
    // Unescaped, the line feed would split one finding over two lines of a listing.
    const auto findings = check_lines(with_line(3, "100 1 1 1 1 0\x01\tx\n"));
    // Without this the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(findings.empty());
    for (const Finding& f : findings) EXPECT_EQ(f.message.find_first_of("\n\t\x01"), std::string::npos) << f.message;
    // The doubled backslashes stand for visible text: the byte 0x01 is shown as the four
    // characters \x01, the tab as \t and the line feed as \n.
    EXPECT_NE(describe(findings).find("\"100 1 1 1 1 0\\x01\\tx\\n\""), std::string::npos) << describe(findings);
}

// A settings line of a million control bytes is reported, but its message
// quotes only the line's start: a hostile file must not make the findings
// many times its own size.
TEST(CheckRulesTest, MessagesQuoteOnlyTheStartOfALongLine) {
    // Escaped in full, each of these bytes would take four characters, about 4 MB of message for a
    // line of 1 MB.
    const std::string settings = "100 1 1 1 1 0" + std::string(1000000, '\x01');
    const auto findings = check_lines(with_line(3, settings));
    // Exactly one finding, and an ASSERT because the lines below read element 0.
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_LT(findings[0].message.size(), 1000u);
    EXPECT_NE(findings[0].message.find("\"100 1 1 1 1 0\\x01"), std::string::npos) << findings[0].message;
    // Three dots just before the closing quote mark show the reader that the quotation was cut.
    EXPECT_NE(findings[0].message.find("...\""), std::string::npos) << findings[0].message;
}

TEST(CheckRulesTest, EveryCodeHasItsStableNameAndItsHelp) {
    struct Code {
        std::string name;
        Severity severity;
    };
    const Severity e = Severity::error, w = Severity::warning;
    // The order has to be that of the CheckCode values, because the loop below uses the same
    // number as index and as code. A new code needs its row at the matching place, or each later
    // row is compared with the wrong code.
    const std::vector<Code> codes = {
        {"no-objects-end", e}, {"no-program-end", e},  {"no-map-line", e},       {"bad-settings-line", e},
        {"duplicate-number", e}, {"bad-coordinates", e}, {"missing-statement", e}, {"missing-object", e},
        {"off-map", w},        {"tag-repeated", w},    {"unknown-map", w},       {"odd-number", w},
        {"lone-lf", w},        {"forward-reference", w}, {"unknown-keyword", w}, {"value-count", e},
        {"unclosed-comment", e}, {"tag-twice", e}};
    // Makes the lengths equal before the loop indexes `codes`; a code added without a row here
    // stops the test at this point.
    ASSERT_EQ(codes.size(), static_cast<size_t>(check_code_count));
    std::vector<std::string> names;
    for (int c = 0; c < check_code_count; ++c) {
        EXPECT_EQ(code_name(static_cast<CheckCode>(c)), codes[static_cast<size_t>(c)].name);
        EXPECT_EQ(code_severity(static_cast<CheckCode>(c)), codes[static_cast<size_t>(c)].severity);
        names.push_back(codes[static_cast<size_t>(c)].name);
    }
    // The help page explains every code.
    const std::string help = test::read_bytes(std::string(MORVEX_SOURCE_DIR) + "/resources/help/morvex2_help.html");
    // The name has to stand between tt tags, so a mention of it in running text does not count as
    // its entry.
    for (const std::string& name : names) EXPECT_NE(help.find("<tt>" + name + "</tt>"), std::string::npos) << name;
}

} // namespace
} // namespace morvex
