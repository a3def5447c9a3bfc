// Reading and saving with unusual paths: huge and sparse files, lines across
// the reader's chunks, FIFOs, devices, sockets and folders, dangling links and
// folders that take no new file.
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <set>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "mission_document.h"
#include "test_files.h"

namespace morvex {
namespace {

using test::read_bytes;
using test::TempDir;
using test::write_bytes;
using test::names_in;

constexpr long long gigabyte = 1024LL * 1024 * 1024;

// A file of `size` bytes whose first bytes are `head` and the rest a hole.
void write_sparse(const std::string& path, const std::string& head, long long size) {
    write_bytes(path, head);
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0) << std::strerror(errno);
}

long peak_kilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The lines as the line table holds them, split the plain way.
std::vector<std::string> split_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t cr = bytes.find('\r', pos);
        if (cr == std::string::npos) cr = bytes.size();
        lines.push_back(bytes.substr(pos, cr - pos));
        pos = cr;
        if (pos < bytes.size()) pos += bytes.compare(pos, 2, "\r\n") == 0 ? 2 : 1;
    }
    return lines;
}

std::vector<std::string> lines_of(const MissionDocument& doc) {
    std::vector<std::string> lines;
    for (int i = 1; i <= doc.line_count; ++i) lines.emplace_back(doc.line(i));
    return lines;
}

bool running_as_root() { return ::geteuid() == 0; }

// Makes a node that is not a regular file: "fifo", "socket", "folder", or,
// only as root and only here in the test's folder, "character device" (a
// node of the null device) and "block device" (of the first loop device).
// False when this process may not make it.
bool make_special(const std::string& path, const std::string& type) {
    if (type == "fifo") return ::mkfifo(path.c_str(), 0644) == 0;
    if (type == "folder") return ::mkdir(path.c_str(), 0755) == 0;
    if (type == "character device")
        return running_as_root() && ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (type == "block device")
        return running_as_root() && ::mknod(path.c_str(), S_IFBLK | 0600, makedev(7, 0)) == 0;
    if (type == "socket") {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        const bool made = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return made;
    }
    return false;
}

mode_t type_of(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

const std::vector<std::string> special_types = {"fifo", "socket", "folder", "character device", "block device"};

class FileSafetyTest : public testing::Test {
protected:
    ReadOutcome read(const std::string& bytes) {
        write_bytes(dir.file("in.ini"), bytes);
        return read_mission_file(doc, dir.file("in.ini"));
    }
    TempDir dir;
    MissionDocument doc;
};

// -- Reading ---------------------------------------------------------------------

TEST_F(FileSafetyTest, LinesAcrossTheReadersChunksReadAsAPlainSplit) {
    // Line ends and long lines placed at and around the 64 KiB chunks of a file
    // and the 1 KiB pieces of bytes in memory.
    const std::vector<std::string> ends = {"\r\n", "\r", "\n\r", "\r\r\n"};
    for (size_t first : {1023u, 1024u, 1025u, 65534u, 65535u, 65536u, 65537u, 131071u, 300000u}) {
        for (const std::string& end : ends) {
            std::string bytes(first, 'a');
            bytes += end + std::string(70000, 'b') + end + "[1]" + end + std::string(65536 - 2, 'c') + "\r\nlast";
            SCOPED_TRACE("first line of " + std::to_string(first) + " bytes");
            ASSERT_TRUE(read(bytes).ok());
            EXPECT_EQ(lines_of(doc), split_lines(bytes));
            EXPECT_TRUE(read_mission_file(doc, dir.file("in.ini")).levels[0]);
            MissionDocument from_memory;
            ASSERT_TRUE(read_mission_bytes(from_memory, bytes).ok());
            EXPECT_EQ(lines_of(from_memory), split_lines(bytes));
        }
    }
}

TEST_F(FileSafetyTest, TheLineLimitStopsReadingAtTheLinePastIt) {
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"60000 lone CRs", std::string(line_limit, '\r'), true},
        {"60000 lines and a last line end", std::string(line_limit, '\r') + "\n", true},
        {"60001 lines", std::string(line_limit + 1, '\r'), false},
        {"60000 lines and a last line without its end", std::string(line_limit, '\r') + "x", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read(c.bytes).ok(), c.ok) << c.name;
        EXPECT_EQ(doc.line_count, c.ok ? line_limit : 0) << c.name;
    }
    // Reading goes no further than the 60001st line, however much follows.
    const std::string huge = dir.file("huge.ini");
    write_sparse(huge, std::string(line_limit + 1, '\r'), mission_size_cap - 1);
    const long before = peak_kilobytes();
    auto outcome = read_mission_file(doc, huge);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.failure->kind, FailureKind::too_large);
    EXPECT_LT(peak_kilobytes() - before, 16 * 1024) << "the rest of the file is not loaded";
}

