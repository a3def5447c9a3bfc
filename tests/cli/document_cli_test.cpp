// Black-box tests of morvex2-cli's document commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "test_files.h"

namespace morvex {
namespace {

using test::quoted;

class DocumentCliTest : public testing::Test {
protected:
    // Already quoted for a command line; code that opens the sample itself has to build the plain
    // path.
    std::string sample() const { return quoted(std::string(MORVEX_EXAMPLES) + "/Mission.ini"); }
    test::TempDir dir;
};

TEST_F(DocumentCliTest, LevelsListsThePresentTagsInChooserOrder) {
    // The tags stand out of order, and [102] has text before it on its line. It still counts as a
    // level, and the listing comes out in ascending order.
    test::write_bytes(dir.file("m.ini"), test::crlf({"[1204]", "-1", "[1]", "x [102]", "-1"}));
    test::CliRun run = test::run_cli("levels " + quoted(dir.file("m.ini")), dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "[1]\n[102]\n[1204]\n");
}

// Blocks are printed in plain decimal, never with an exponent.
TEST_F(DocumentCliTest, ObjectsPrintsKindIndexLineAndBlock) {
    test::write_bytes(dir.file("m.ini"),
                      test::crlf({"[2]", "a, 22, nyc.cmp, 0,", "100 1 1 1 1 0", "1 1 (10.5,20,4) PARKED 0 0",
                                  "2 (3,4,4) PLAYER 0 0", "3 1 (7,8,4) PARKED 1 0",
                                  "4 (0.0001,-0.0006,4) PLAYER 0 0", "5 (1E-7,2E20,4) TRIGGER 0 0", "-1", "-1"}));
    test::CliRun run = test::run_cli("objects " + quoted(dir.file("m.ini")) + " '[2]'", dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "PARKED 1 4 10.5 20\nPLAYER 1 5 3 4\nPARKED 2 6 7 8\nPLAYER 2 7 0.0001 -0.0006\n"
                       "TRIGGER 1 8 0.0000001 200000000000000000000\n");
}

// The listing reads each line's kind and block as the loader does, wherever
// the words, brackets and commas fall among the line's bytes (short lines,
// lines of 16 and 17 bytes, words past 32 bytes, lines longer than 64).
TEST_F(DocumentCliTest, ObjectsReadsEachLineAsTheLoaderDoes) {
    // Forty spaces after the 11 bytes of "1 1 (3,4,4)" put the next word at offset 51, and two
    // pads put it at 91. With three more spaces FUTURECAR starts at 54, and the space that closes
    // it is offset 63, the last of the first 64 bytes.
    const std::string pad(40, ' ');
    struct Case {
        std::string line;
        const char* row; // "KIND X Y", or nothing for a line that is no object
    };
    // A kind counts only with a space on both sides, so a tab before it or the line's end right
    // after it gives no object. Where two kinds stand in a line, the second is taken in both cases
    // here. X lies between the bracket and the first comma, Y between the first and second comma;
    // a part without its closing comma reads as 0, so "(5,6)" gives 5 and 0. In "5,6,(7,4)" the
    // bracket comes after the first comma, so X is 0 and Y is 6.
    const std::vector<Case> cases = {
        {"1 1 (5,6,4) PARKED 0 0", "PARKED 5 6"},
        {"1 (2,3) PLAYER ", "PLAYER 2 0"},
        {"1 (2,3) PLAYER 0", "PLAYER 2 0"},
        {"12 (2,3) PLAYER 0", "PLAYER 2 0"},
        {"1 (2,3,4) PLAYER", nullptr},
        {"1 (1,2,4) PLAYER PARKED 0", "PARKED 1 2"},
        {"1 1 (1,2,4) TRIGGER POWERUP 0", "POWERUP 1 2"},
        {"1 1 5,6,(7,4) PARKED 0", "PARKED 0 6"},
        {"1 1 (5) PARKED 0 0", "PARKED 0 0"},
        {"1 1 (5,6) PARKED 0", "PARKED 5 0"},
        {"1 1 (3,4,4)" + pad + "FUTURECAR 0", "FUTURECAR 3 4"},
        {"1 1 (3,4,4)" + pad + "  FUTURECAR 1 2 3 4 5", "FUTURECAR 3 4"},
        {"1 1 (3,4,4)" + pad + "   FUTURECAR 1 2 3 4 5", "FUTURECAR 3 4"},
        {"1 1 (3,4,4)" + pad + pad + "TRIGGER 0", "TRIGGER 3 4"},
        {"1 1 (3,4,4)" + pad + "PARKEDX XPARKED 0", nullptr},
        {"1 1 (5,6,4)\tPARKED 0", nullptr},
        {pad + "1 1 (31,32,4) PARKED", nullptr},
        {"1 1 " + pad + "(31,32,4) PARKED 0", "PARKED 31 32"},
    };
    std::vector<std::string> lines = {"[2]", "a, 22, nyc.cmp, 0,", "100 1 1 1 1 0"};
    std::string expected;
    std::map<std::string, int> counted;
    for (const Case& c : cases) {
        lines.push_back(c.line);
        // The line has already been added, so a line that is no object takes up a line number but
        // no index. Leaving here also keeps the null row out of the string below.
        if (!c.row) continue;
        const std::string row = c.row;
        const std::string kind = row.substr(0, row.find(' '));
        // The size of the list is the number of the line just added, and the rest of the row keeps
        // its leading space. The first case gives "PARKED 1 4 5 6".
        expected += kind + " " + std::to_string(++counted[kind]) + " " + std::to_string(lines.size()) +
                    row.substr(kind.size()) + "\n";
    }
    // The first -1 closes the objects, the second the statements.
    lines.insert(lines.end(), {"-1", "-1"});
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    test::write_bytes(dir.file("m.ini"), bytes);
    test::CliRun run = test::run_cli("objects " + quoted(dir.file("m.ini")) + " '[2]'", dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected);
}

TEST_F(DocumentCliTest, ProgramListsTheStatementsRaw) {
    // The statements lie between the two -1 lines. The empty line, the tab and the byte that is
    // not UTF-8 must pass through unchanged; only the line ends become plain LF.
    test::write_bytes(dir.file("m.ini"), test::crlf({"[1]", "-1", "", "0 DONOWT 0 0 0 0 0", "\tx\xe9", "-1"}));
    test::CliRun run = test::run_cli("program " + quoted(dir.file("m.ini")) + " '[1]'", dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "\n0 DONOWT 0 0 0 0 0\n\tx\xe9\n");
}

TEST_F(DocumentCliTest, ResaveWritesExactlyWhatSaveWrites) {
    test::write_bytes(dir.file("m.ini"), "[1]\r\nlone\rlf\ninside\r\nlast");
    test::CliRun run = test::run_cli("resave " + quoted(dir.file("m.ini")) + " " + quoted(dir.file("out.ini")), dir);
    EXPECT_EQ(run.status, 0);
    // A lone CR ends a line and is written as CR LF, a lone LF stays inside its line, and the last
    // line gets no line end because it had none.
    EXPECT_EQ(test::read_bytes(dir.file("out.ini")), "[1]\r\nlone\r\nlf\ninside\r\nlast");
}

TEST_F(DocumentCliTest, ErrorsAndUsage) {
    struct Case {
        std::string args;
        int status;
        std::string err;
    };
    test::write_bytes(dir.file("empty.ini"), "");
    test::write_bytes(dir.file("m.ini"), test::crlf({"[1]", "-1"}));
    // [2] is a tag the command accepts but the file lacks, which gives status 1; [7] is refused
    // with the usage text and status 2.
    const std::vector<Case> cases = {
        {"levels " + quoted(dir.file("missing.ini")), 1, "Error 53 has occured\n"},
        {"levels " + quoted(dir.file("empty.ini")), 1, "Error 62 has occured\n"},
        {"objects " + quoted(dir.file("m.ini")) + " '[2]'", 1, "Level [2] not found\n"},
        {"objects " + quoted(dir.file("m.ini")) + " '[7]'", 2, "usage: morvex2-cli objects FILE TAG\n"},
        {"levels", 2, "usage: morvex2-cli levels FILE\n"},
        {"no-such-command", 2, "usage: morvex2-cli COMMAND"},
    };
    for (const Case& c : cases) {
        test::CliRun run = test::run_cli(c.args, dir);
        EXPECT_EQ(run.status, c.status) << c.args;
        // Usage texts are compared only as far as the expected text goes, since the one for an
        // unknown command continues after COMMAND.
        if (c.status == 2) EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << c.args;
        else EXPECT_EQ(run.err, c.err) << c.args;
    }
}

TEST_F(DocumentCliTest, TooLargeFilePrintsBothMessages) {
    std::string bytes;
    // The bound is inclusive, so this makes 60001 lines.
    for (int i = 0; i <= 60000; ++i) bytes += "x\r\n";
    test::write_bytes(dir.file("big.ini"), bytes);
    test::CliRun run = test::run_cli("levels " + quoted(dir.file("big.ini")), dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Sorry, the file " + dir.file("big.ini") + " is too large for Morvex2\n"), std::string::npos);
    EXPECT_NE(run.err.find("\"Reporting a problem\" of the help (Help > Contents) and of the README"), std::string::npos);
    EXPECT_EQ(run.err.find("http"), std::string::npos) << "no address of a site the project does not have";
}

// A listing that cannot be written (a full disk) fails the command with the
// system's reason, whichever command it was: none reports success for output
// that was lost.
TEST_F(DocumentCliTest, AFailedWriteOfTheOutputFailsEveryCommand) {
#ifdef _WIN32
    GTEST_SKIP() << "no /dev/full";
#else
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // Each command gets the arguments it needs to reach its output; a usage error would end it
    // with status 2 before anything was written.
    for (const std::string command : {"levels", "objects", "program", "check", "insert", "kill-frenzy"}) {
        std::string args = command + " " + sample();
        if (command == "objects" || command == "program") args += " '[1]'";
        if (command == "insert") args += " '[1]' parked";
        if (command == "kill-frenzy") args += " '[1]'";
        // The redirection sends only the standard output to the full device, so the reason can
        // still be read from the error output.
        test::CliRun run = test::run_cli(args + " >/dev/full", dir);
        // check finds nothing wrong in the sample and would exit 0, so its 1 can only come from
        // the lost output.
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_NE(run.err.find("cannot write the output: "), std::string::npos) << command << ": " << run.err;
    }
#endif
}

TEST_F(DocumentCliTest, SampleFileHoldsThreeLevelsOfDifferentCities) {
    test::CliRun run = test::run_cli("levels " + sample(), dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "[1]\n[102]\n[1204]\n");
    const std::string bytes = test::read_bytes(std::string(MORVEX_EXAMPLES) + "/Mission.ini");
    // The first LF must directly follow the first CR, which shows the line end of the first line
    // only.
    EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1) << "CR LF line ends";
    // The spaces are part of the search, so PARKED inside a longer word does not count, and "
    // TRIGGER " is not satisfied by CARTRIGGER.
    for (const char* keyword : {" PARKED ", " POWERUP ", " PLAYER ", " TRIGGER ", " FUTURECAR ", " CARTRIGGER ",
                                " TARGET_SCORE "})
        EXPECT_NE(bytes.find(keyword), std::string::npos) << keyword;
}

} // namespace
} // namespace morvex
