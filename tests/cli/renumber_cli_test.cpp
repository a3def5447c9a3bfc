/*
 * Drives the renumber command from outside and checks its exit status, standard output, error text
 * and the file it writes. The fixture's run() joins the arguments into one shell line and hands it
 * to run_cli with the test's own temporary folder. The statuses asserted tell three outcomes
 * apart: 0 for a renumbering done, 1 for one refused with its reasons, 2 for arguments that cannot
 * be read.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli_runner.h"
#include "test_files.h"

namespace morvex {
namespace {

using testing::HasSubstr;

const std::string data_dir = std::string(MORVEX_TEST_DATA) + "/editing/";

class RenumberCli : public testing::Test {
protected:
    test::TempDir dir;

    test::CliRun run(const std::vector<std::string>& args) {
        std::string line = "renumber";
        // Each argument is quoted, since a shell could take the brackets of "[1]" for a file name
        // pattern. Input comes from /dev/null, so a read meets its end at once and cannot hang the
        // test.
        for (const std::string& arg : args) line += " " + test::quoted(arg);
        return test::run_cli(line + " </dev/null", dir);
    }
};

TEST_F(RenumberCli, WritesTheWholeFileWithTheLevelRenumbered) {
    const std::string expected = test::read_bytes(data_dir + "renumber.statements.expected.ini");
    test::CliRun r = run({data_dir + "renumber.ini", "[1]", "--statements", "--start", "10"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
    EXPECT_THAT(r.err, HasSubstr("8 lines change: 6 get a new number, and 5 references are rewritten"));

    // The step defaults to 10; -o writes the file as Save does.
    const std::string out = dir.file("out.ini");
    r = run({data_dir + "renumber.ini", "[1]", "--statements", "--start", "10", "-o", out});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(test::read_bytes(out), expected);
}

TEST_F(RenumberCli, ARefusalExitsWithItsReasonsAndWritesNothing) {
    // Nothing creates out.ini before the run, so its absence afterwards shows that the refusal
    // wrote nothing.
    const std::string out = dir.file("out.ini");
    // Lines 15 to 17 from 120 on: line 16 would take 120, which line 18 keeps.
    test::CliRun r = run({data_dir + "renumber.ini", "[1]", "--statements", "--lines", "15-17", "--start", "110",
                          "--step", "10", "-o", out});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("Nothing can be renumbered"));
    EXPECT_THAT(r.err, HasSubstr("line 16 would get 120, which line 18 holds"));
    EXPECT_FALSE(std::filesystem::exists(out));

    // With the default step of 10 the second object would get 32760 + 10 = 32770, which is past
    // the limit.
    r = run({data_dir + "renumber.ini", "[1]", "--objects", "--start", "32760"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("would pass 32767"));
    EXPECT_EQ(r.out, "");
}

TEST_F(RenumberCli, RefusesArgumentsItCannotRead) {
    const std::string file = data_dir + "renumber.ini";
    const std::vector<std::vector<std::string>> wrong = {
        {file, "[1]"},                                   // no part
        {file, "[1]", "--statements", "--objects"},      // two parts
        {file, "[1]", "--all", "--lines", "20"},         // no range
        {file, "[1]", "--all", "--lines", "20-10"},      // backwards
        {file, "[1]", "--all", "--step"},                // no value
        {file, "[1]", "--all", "--start", "ten"},
        {file, "[1]", "--all", "--sideways"},
        {file, "[99]", "--all"},
    };
    for (const auto& args : wrong) {
        const test::CliRun r = run(args);
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_THAT(r.err, HasSubstr("usage: morvex2-cli renumber FILE TAG")) << args.back();
    }
    // [1001] reads as a tag but the file has no such level, hence status 1, where [99] above is
    // refused as an argument.
    const test::CliRun r = run({file, "[1001]", "--all"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("Level [1001] not found"));
}

} // namespace
} // namespace morvex
