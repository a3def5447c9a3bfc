#include <csignal>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "level.h"
#include "mission_document.h"
#include "test_files.h"

namespace morvex {
namespace {

using test::crlf;
using test::read_bytes;
using test::TempDir;
using test::write_bytes;

class ReadWriteTest : public testing::Test {
protected:
    ReadOutcome read(const std::string& bytes) {
        write_bytes(dir.file("in.ini"), bytes);
        return read_mission_file(doc, dir.file("in.ini"));
    }
#ifndef _WIN32
    // Saves with the size of files this process may write limited to 4 KiB, so
    // that a larger save fails part-way.
    std::optional<FileFailure> write_failing_part_way(const std::string& target) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
        auto failure = write_mission_file(doc, target);
        setrlimit(RLIMIT_FSIZE, &old);
        return failure;
    }
#endif
    std::string many_lines(int n) {
        std::string bytes;
        for (int i = 1; i <= n; ++i) bytes += "line " + std::to_string(i) + "\r\n";
        return bytes;
    }
    TempDir dir;
    MissionDocument doc;
};

struct LineEndCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

TEST_F(ReadWriteTest, LineEnds) {
    const std::vector<LineEndCase> cases = {
        {"CR LF", "[1]\r\nabc\r\n", {"[1]", "abc"}},
        {"lone CR", "[1]\rabc\r", {"[1]", "abc"}},
        {"lone LF stays in the text", "[1]\nabc\n", {"[1]\nabc\n"}},
        {"no line end at the end", "[1]\r\nabc", {"[1]", "abc"}},
        {"two line ends make one empty line", "a\r\n\r\n", {"a", ""}},
        {"LF CR is a LF in the text, then a line end", "a\n\rb", {"a\n", "b"}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(read(c.bytes).ok()) << c.name;
        ASSERT_EQ(doc.line_count, static_cast<int>(c.lines.size())) << c.name;
        for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(doc.line(static_cast<int>(i) + 1), c.lines[i]) << c.name;
    }
}

TEST_F(ReadWriteTest, ReportsTheLevelsThatOccur) {
    auto outcome = read(crlf({"[1001] a level", "1 DONOWT [2]", "[1204]"}));
    ASSERT_TRUE(outcome.ok());
    for (int t = 0; t < level_count; ++t) {
        std::string_view tag = level_tags[static_cast<size_t>(t)];
        bool expected = tag == "[1001]" || tag == "[2]" || tag == "[1204]";
        EXPECT_EQ(outcome.levels[static_cast<size_t>(t)], expected) << tag;
    }
}

TEST_F(ReadWriteTest, SixtyThousandLinesReadAndOneMoreIsTooLarge) {
    ASSERT_TRUE(read(many_lines(line_limit)).ok());
    EXPECT_EQ(doc.line_count, line_limit);
    EXPECT_EQ(doc.line(line_limit), "line 60000");

    auto outcome = read(many_lines(line_limit + 1));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.failure->kind, FailureKind::too_large);
    EXPECT_EQ(doc.line_count, 0);
    auto messages = too_large_messages("/x/M.ini", "Morvex");
    EXPECT_EQ(messages[0], "Sorry, the file /x/M.ini is too large for Morvex");
}

// The tool's reading into large pages holds the same lines as a plain read,
// whatever room the file's size gives the store: a file too small for a
// large page, one that fills most of one, one of exactly one, and one that
// runs past a large page into small ones. Each is read twice into the same
// document, so that the first store's memory is handed back while the
// second is in use.
TEST_F(ReadWriteTest, LargePagesHoldTheSameLinesAsPlainMemory) {
    constexpr size_t large = size_t{2} << 20;
    const size_t sizes[] = {large / 2, large - large / 20, large, large + large / 7};
    for (const size_t size : sizes) {
        std::string bytes;
        for (int i = 1; bytes.size() + 64 < size; ++i)
            bytes += std::to_string(i) + " 1 (" + std::to_string(i % 256) + ",7,4) PARKED 22 90" +
                     std::string(20 + i % 9, ' ') + "\r\n";
        bytes.append(size - bytes.size(), 'z'); // the last line, with no line end
        ASSERT_EQ(bytes.size(), size);
        write_bytes(dir.file("big.ini"), bytes);
        MissionDocument plain;
        ASSERT_TRUE(read_mission_file(plain, dir.file("big.ini")).ok()) << size;
        for (int round = 0; round < 2; ++round) {
            const ReadOutcome outcome = read_mission_file(doc, dir.file("big.ini"), ReadMemory::large_pages);
            ASSERT_TRUE(outcome.ok()) << size;
            ASSERT_EQ(doc.line_count, plain.line_count) << size;
            for (int i = 1; i <= doc.line_count; ++i) ASSERT_EQ(doc.line(i), plain.line(i)) << size << " line " << i;
            EXPECT_EQ(doc.ends_without_line_end, plain.ends_without_line_end) << size;
            EXPECT_EQ(serialize_mission(doc), bytes) << size;
        }
    }
}

TEST_F(ReadWriteTest, FailuresCarryTheirNumbers) {
    auto empty = read("");
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.failure->kind, FailureKind::empty_file);
    EXPECT_EQ(error_message(*empty.failure), "Error 62 has occured");