TEST_F(FileSafetyTest, AFileBeyondTheSizeCapIsRefusedUnread) {
    const long before = peak_kilobytes();
    for (long long size : {mission_size_cap + 1, 10 * gigabyte}) {
        const std::string path = dir.file("sparse.ini");
        write_sparse(path, "[1]\r\n", size);
        auto outcome = read_mission_file(doc, path);
        ASSERT_FALSE(outcome.ok()) << size;
        EXPECT_EQ(outcome.failure->kind, FailureKind::over_size_cap) << size;
        EXPECT_EQ(doc.line_count, 0);
        EXPECT_FALSE(outcome.levels[0]);
    }
    EXPECT_LT(peak_kilobytes() - before, 16 * 1024) << "a refused file is not loaded";
    EXPECT_EQ(over_size_cap_message("/x/big.ini"),
              "Sorry, the file /x/big.ini is larger than 64 MiB, far more than a mission file holds, and was not read.");

    // A file of exactly the cap, one line of it, is read whole.
    write_sparse(dir.file("sparse.ini"), "[1]", mission_size_cap);
    auto outcome = read_mission_file(doc, dir.file("sparse.ini"));
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(doc.line_count, 1);
    EXPECT_EQ(doc.line(1).size(), static_cast<size_t>(mission_size_cap));
    EXPECT_TRUE(outcome.levels[0]);
    // Reading a short file then gives that line's room back.
    ASSERT_TRUE(read("[2]\r\n").ok());
    EXPECT_LT(doc.mission_lines.get().memory_bytes(), 1024u * 1024u);
}

TEST_F(FileSafetyTest, OnlyARegularFileIsRead) {
    for (const std::string& type : special_types) {
        const std::string path = dir.file("special");
        if (!make_special(path, type)) {
            std::cout << "[ skipped case ] " << type << ": making one needs root\n";
            continue;
        }
        // A FIFO nobody writes to would keep a plain open waiting for ever.
        ASSERT_EQ(::symlink(path.c_str(), dir.file("link").c_str()), 0);
        for (const std::string& name : {path, dir.file("link")}) {
            auto outcome = read_mission_file(doc, name);
            ASSERT_FALSE(outcome.ok()) << type;
            EXPECT_EQ(outcome.failure->kind, FailureKind::not_regular_file) << type;
            EXPECT_EQ(outcome.failure->detail, type == "fifo" ? "a FIFO" : "a " + type) << type;
            EXPECT_EQ(error_message(*outcome.failure), "Error 75 has occured");
            EXPECT_EQ(doc.line_count, 0);
            auto special = special_file_failure(name);
            ASSERT_TRUE(special.has_value()) << type;
            EXPECT_EQ(special->detail, outcome.failure->detail);
        }
        std::filesystem::remove(path);
        std::filesystem::remove(dir.file("link"));
    }
    write_bytes(dir.file("plain.ini"), "[1]\r\n");
    EXPECT_FALSE(special_file_failure(dir.file("plain.ini")));
    EXPECT_FALSE(special_file_failure(dir.file("missing.ini")));
}

// -- Saving ----------------------------------------------------------------------

TEST_F(FileSafetyTest, ATargetThatIsNoRegularFileIsLeftAlone) {
    ASSERT_TRUE(read("[1]\r\nnew\r\n").ok());
    for (const std::string& type : special_types) {
        TempDir folder;
        const std::string node = folder.file("Mission.ini");
        if (!make_special(node, type)) {
            std::cout << "[ skipped case ] " << type << ": making one needs root\n";
            continue;
        }
        ASSERT_EQ(::symlink(node.c_str(), folder.file("link.ini").c_str()), 0);
        const mode_t type_before = type_of(node);
        const std::set<std::string> names_before = names_in(folder.path().string());
        for (const std::string& target : {node, folder.file("link.ini")}) {
            auto failure = write_mission_file(doc, target);
            ASSERT_TRUE(failure.has_value()) << type << " " << target;
            EXPECT_EQ(failure->kind, FailureKind::not_regular_file) << type;
            EXPECT_EQ(error_message(*failure), "Error 75 has occured") << type;
            EXPECT_EQ(type_of(node), type_before) << type << ": the node must stay what it was";
            EXPECT_EQ(type_of(folder.file("link.ini")), S_IFLNK) << type;
            EXPECT_EQ(names_in(folder.path().string()), names_before) << type << ": nothing may be left beside it";
        }
    }
}

