#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "cli_runner.h"

namespace morvex {
namespace {

using ::testing::HasSubstr;

using CliResult = test::CliRun;

// Runs morvex2-cli kill-frenzy with `args` appended.
CliResult kill_frenzy(const std::string& args, const test::TempDir& dir) {
    return test::run_cli("kill-frenzy " + args, dir);
}

const std::string input = MORVEX_TEST_DATA "/killfrenzy/frenzy_level.ini";
std::string golden(const std::string& name) { return test::read_bytes(MORVEX_TEST_DATA "/killfrenzy/" + name); }

TEST(KillFrenzyCli, WritesBothStylesAsSaveWould) {
    test::TempDir dir;
    CliResult powerup = kill_frenzy("'" + input + "' '[1]'", dir);
    EXPECT_EQ(powerup.status, 0) << powerup.err;
    EXPECT_EQ(powerup.out, golden("frenzy_level.powerup.ini"));

    CliResult tank = kill_frenzy("'" + input + "' '[1]' --style tank -o '" + dir.file("tank.ini") + "'", dir);
    EXPECT_EQ(tank.status, 0) << tank.err;
    EXPECT_EQ(tank.out, "");
    EXPECT_EQ(test::read_bytes(dir.file("tank.ini")), golden("frenzy_level.tank.ini"));
}

TEST(KillFrenzyCli, OptionsReachTheLines) {
    test::TempDir dir;
    CliResult run = kill_frenzy("'" + input + "' '[1]' --weapon 4 --x 17 --y ' 9' --z 2 --start-message 11 "
                          "--brief 12 --finished 13 --failed 14 --score 5000 --reward 70000 --time 3",
                          dir);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* line : {"\r\n51 (17, 9,2) POWERUP 4 200\r\n", "\r\n52 (17, 9,2) TRIGGER 202 0\r\n",
                             "\r\n206 MESSAGE_BRIEF 0 0 0 0 11\r\n", "\r\n207 FRENZY_BRIEF 0 0 0 24 12\r\n",
                             "\r\n213 FRENZY_CHECK 5000 0 213 0 70000\r\n", "\r\n214 MESSAGE_BRIEF 0 0 0 0 13\r\n",
                             "\r\n218 SURVIVE 0 0 0 75 0\r\n", "\r\n219 MESSAGE_BRIEF 0 0 0 0 14\r\n"})
        EXPECT_THAT(run.out, HasSubstr(line));
}

TEST(KillFrenzyCli, RefusalExitsOneAndWritesNothing) {
    test::TempDir dir;
    const std::string lonely = dir.file("lonely.ini");
    const std::string bytes = test::crlf({"[1]", "Town, 22, nyc.cmp, 0,", "10 1 1 1 1 0", "20 1 (1,2,4) PARKED 1 0", "-1"});
    test::write_bytes(lonely, bytes);
    CliResult run = kill_frenzy("'" + lonely + "' '[1]' -o '" + lonely + "'", dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("after its program statements"));
    EXPECT_EQ(test::read_bytes(lonely), bytes);

    CliResult late = kill_frenzy("'" + input + "' '[1]' --time 1306", dir);
    EXPECT_EQ(late.status, 1);
    EXPECT_THAT(late.err, HasSubstr("Time Limit"));
    EXPECT_EQ(late.out, "");

    CliResult missing = kill_frenzy("'" + input + "' '[2]'", dir);
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.err, HasSubstr("[2]"));
}

TEST(KillFrenzyCli, UsageErrorsExitTwo) {
    test::TempDir dir;
    for (const std::string& args :
         {std::string("'") + input + "'", "'" + input + "' '[7]'", "'" + input + "' '[1]' --style car",
          "'" + input + "' '[1]' --weapon 5", "'" + input + "' '[1]' --style tank --weapon 2",
          "'" + input + "' '[1]' --time 40000", "'" + input + "' '[1]' --score 1.5",
          "'" + input + "' '[1]' --brief", "'" + input + "' '[1]' --colour red", "'" + input + "' '[1]' -o"}) {
        CliResult run = kill_frenzy(args, dir);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_THAT(run.err, HasSubstr("usage: morvex2-cli kill-frenzy")) << args;
        EXPECT_EQ(run.out, "") << args;
    }
}

} // namespace
} // namespace morvex