    auto missing = read_mission_file(doc, dir.file("missing.ini"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.failure->kind, FailureKind::no_such_file);
    EXPECT_EQ(missing.failure->number, 53);

    auto folder = read_mission_file(doc, dir.path().string());
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.failure->kind, FailureKind::not_regular_file);
    EXPECT_EQ(folder.failure->number, 75);
    EXPECT_EQ(doc.line_count, 0);
}

// A shorter file read after a longer one, each with its level left unclosed,
// holds only its own lines: the scan, the listing and the save see nothing of
// the longer file, read straight after it, after a Close or after a failed read.
TEST_F(ReadWriteTest, AShorterFileReadAfterALongerOneHoldsOnlyItsOwnLines) {
    std::string longer = "[1]\r\n";
    for (int i = 0; i < 400; ++i) longer += std::to_string(i) + " 1 (1,1,4) PARKED 0 0\r\n";
    const std::string shorter = crlf({"[1]", "m, 22, nyc.cmp, 0,", "1 1 1 1 1 0", "7 1 (2,2,4) PARKED 0 0"});
    for (const char* between : {"nothing", "close", "failed read"}) {
        ASSERT_TRUE(read(longer).ok());
        if (std::string(between) == "close") close_document(doc);
        if (std::string(between) == "failed read") {
            EXPECT_FALSE(read("").ok());
        }
        ASSERT_TRUE(read(shorter).ok()) << between;
        EXPECT_EQ(doc.line_count, 4);
        EXPECT_EQ(doc.line(5), "") << between;
        EXPECT_EQ(doc.line(401), "") << between;
        EXPECT_EQ(doc.last_used_line(), 4) << between;
        const LevelScan scan = scan_level(doc, "[1]");
        ASSERT_EQ(scan.objects.size(), 1u) << between;
        EXPECT_EQ(scan.objects.front().line, 4);
        ASSERT_FALSE(write_mission_file(doc, dir.file("out.ini")));
        EXPECT_EQ(read_bytes(dir.file("out.ini")), shorter);
    }
}

TEST_F(ReadWriteTest, RoundTripIsByteExact) {
    const std::string bytes = "[1]\r\n\tTab\xe9\xff\x01 caf\xc3\xa9\r\n  trailing  \r\nlf\ninside\r\n-1\r\n";
    ASSERT_TRUE(read(bytes).ok());
    ASSERT_FALSE(write_mission_file(doc, dir.file("out.ini")));
    EXPECT_EQ(read_bytes(dir.file("out.ini")), bytes);
}

