// A level with the traits of the files modders release (CRLF lines with
// trailing spaces and a final 0x1A, title lines before the first level,
// comments over several lines hiding an object and a marker, an object and a
// statement sharing a number, an unnumbered statement, leading zeros, a number
// above 32767, four statements with one number, a jump to a number no line
// holds, a tag heading two sections), looked at as a modder would.
#include <gtest/gtest.h>

#include "cli_runner.h"
#include "test_files.h"

namespace morvex {
namespace {

using test::quoted;

const std::string fixture = std::string(MORVEX_TEST_DATA) + "/realfiles/modder_level.ini";

TEST(RealFilesCli, CheckReportsOnlyWhatIsWrong) {
    test::TempDir dir;
    const test::CliRun run = test::run_cli("check " + quoted(fixture), dir);
    EXPECT_EQ(run.status, 1);
    const std::string p = fixture + ":";
    EXPECT_EQ(run.out,
              p + "17: warning: [odd-number] the line's number \"40000\" is not a whole number from 0 to 32767 (level [1])\n" +
              p + "26: warning: [duplicate-number] statement number 20 is also on line 25 (no line refers to it) (level [1])\n" +
              p + "27: warning: [duplicate-number] statement number 20 is also on line 25 (no line refers to it) (level [1])\n" +
              p + "28: warning: [duplicate-number] statement number 20 is also on line 25 (no line refers to it) (level [1])\n" +
              p + "29: error: [missing-statement] DESTROY's second value 12 names no statement of the level's program "
                  "(level [1])\n" +
              p + "33: error: [tag-twice] the level's tag [1] heads a second section here; the game and the editor use "
                  "the first, on line 4 (level [1])\n"
                  "2 errors, 4 warnings\n");
}

TEST(RealFilesCli, ObjectsAreWhatTheGameLoads) {
    test::TempDir dir;
    // The TRIGGER inside the comment is none; the TRIGGER and the POWERUP
    // after the commented-out "-1" are the level's.
    const test::CliRun run = test::run_cli("objects " + quoted(fixture) + " '[1]'", dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "PARKED 1 9 7 21\nPLAYER 1 10 10 5\nTRIGGER 1 15 20 20\nPOWERUP 1 17 30 30\n");
    const test::CliRun program = test::run_cli("program " + quoted(fixture) + " '[1]'", dir);
    EXPECT_NE(program.out.find("STARTUP 4 0 -1 0 0\n"), std::string::npos) << program.out;
}

TEST(RealFilesCli, AMoveKeepsEveryOtherByte) {
    test::TempDir dir;
    const std::string out = dir.file("moved.ini");
    const test::CliRun run = test::run_cli("move " + quoted(fixture) + " '[1]' TRIGGER 1 21 22 -o " + quoted(out), dir);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string expected = test::read_bytes(fixture);
    const std::string before = "4 (20,20,4) TRIGGER 9 0   ";
    expected.replace(expected.find(before), before.size(), "4 (21,22,4) TRIGGER 9 0   ");
    // Every byte through the final 0x1A as it was, the moved line apart (what
    // follows the 0x1A is the file layer's business).
    const std::string moved = test::read_bytes(out);
    EXPECT_EQ(moved.substr(0, expected.size()), expected);
}

} // namespace
} // namespace morvex
