// morvex2-cli on the objects of the other kinds: `objects --all` and `move`
// with their keyword as KIND.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_runner.h"
#include "test_files.h"

namespace morvex {
namespace {

const std::vector<std::string> level_lines = {
    "[1]",                              // 1
    "Test, 22, nyc.cmp, 0,",            // 2
    "100 1 1 1 1 0",                    // 3
    "1 (5,6,4) DOOR 0 1 0",             // 4
    "2 1 (10.5,20,4) PARKED 0 0",       // 5
    "3 (100,70,192) PED 1 0 0",         // 6
    "4 (0,0,0) COUNTER 3 0",            // 7
    "5 (108,108,4) TELEPHONE 0 768",    // 8
    "{ 6 (1,1,4) DOOR 0 1 0 }",         // 9
    "7 (9,9,3) DOOR 0 1 0",             // 10
    "8 (3,4,4) PLAYER 0 0",             // 11
    "-1",                               // 12
    "1 DONOWT 0 0 0 0 0",               // 13
    "-1",                               // 14
};

std::string crlf(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

class OtherObjectsCli : public testing::Test {
protected:
    test::TempDir dir;
    std::string file = dir.file("m.ini");

    void SetUp() override { test::write_bytes(file, crlf(level_lines)); }
    test::CliRun run(const std::vector<std::string>& args) {
        std::string line;
        for (const std::string& arg : args) line += (line.empty() ? "" : " ") + test::quoted(arg);
        return test::run_cli(line + " </dev/null", dir);
    }
};

TEST_F(OtherObjectsCli, ObjectsAllListsEveryPlacedObjectInFileOrder) {
    test::CliRun r = run({"objects", file, "[1]", "--all"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "DOOR 1 4 5 6\n"
                     "PARKED 1 5 10.5 20\n"
                     "PED 1 6 1 1\n"
                     "TELEPHONE 1 8 108 108\n"
                     "DOOR 2 10 9 9\n"
                     "PLAYER 1 11 3 4\n");
    // Without --all only the five kinds, as before.
    r = run({"objects", file, "[1]"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "PARKED 1 5 10.5 20\nPLAYER 1 11 3 4\n");
}

TEST_F(OtherObjectsCli, MoveTakesTheirKeywordAsKind) {
    test::CliRun r = run({"move", file, "[1]", "PED", "1", "5", "9"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> expected = level_lines;
    expected[5] = "3 (356,582,192) PED 1 0 0";
    EXPECT_EQ(r.out, crlf(expected));

    r = run({"move", file, "[1]", "DOOR", "2", "200", "0"});
    EXPECT_EQ(r.status, 0) << r.err;
    expected = level_lines;
    expected[9] = "7 (200,0,3) DOOR 0 1 0";
    EXPECT_EQ(r.out, crlf(expected));
}

TEST_F(OtherObjectsCli, MoveOfAnObjectTheMapDoesNotHoldFails) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"move", file, "[1]", "DOOR", "3", "1", "1"}, 1, "Level [1] has no DOOR 3 (it has 2)"},
        {{"move", file, "[1]", "COUNTER", "1", "1", "1"}, 1, "Level [1] has no COUNTER 1 (it has 0)"},
        {{"move", file, "[1]", "DONOWT", "1", "1", "1"}, 2, "usage: morvex2-cli move"},
        {{"move", file, "[1]", "PED", "1", "256", "1"}, 2, "usage: morvex2-cli move"},
    };
    for (const Case& c : cases) {
        test::CliRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[3];
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace morvex
