// Black-box tests of morvex2-cli check: the compiler-style lines, the JSON
// array and the exit status.
#include <gtest/gtest.h>

#include "cli_runner.h"
#include "test_files.h"

namespace morvex {
namespace {

using test::quoted;

// GoogleTest builds a new fixture for each test, so each one has its own folder. write puts the
// bytes in m.ini there, replacing an earlier one, and returns the path unquoted: the expected
// output contains it that way, while command lines need quoted().
class CheckCliTest : public testing::Test {
protected:
    std::string write(const std::string& bytes) {
        test::write_bytes(dir.file("m.ini"), bytes);
        return dir.file("m.ini");
    }
    test::TempDir dir;
};

// Level [1] with an error and a warning, level [2] with a warning only.
std::string two_levels() {
    return test::crlf({"[1]", "a, 22, nyc.cmp, 0,", "1 1 1 1 1 1", "40 (300,1,4) PLAYER 40 0",
                       "40 1 (1,1,4) PARKED 0 0", "-1", "-1", "[2]", "b, 22, nyc.cmp, 0,", "1 1 1 1 1 1",
                       "x (1,1,4) PLAYER 0 0", "-1", "-1"});
}

TEST_F(CheckCliTest, TextFormIsOneFindingALineSortedAndCounted) {
    const std::string path = write(two_levels());
    test::CliRun run = test::run_cli("check " + quoted(path), dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, path + ":4: warning: [off-map] PLAYER at x 300 lies off the map (blocks 0 to 255) (level [1])\n" +
                           path + ":5: error: [duplicate-number] object number 40 is also on line 4, and line 4 refers to it: the "
                           "reference may mean line 4 and 5 (level [1])\n" + path +
                           ":11: warning: [odd-number] the line's number \"x\" is not a whole number from 0 to 32767 "
                           "(level [2])\n"
                           "1 errors, 2 warnings\n");
    EXPECT_EQ(run.err, "");

    // One level: warnings alone exit 0.
    run = test::run_cli("check " + quoted(path) + " '[2]'", dir);
    EXPECT_EQ(run.status, 0);
    // Checking one level still counts lines from the start of the file: the finding stays at 11,
    // though it is the fourth line of its level. The totals cover this level alone.
    EXPECT_EQ(run.out, path + ":11: warning: [odd-number] the line's number \"x\" is not a whole number from 0 to "
                              "32767 (level [2])\n0 errors, 1 warnings\n");
}

TEST_F(CheckCliTest, CleanFileExitsZero) {
    test::CliRun run = test::run_cli("check " + quoted(std::string(MORVEX_EXAMPLES) + "/Mission.ini"), dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "0 errors, 0 warnings\n");
    run = test::run_cli("check --json " + quoted(std::string(MORVEX_EXAMPLES) + "/Mission.ini"), dir);
    EXPECT_EQ(run.status, 0);
    // Without findings the JSON form is still an array, and it has no line of totals.
    EXPECT_EQ(run.out, "[]\n");
}

TEST_F(CheckCliTest, JsonIsOneArrayWithEveryStringEscaped) {
    const std::string path = write(two_levels());
    // The option comes last here and right after the command in other calls; both places must
    // work.
    test::CliRun run = test::run_cli("check " + quoted(path) + " '[1]' --json", dir);
    EXPECT_EQ(run.status, 1);
    // The level has a field of its own, so the message lacks the "(level [1])" that ends it in the
    // text form.
    EXPECT_EQ(run.out,
              "[\n"
              " {\"severity\": \"warning\", \"code\": \"off-map\", \"level\": \"[1]\", \"line\": 4, \"message\": "
              "\"PLAYER at x 300 lies off the map (blocks 0 to 255)\"},\n"
              " {\"severity\": \"error\", \"code\": \"duplicate-number\", \"level\": \"[1]\", \"line\": 5, "
              "\"message\": \"object number 40 is also on line 4, and line 4 refers to it: the reference may mean line 4 "
              "and 5\"}\n"
              "]\n");

    // Quotes, backslashes, control characters and bytes that are no UTF-8 in a
    // line the message quotes: the output stays ASCII and valid JSON.
    write(test::crlf({"[1]", "a, 22, \"C:\\x\xe9\xff\x01\".cmp, 0,", "1 1 1 1 1 1", "-1", "-1"}));
    run = test::run_cli("check --json " + quoted(dir.file("m.ini")), dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "[\n {\"severity\": \"warning\", \"code\": \"unknown-map\", \"level\": \"[1]\", \"line\": 2, "
                       "\"message\": \"the map file \\\"\\\"C:\\\\x\\u00e9\\u00ff\\\\x01\\\".cmp\\\" is not nyc.cmp, "
                       "sanb.cmp or miami.cmp\"}\n]\n");
}

TEST_F(CheckCliTest, UsageAndReadFailures) {
    const std::string path = quoted(write(two_levels()));
    struct Case {
        std::string args;
        int status;
        std::string err;
    };
    // Status 2 means the command line was wrong, 1 that the file or level was not found. Neither
    // [3] nor [1001] is in the file, yet [3] is refused as an argument while [1001] is looked for.
    const Case cases[] = {
        {"check", 2, "usage: morvex2-cli check FILE [TAG] [--json]\n"},
        {"check " + path + " '[3]'", 2, "usage: morvex2-cli check FILE [TAG] [--json]\n"},
        {"check " + path + " '[1]' extra", 2, "usage: morvex2-cli check FILE [TAG] [--json]\n"},
        {"check " + path + " '[1001]'", 1, "Level [1001] not found\n"},
        {"check " + quoted(dir.file("none.ini")), 1, "Error 53 has occured\n"},
    };
    for (const Case& c : cases) {
        test::CliRun run = test::run_cli(c.args, dir);
        EXPECT_EQ(run.status, c.status) << c.args;
        EXPECT_EQ(run.err, c.err) << c.args;
        // Status 1 also stands for errors found in a file; the empty output tells these failures
        // apart from that.
        EXPECT_EQ(run.out, "") << c.args;
    }
}

} // namespace
} // namespace morvex
