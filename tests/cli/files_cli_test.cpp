// morvex2-cli with inputs and outputs that are no regular file, and with files
// beyond the size a mission file can have.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "cli_runner.h"
#include "file_system.h"
#include "mission_document.h"
#include "save_backup.h"
#include "test_files.h"

namespace morvex {
namespace {

using test::quoted;

mode_t type_of(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

class FilesCliTest : public testing::Test {
protected:
    void SetUp() override {
        test::write_bytes(mission, test::crlf({"[1]", "a, 22, nyc.cmp, 0,", "100 1 1 1 1 0",
                                               "1 1 (10,20,4) PARKED 0 0", "-1", "-1"}));
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    }
    test::TempDir dir;
    const std::string mission = dir.file("m.ini");
    const std::string fifo = dir.file("fifo");
};

// Every command that takes FILE and every OUT, with FILE or OUT a FIFO nobody
// opens at the other end: without the check each of these would wait for ever.
TEST_F(FilesCliTest, EveryCommandRefusesAFifoAtOnce) {
    const std::string in = quoted(fifo) + " ";
    const std::string read = fifo + " is a FIFO, not a regular file: nothing was read\n";
    const std::string written = fifo + " is a FIFO, not a regular file: nothing was written\n";
    const std::string m = quoted(mission) + " ";
    const std::string out = quoted(dir.file("out.ini"));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"levels " + in, read},
        {"objects " + in + "'[1]'", read},
        {"program " + in + "'[1]'", read},
        {"resave " + in + out, read},
        {"insert " + in + "'[1]' parked -o " + out, read},
        {"delete " + in + "'[1]' PARKED 1 -o " + out, read},
        {"move " + in + "'[1]' PARKED 1 2 3 -o " + out, read},
        {"kill-frenzy " + in + "'[1]' -o " + out, read},
        {"render-map " + in + quoted(dir.file("out.bmp")), read},
        {"resave " + m + quoted(fifo), written},
        {"insert " + m + "'[1]' parked -o " + quoted(fifo), written},
        {"delete " + m + "'[1]' PARKED 1 -o " + quoted(fifo), written},
        {"move " + m + "'[1]' PARKED 1 2 3 -o " + quoted(fifo), written},
        {"kill-frenzy " + m + "'[1]' -o " + quoted(fifo), written},
        {"render-map " + m + quoted(fifo), written},
    };
    for (const auto& [args, message] : cases) {
        const test::CliRun run = test::run_cli(args, dir);
        EXPECT_EQ(run.status, 1) << args;
        EXPECT_EQ(run.err, message) << args;
        EXPECT_EQ(run.out, "") << args;
        EXPECT_EQ(type_of(fifo), S_IFIFO) << args;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.ini"))) << args;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.bmp"))) << args;
    }
}

TEST_F(FilesCliTest, OutputsThatAreNoRegularFileAreLeftAlone) {
    struct Case {
        std::string name;
        std::string what;
        mode_t type;
    };
    std::vector<Case> cases = {{"fifo", "a FIFO", S_IFIFO}, {"folder", "a folder", S_IFDIR}};
    ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0755), 0);
    // A node of the null device, in the test's own folder.
    if (::geteuid() == 0 && ::mknod(dir.file("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        cases.push_back({"null", "a character device", S_IFCHR});
    else
        std::cout << "[ skipped case ] a device node as OUT: making one needs root\n";
    for (const Case& c : cases) {
        ASSERT_EQ(::symlink(dir.file(c.name).c_str(), dir.file("link").c_str()), 0);
        for (const std::string& target : {dir.file(c.name), dir.file("link")}) {
            const test::CliRun run = test::run_cli("resave " + quoted(mission) + " " + quoted(target), dir);
            EXPECT_EQ(run.status, 1) << target;
            EXPECT_EQ(run.err, target + " is " + c.what + ", not a regular file: nothing was written\n");
            EXPECT_EQ(type_of(dir.file(c.name)), c.type) << target;
            EXPECT_EQ(type_of(dir.file("link")), S_IFLNK) << target;
        }
        std::filesystem::remove(dir.file("link"));
    }
}

TEST_F(FilesCliTest, AFileBeyondTheSizeCapIsRefusedWithItsOwnMessage) {
    const std::string huge = dir.file("huge.ini");
    test::write_bytes(huge, "[1]\r\n");
    ASSERT_EQ(::truncate(huge.c_str(), 10LL * 1024 * 1024 * 1024), 0);
    const test::CliRun run = test::run_cli("levels " + quoted(huge), dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, over_size_cap_message(huge) + "\n");
    EXPECT_EQ(run.out, "");
}

TEST_F(FilesCliTest, ADanglingLinkAsOutCreatesTheFileItNames) {
    ASSERT_EQ(::symlink("made.ini", dir.file("link.ini").c_str()), 0);
    const test::CliRun run = test::run_cli("resave " + quoted(mission) + " " + quoted(dir.file("link.ini")), dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(type_of(dir.file("link.ini")), S_IFLNK);
    EXPECT_EQ(test::read_bytes(dir.file("made.ini")), test::read_bytes(mission));
}

// A save cut short left a backup beside the file: the tool says which copy is
// whole on standard error, and goes on with the file as it is.
TEST_F(FilesCliTest, ABackupLeftBesideTheFileIsReportedOnStandardError) {
    const std::string old_bytes = test::read_bytes(mission);
    fs::FileStatus status;
    {
        fs::File file;
        ASSERT_FALSE(fs::open_to_read(mission, file, status));
    }
    KeptBackup kept;
    ASSERT_FALSE(keep_backup(mission, status, "[2]\r\n-1\r\n", kept));
    test::write_bytes(mission, "[2]\r\n-1" + old_bytes.substr(8));
    const test::CliRun run = test::run_cli("levels " + quoted(mission), dir);
    EXPECT_NE(run.err.find("was stopped part-way: the file is not whole. " + kept.path + " holds it whole"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(std::filesystem::exists(kept.path)) << "the tool restores nothing by itself";
}

} // namespace
} // namespace morvex
