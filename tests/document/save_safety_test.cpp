// Saves that are cut short, files that carry attributes, and what a save
// leaves beside the file.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "mission_document.h"
#include "file_system.h"
#include "save_backup.h"
#include "save_fixture.h"
#include "test_files.h"

namespace morvex {
namespace {

using test::read_bytes;
using test::TempDir;
using test::write_bytes;
using test::names_in;
using test::document_bytes;

MissionDocument document_of(const std::string& bytes) {
    MissionDocument doc;
    read_mission_bytes(doc, bytes);
    return doc;
}

std::optional<std::string> xattr_of(const std::string& path, const char* name) {
    std::string value(4096, '\0');
    const ssize_t got = ::getxattr(path.c_str(), name, value.data(), value.size());
    if (got < 0) return std::nullopt;
    value.resize(static_cast<size_t>(got));
    return value;
}

// An access list in the kernel's own form: user::rw-, user:nobody:rw-,
// group::r--, mask::rw-, other::r--.
std::string access_list() {
    auto entry = [](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
        std::string e(8, '\0');
        std::memcpy(e.data(), &tag, 2);
        std::memcpy(e.data() + 2, &perm, 2);
        std::memcpy(e.data() + 4, &id, 4);
        return e;
    };
    const std::uint32_t version = 2, none = 0xffffffffu;
    std::string acl(4, '\0');
    std::memcpy(acl.data(), &version, 4);
    acl += entry(0x01, 6, none) + entry(0x02, 6, 65534) + entry(0x04, 4, none) + entry(0x10, 6, none) +
           entry(0x20, 4, none);
    return acl;
}

class SaveSafetyTest : public test::SaveFixture {};

TEST_F(SaveSafetyTest, TheCopyPathLeavesOnlyTheFileAndRemovesAStaleCopy) {
    write_bytes(target, old_bytes);
    // A copy a killed save left with a name, and one a running save still holds.
    const std::string stale = dir.file(".morvex-save-AbC123");
    const std::string held = dir.file(".morvex-save-XyZ789");
    write_bytes(stale, "half a copy");
    write_bytes(held, "a copy being written");
    const int holder = ::open(held.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    ASSERT_FALSE(write_mission_file(document_of(new_bytes), target));
    EXPECT_EQ(read_bytes(target), new_bytes);
    EXPECT_EQ(names_in(dir.path().string()), (std::set<std::string>{"Mission.ini", ".morvex-save-XyZ789"}));
    ::close(holder);
    ASSERT_FALSE(write_mission_file(document_of(old_bytes), target));
    EXPECT_EQ(names_in(dir.path().string()), std::set<std::string>{"Mission.ini"});
}

TEST_F(SaveSafetyTest, ExtendedAttributesAndTheAccessListComeAlong) {
    write_bytes(target, old_bytes);
    if (::setxattr(target.c_str(), "user.test", "hello", 5, 0) != 0)
        GTEST_SKIP() << "this file system keeps no user attributes: " << std::strerror(errno);
    const std::string acl = access_list();
    if (::setxattr(target.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "this file system keeps no access lists: " << std::strerror(errno);
    struct stat before {};
    ::stat(target.c_str(), &before);
    ASSERT_FALSE(write_mission_file(document_of(new_bytes), target));
    EXPECT_EQ(read_bytes(target), new_bytes);
    EXPECT_EQ(xattr_of(target, "user.test"), "hello");
    EXPECT_EQ(xattr_of(target, "system.posix_acl_access"), acl) << "group::r-- must stay, not become the mask";
    struct stat after {};
    ::stat(target.c_str(), &after);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(names_in(dir.path().string()), std::set<std::string>{"Mission.ini"});
}

TEST_F(SaveSafetyTest, AnotherOwnersSetgidAndSetuidFileKeepsItsBits) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file another owner needs root";
    write_bytes(target, old_bytes);
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(target.c_str(), 06775), 0);
    ASSERT_FALSE(write_mission_file(document_of(new_bytes), target));
    struct stat after {};
    ::stat(target.c_str(), &after);
    EXPECT_EQ(after.st_mode & 07777, 06775u);
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, 65534u);
    EXPECT_EQ(read_bytes(target), new_bytes);
}

TEST_F(SaveSafetyTest, AnInPlaceSaveKeepsNoBackupOnceItIsDone) {
    write_bytes(target, old_bytes);
    ASSERT_EQ(::link(target.c_str(), dir.file("Other.ini").c_str()), 0);
    ASSERT_FALSE(write_mission_file(document_of(new_bytes), target));
    EXPECT_EQ(read_bytes(dir.file("Other.ini")), new_bytes);
    EXPECT_EQ(names_in(dir.path().string()), (std::set<std::string>{"Mission.ini", "Other.ini"}));
    EXPECT_FALSE(find_backup(target));
}

TEST_F(SaveSafetyTest, AWriterNeverMakesAFileTheReaderRefuses) {
    // A file of the cap's size whose last lines end in lone CRs: the save
    // writes CR LF for each and would pass the cap.
    const size_t cap = static_cast<size_t>(mission_size_cap);
    std::string big = std::string(cap - 40, 'x') + std::string(40, '\r');
    MissionDocument doc;
    ASSERT_TRUE(read_mission_bytes(doc, big).ok());
    write_bytes(target, old_bytes);
    const auto refused = write_mission_file(doc, target);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->kind, FailureKind::save_over_size_cap);
    EXPECT_EQ(read_bytes(target), old_bytes);
    // One line of the cap's size with no line end is written as it was read,
    // and read again.
    big.assign(cap, 'x');
    ASSERT_TRUE(read_mission_bytes(doc, big).ok());
    ASSERT_FALSE(write_mission_file(doc, target));
    EXPECT_EQ(std::filesystem::file_size(target), cap);
    EXPECT_TRUE(read_mission_file(doc, target).ok());
}

// What the program finds after a save was killed at some point: each name of
// the file holds the old or the new bytes once the backup (when one is left)
// is dealt with as the program offers, and nothing else is left in the folder.
std::string after_a_kill(const std::string& folder, const std::vector<std::string>& names, const std::string& old_bytes,
                         const std::string& new_bytes) {
    if (auto found = find_backup(names.front())) {
        if (found->state == BackupState::file_is_mixed) {
            if (restore_backup(*found)) return "the backup could not be restored";
            for (const auto& name : names)
                if (read_bytes(name) != old_bytes) return "the restored file is not the old one";
        } else {
            drop_backup(*found);
        }
    }
    for (const auto& name : names) {
        const std::string now = read_bytes(name);
        if (now != old_bytes && now != new_bytes) return name + " holds neither the old nor the new bytes";
    }
    // Only the files themselves, and at most a named copy the next save removes.
    for (const auto& name : names_in(folder))
        if (!name.ends_with(".ini") && !name.starts_with(".morvex-save-")) return "left in the folder: " + name;
    return {};
}

TEST_F(SaveSafetyTest, ASaveKilledAtAnyPointLeavesTheOldOrTheNewBytes) {
    // Two documents that differ in every line and in size, saved in turn onto a
    // file with two names (written in place) and onto a plain file (a copy),
    // each save killed at a random moment within its usual length.
    const std::string small = document_bytes(500, 'a'), large = document_bytes(8000, 'b');
    const std::string linked = dir.file("Linked.ini"), plain = dir.file("Plain.ini");
    write_bytes(linked, small);
    ASSERT_EQ(::link(linked.c_str(), dir.file("Other.ini").c_str()), 0);
    write_bytes(plain, small);
    const MissionDocument docs[2] = {document_of(small), document_of(large)};
    std::mt19937 random(20261220);
    auto save_in_child = [&](const std::string& path, int which, long kill_after_us) {
        const pid_t child = ::fork();
        if (child == 0) _exit(write_mission_file(docs[which], path) ? 1 : 0);
        if (kill_after_us >= 0) {
            ::usleep(static_cast<useconds_t>(kill_after_us));
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return status;
    };
    // How long an uncut save takes here, each way, to spread the kills over.
    auto span_of = [&](const std::string& path) {
        const auto start = std::chrono::steady_clock::now();
        save_in_child(path, read_bytes(path) == small ? 1 : 0, -1);
        return std::max<long>(1000, static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                          std::chrono::steady_clock::now() - start)
                                                          .count()));
    };
    const long spans[2] = {span_of(plain), span_of(linked)};
    // Until 200 saves were killed part-way, in at most 1000 rounds.
    int kills = 0, rounds = 0;
    for (; kills < 200 && rounds < 1000; ++rounds) {
        const bool in_place = rounds % 2 == 0;
        const std::string& path = in_place ? linked : plain;
        const std::string before = read_bytes(path);
        const int which = before == small ? 1 : 0;
        const int status = save_in_child(path, which, std::uniform_int_distribution<long>(0, spans[in_place])(random));
        if (WIFSIGNALED(status)) ++kills;
        const std::vector<std::string> names =
            in_place ? std::vector<std::string>{linked, dir.file("Other.ini")} : std::vector<std::string>{plain};
        const std::string fault = after_a_kill(dir.path().string(), names, before, which ? large : small);
        ASSERT_EQ(fault, "") << "round " << rounds;
    }
    // A save after them all leaves no stale copy behind.
    ASSERT_FALSE(write_mission_file(docs[0], plain));
    EXPECT_EQ(names_in(dir.path().string()), (std::set<std::string>{"Linked.ini", "Other.ini", "Plain.ini"}));
    std::cout << "[ note ] " << kills << " of " << rounds << " saves were killed part-way\n";
}

} // namespace
} // namespace morvex