TEST_F(ReadWriteTest, AFileEndsAsItEndedWhenSaved) {
    // The game's own files end with the end-of-file byte 0x1A after the last
    // CR LF; a last line without a line end is saved without one.
    for (const std::string bytes : {"[1]\r\n-1\r\n-1\r\n\x1a", "[1]\r\nlast", "[1]\r\nlast\r\n", "[1]\rlast\r"}) {
        ASSERT_TRUE(read(bytes).ok());
        ASSERT_FALSE(write_mission_file(doc, dir.file("out.ini")));
        EXPECT_EQ(read_bytes(dir.file("out.ini")), bytes == "[1]\rlast\r" ? "[1]\r\nlast\r\n" : bytes);
    }
    // Lines added after such a last line end the file the same way.
    ASSERT_TRUE(read("[1]\r\n\x1a").ok());
    ASSERT_TRUE(append_line(doc, "after"));
    EXPECT_EQ(serialize_mission(doc), "[1]\r\n\x1a\r\nafter");
    // An empty last line keeps its line end: without one it would not be a
    // line when the file is read again.
    ASSERT_TRUE(append_line(doc, ""));
    EXPECT_EQ(serialize_mission(doc), "[1]\r\n\x1a\r\nafter\r\n\r\n");
    ASSERT_TRUE(read(serialize_mission(doc)).ok());
    EXPECT_EQ(doc.line_count, 4);
    start_document(doc, {"[1]"});
    EXPECT_EQ(serialize_mission(doc), "[1]\r\n");
}

TEST_F(ReadWriteTest, EmptyDocumentWritesAnEmptyFile) {
    ASSERT_FALSE(write_mission_file(doc, dir.file("out.ini")));
    EXPECT_EQ(read_bytes(dir.file("out.ini")), "");
}

// Limits, links, owners and modes of POSIX systems; the Windows layer has its
// own tests of the same guarantees.
#ifndef _WIN32
TEST_F(ReadWriteTest, FailedWriteLeavesTheOldFileWhole) {
    const std::string target = dir.file("keep.ini");
    const std::string original = crlf({"[1]", "original content", "-1"});
    write_bytes(target, original);
    ASSERT_TRUE(read(many_lines(20000)).ok());

    auto failure = write_failing_part_way(target);

    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind, FailureKind::disk_full);
    EXPECT_EQ(read_bytes(target), original);
    int files = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 2) << "the temporary file must be removed";
}

TEST_F(ReadWriteTest, AHardLinkedFileIsSavedUnderEveryName) {
    const std::string target = dir.file("Mission.ini");
    const std::string other = dir.file("game-copy.ini");
    write_bytes(target, "old\r\n");
    ASSERT_EQ(::link(target.c_str(), other.c_str()), 0);
    ASSERT_TRUE(read("[1]\r\nnew\r\n").ok());
    ASSERT_FALSE(write_mission_file(doc, target));
    EXPECT_EQ(read_bytes(target), "[1]\r\nnew\r\n");
    EXPECT_EQ(read_bytes(other), "[1]\r\nnew\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 2u);
    int files = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 3) << "the temporary file must be removed";

    // A save for which the disk has no room fails as such and leaves both
    // names as they were, still one file, with no copy beside them.
    ASSERT_TRUE(read(many_lines(20000)).ok());
    auto failure = write_failing_part_way(target);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind, FailureKind::disk_full);
    EXPECT_EQ(read_bytes(target), "[1]\r\nnew\r\n");
    EXPECT_EQ(read_bytes(other), "[1]\r\nnew\r\n");
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 2u);
    files = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 3) << "no temporary file may be left";
}

TEST_F(ReadWriteTest, SaveKeepsTheFilesOwner) {
    const std::string target = dir.file("owned.ini");
    write_bytes(target, "old\r\n");
    if (::chown(target.c_str(), 1234, 1234) != 0) GTEST_SKIP() << "changing a file's owner needs root";
    ASSERT_TRUE(read("[1]\r\n").ok());
    ASSERT_FALSE(write_mission_file(doc, target));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 1234u);
    EXPECT_EQ(read_bytes(target), "[1]\r\n");
}

#endif

TEST_F(ReadWriteTest, WriteIntoAMissingFolderFails) {
    auto failure = write_mission_file(doc, dir.file("no/such/folder/out.ini"));
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind, FailureKind::path_not_found);
    EXPECT_EQ(error_message(*failure), "Error 76 has occured");
}

#ifndef _WIN32
TEST_F(ReadWriteTest, SaveKeepsTheFilesPermissions) {
    const std::string target = dir.file("perm.ini");
    write_bytes(target, "old\r\n");
    std::filesystem::permissions(target, std::filesystem::perms(0640));
    ASSERT_TRUE(read("[1]\r\n").ok());
    ASSERT_FALSE(write_mission_file(doc, target));
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0640));
}
#endif

} // namespace
} // namespace morvex