TEST_F(FileSafetyTest, ADanglingLinkIsWrittenThrough) {
    ASSERT_TRUE(read("[1]\r\nnew\r\n").ok());
    std::filesystem::create_directory(dir.file("sub"));
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // name, what it points to
        std::string made;                                      // the file the save makes
    };
    const std::vector<Case> cases = {
        {"relative", {{"a.ini", "made.ini"}}, "made.ini"},
        {"absolute", {{"a.ini", dir.file("made.ini")}}, "made.ini"},
        {"into a folder", {{"a.ini", "sub/made.ini"}}, "sub/made.ini"},
        {"relative to the link's folder", {{"sub/a.ini", "../made.ini"}}, "made.ini"},
        {"a chain of links", {{"a.ini", "b.ini"}, {"b.ini", "sub/c.ini"}, {"sub/c.ini", "made.ini"}}, "sub/made.ini"},
    };
    const mode_t mask = ::umask(0);
    ::umask(mask);
    for (const Case& c : cases) {
        for (const auto& [name, points_to] : c.links)
            ASSERT_EQ(::symlink(points_to.c_str(), dir.file(name).c_str()), 0) << c.name;
        const std::string first = dir.file(c.links.front().first);
        ASSERT_FALSE(write_mission_file(doc, first)) << c.name;
        EXPECT_EQ(read_bytes(dir.file(c.made)), "[1]\r\nnew\r\n") << c.name;
        for (const auto& [name, points_to] : c.links) EXPECT_EQ(type_of(dir.file(name)), S_IFLNK) << c.name;
        EXPECT_EQ(std::filesystem::status(dir.file(c.made)).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms(0666 & ~mask))
            << c.name;
        for (const auto& [name, points_to] : c.links) std::filesystem::remove(dir.file(name));
        std::filesystem::remove(dir.file(c.made));
    }
    EXPECT_EQ(names_in(dir.path().string()), (std::set<std::string>{"in.ini", "sub"}));
    EXPECT_TRUE(names_in(dir.file("sub")).empty());

    // A link into a folder that does not exist, and links that point at each
    // other, fail and make nothing.
    ASSERT_EQ(::symlink("no/such/folder/m.ini", dir.file("nowhere.ini").c_str()), 0);
    auto nowhere = write_mission_file(doc, dir.file("nowhere.ini"));
    ASSERT_TRUE(nowhere.has_value());
    EXPECT_EQ(nowhere->kind, FailureKind::path_not_found);
    ASSERT_EQ(::symlink("loop-b.ini", dir.file("loop-a.ini").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a.ini", dir.file("loop-b.ini").c_str()), 0);
    EXPECT_TRUE(write_mission_file(doc, dir.file("loop-a.ini")).has_value());
    EXPECT_EQ(names_in(dir.path().string()),
              (std::set<std::string>{"in.ini", "sub", "nowhere.ini", "loop-a.ini", "loop-b.ini"}));
}

// With `folder` holding Mission.ini ("old") and taking no new file: a save of
// Mission.ini writes it in place, a save that finds no room leaves it whole, and
// a new file there fails. Returns what went wrong, or nothing.
std::string check_folder_that_takes_no_new_file(const std::string& folder) {
    const std::string target = folder + "/Mission.ini";
    std::string probe = folder + "/probe-XXXXXX";
    const int made = ::mkstemp(probe.data());
    if (made >= 0) {
        ::close(made);
        ::unlink(probe.c_str());
        return "the folder still takes new files";
    }
    struct stat before {};
    ::stat(target.c_str(), &before);
    MissionDocument doc;
    read_mission_bytes(doc, "[1]\r\nnew\r\n");
    if (auto failure = write_mission_file(doc, target)) return "the save failed: " + error_message(*failure);
    if (read_bytes(target) != "[1]\r\nnew\r\n") return "the save did not write the new contents";
    struct stat after {};
    ::stat(target.c_str(), &after);
    if (after.st_ino != before.st_ino) return "the file was replaced";

    // No room for more than 4 KiB: the in-place save must not start.
    std::string many;
    for (int i = 0; i < 2000; ++i) many += "a longer line of the document\r";
    read_mission_bytes(doc, many);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    auto full = write_mission_file(doc, target);
    ::setrlimit(RLIMIT_FSIZE, &old);
    if (!full || full->kind != FailureKind::disk_full) return "a save with no room did not fail as disk full";
    if (read_bytes(target) != "[1]\r\nnew\r\n") return "a save with no room changed the file";

    auto refused = write_mission_file(doc, folder + "/Other.ini");
    if (!refused || refused->number != 75) return "a new file in the folder did not fail with error 75";
    if (names_in(folder) != std::set<std::string>{"Mission.ini"}) return "something was left in the folder";
    return "";
}

// Runs `body` in a child process, with mounts of its own (which vanish with it)
// when asked. The child's report; `skipped` when it begins "skip: ".
std::string in_child(const std::function<std::string()>& body, bool private_mounts, bool& skipped) {
    int report[2];
    if (::pipe(report) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        std::string text;
        if (private_mounts &&
            (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0))
            text = std::string("skip: no mounts of its own (") + std::strerror(errno) + ")";
        else
            text = body();
        [[maybe_unused]] ssize_t put = ::write(report[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(report[1]);
    std::string text;
    char buffer[512];
    ssize_t got;
    while ((got = ::read(report[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    skipped = text.starts_with("skip: ");
    return text;
}

TEST_F(FileSafetyTest, AWritableFileInAFolderThatTakesNoNewFileIsSaved) {
    const std::string folder = dir.file("locked");
    std::filesystem::create_directory(folder);
    if (!running_as_root()) {
        write_bytes(folder + "/Mission.ini", "old\r\n");
        ::chmod(folder.c_str(), 0555);
        const std::string report = check_folder_that_takes_no_new_file(folder);
        ::chmod(folder.c_str(), 0755);
        EXPECT_EQ(report, "");
        return;
    }
    // Root may write into any folder whatever its mode: the folder is a
    // read-only mount instead, with the file mounted writable on its own.
    bool skipped = false;
    const std::string report = in_child(
        [&]() -> std::string {
            const std::string target = folder + "/Mission.ini";
            if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m") != 0)
                return std::string("skip: no tmpfs mount (") + std::strerror(errno) + ")";
            write_bytes(target, "old\r\n");
            if (::mount(target.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
                ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
                return std::string("skip: no read-only bind mount (") + std::strerror(errno) + ")";
            return check_folder_that_takes_no_new_file(folder);
        },
        true, skipped);
    if (skipped) GTEST_SKIP() << report;
    EXPECT_EQ(report, "");
}

TEST_F(FileSafetyTest, AFileInAFolderOfAnotherOwnerKeepsItsPlace) {
    // A folder the user may write but may not replace another's file in (the
    // sticky bit, as /tmp has): the file is written in place.
    if (!running_as_root()) GTEST_SKIP() << "making a file of another owner needs root";
    const std::string folder = dir.file("shared");
    std::filesystem::create_directory(folder);
    ::chmod(folder.c_str(), 01777);
    ::chmod(dir.path().c_str(), 0755);
    const std::string target = folder + "/Mission.ini";
    write_bytes(target, "old\r\n");
    ::chmod(target.c_str(), 0666);
    ASSERT_EQ(::chown(target.c_str(), 4321, 4321), 0);
    bool skipped = false;
    const std::string report = in_child(
        [&]() -> std::string {
            if (::setgid(1234) != 0 || ::setuid(1234) != 0) return "skip: cannot become another user";
            MissionDocument own;
            read_mission_bytes(own, "[1]\r\nnew\r\n");
            if (auto failure = write_mission_file(own, target)) return "the save failed: " + error_message(*failure);
            return "";
        },
        false, skipped);
    if (skipped) GTEST_SKIP() << report;
    EXPECT_EQ(report, "");
    EXPECT_EQ(read_bytes(target), "[1]\r\nnew\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(names_in(folder), std::set<std::string>{"Mission.ini"});
}

} // namespace
} // namespace morvex
