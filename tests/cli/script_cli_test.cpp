// Black-box tests of morvex2-cli uses and refs: which lines name a number,
// what one line names, and their exit status.
#include <gtest/gtest.h>

#include "cli_runner.h"
#include "test_files.h"

namespace morvex {
namespace {



// Objects and statements share numbers 3 and 20 (counted apart, as the game
// counts them); statement 22 is carried twice; 285 is carried by no line; a
// commented-out object 7 is no object.
std::string script_file() {
    return test::crlf({"[1]",                                  // 1
                       "Test, 22, nyc.cmp, 0,",                // 2
                       "100 1 1 1 1 0",                        // 3
                       "3 (125,118,4) TRIGGER 20 1",           // 4
                       "{ 7 (10,10,4) PARKED 3 0 }",           // 5
                       "20 (130,130,4) TELEPHONE 0 768",       // 6
                       "-1",                                   // 7
                       "3 STARTUP 3 0 0 0 0",                  // 8
                       "20 ANSWER 20 22 20 30 0 { loops }",    // 9
                       "21 LOCATE 7 22 285 500 0",             // 10
                       "22 DONOWT 0 0 0 0 0",                  // 11
                       "22 SURVIVE 0 -1 0 250 0",              // 12
                       "-1"});
}

class ScriptCliTest : public testing::Test {
protected:
    void SetUp() override {
        path = dir.file("m.ini");
        test::write_bytes(path, script_file());
    }
    // Takes the arguments as one ready shell text, so the caller has to quote the path itself.
    test::CliRun run(const std::string& args) { return test::run_cli(args, dir); }
    test::TempDir dir;
    std::string path;
};

// One call of uses and its result. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores and must not occur twice.
struct UsesCase {
    const char* name;
    const char* args;
    int status;
    std::vector<std::string> out; // after "FILE:"
};

class UsesCli : public ScriptCliTest, public testing::WithParamInterface<UsesCase> {};

TEST_P(UsesCli, ListsTheLinesThatNameTheNumber) {
    const UsesCase& c = GetParam();
    const test::CliRun got = run("uses " + test::quoted(path) + " [1] " + c.args);
    std::string expected;
    // The path is known only at run time, so the cases leave it out and it is put before each line
    // here. The whole output is compared, so the order of the lines and any extra line count too.
    for (const std::string& line : c.out) expected += path + ":" + line + "\n";
    EXPECT_EQ(got.status, c.status) << got.err;
    EXPECT_EQ(got.out, expected);
}

// The status tells whether a line carries the number, not whether one names it: 21 is carried but
// never named and gives 0 with no output, while 285 is named by LOCATE but carried by no line and
// gives 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsesCli,
    testing::Values(
        // Both parts hold 20: the trigger names statement 20, the ANSWER names
        // telephone 20 and jumps back to statement 20.
        UsesCase{"BothParts", "20", 0,
                 {"4: TRIGGER field 1 -> line 9", "9: ANSWER field 1 -> line 6", "9: ANSWER field 3 -> line 9"}},
        UsesCase{"ObjectsOnly", "20 --object", 0, {"9: ANSWER field 1 -> line 6"}},
        UsesCase{"StatementsOnly", "--statement 20", 0,
                 {"4: TRIGGER field 1 -> line 9", "9: ANSWER field 3 -> line 9"}},
        // Statement 22 is carried twice: its use leads to either line.
        UsesCase{"NumberCarriedTwice", "22 --statement", 0,
                 {"9: ANSWER field 2 -> line 11", "9: ANSWER field 2 -> line 12", "10: LOCATE field 2 -> line 11",
                  "10: LOCATE field 2 -> line 12"}},
        UsesCase{"CarriedButNamedByNone", "21", 0, {}},
        // Object 7 is commented out: LOCATE's 7 names nothing.
        UsesCase{"CommentedOutLineHoldsNothing", "7", 1, {}},
        UsesCase{"NoLineHoldsIt", "285", 1, {}},
        UsesCase{"PartWithoutIt", "21 --object", 1, {}}),
    [](const testing::TestParamInfo<UsesCase>& test) { return std::string(test.param.name); });

TEST_F(ScriptCliTest, UsesSaysWhenNoLineCarriesTheNumber) {
    const test::CliRun got = run("uses " + test::quoted(path) + " [1] 285");
    EXPECT_EQ(got.err, "No line of level [1] holds 285\n");
    // With a part given the message names that part, since 21 is still held by a statement.
    EXPECT_EQ(run("uses " + test::quoted(path) + " [1] 21 --object").err, "No object line of level [1] holds 21\n");
}

TEST_F(ScriptCliTest, RefsTellsWhereEachValueLeads) {
    test::CliRun got = run("refs " + test::quoted(path) + " [1] 10");
    EXPECT_EQ(got.status, 0) << got.err;
    // Both lines that carry 22 are gathered in one output line, where uses prints a line for each.
    EXPECT_EQ(got.out, path + ":10: LOCATE field 1: object 7 -> no line holds 7\n" + path +
                           ":10: LOCATE field 2: statement 22 -> lines 11, 12\n" + path +
                           ":10: LOCATE field 3: statement 285 -> no line holds 285\n");
    got = run("refs " + test::quoted(path) + " [1] 12");
    // Only fields that hold a reference are listed: of SURVIVE's values 0 -1 0 250 0 just the -1
    // shows up.
    EXPECT_EQ(got.out, path + ":12: SURVIVE field 2: statement -1 -> stop\n");
    got = run("refs " + test::quoted(path) + " [1] 8");
    // Zero in a statement field is not looked up as a number; it leads to the next line.
    EXPECT_EQ(got.out, path + ":8: STARTUP field 1: object 3 -> line 4\n" + path +
                           ":8: STARTUP field 2: statement 0 -> the next line\n" + path +
                           ":8: STARTUP field 3: statement 0 -> the next line\n");
    // A comment line names nothing.
    got = run("refs " + test::quoted(path) + " [1] 5");
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.out, "");
}

TEST_F(ScriptCliTest, WrongArgumentsAndLinesOutsideTheLevel) {
    // Status 2 is for arguments that cannot be read, such as 2x or both parts at once; 1 is for a
    // request that reads well but finds no level, line or file. -3 is read as a number, so it
    // gives 1.
    const struct {
        std::string args;
        int status;
    } cases[] = {
        {"uses " + test::quoted(path) + " [1]", 2},
        {"uses " + test::quoted(path) + " [1] 2x", 2},
        {"uses " + test::quoted(path) + " [1] 20 --object --statement", 2},
        {"uses " + test::quoted(path) + " [9] 20", 2},
        {"uses " + test::quoted(path) + " [2] 20", 1},
        {"refs " + test::quoted(path) + " [1]", 2},
        {"refs " + test::quoted(path) + " [1] 99", 1},
        {"refs " + test::quoted(path) + " [1] -3", 1},
        {"refs " + test::quoted(dir.file("none.ini")) + " [1] 4", 1},
    };
    for (const auto& c : cases) {
        const test::CliRun got = run(c.args);
        EXPECT_EQ(got.status, c.status) << c.args << "\n" << got.err;
        EXPECT_EQ(got.out, "") << c.args;
    }
    EXPECT_EQ(run("refs " + test::quoted(path) + " [1] 99").err,
              "Line 99 is not in level [1], which runs from line 1 to line 13\n");
}

} // namespace
} // namespace morvex
