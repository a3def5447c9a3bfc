// The Windows file layer keeps the guarantees of the POSIX one: a save leaves
// the old content or the new, never a mix and no copy beside it; every name of
// a hard-linked file sees the save; a read-only file or one another program
// holds for writing keeps its content; a change by another program shows in
// the file's identity; names are UTF-8 in the program and wide at the system.
#include <algorithm>
#include <filesystem>
#include <windows.h>

#include <gtest/gtest.h>

#include "file_system.h"
#include "mission_document.h"
#include "test_files.h"

namespace morvex {
namespace {

using test::read_bytes;
using test::TempDir;
using test::write_bytes;

std::wstring wide(const std::string& utf8) {
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(size_t(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), size);
    return out;
}

class WindowsFilesTest : public testing::Test {
protected:
    // The document holds `bytes`, read from a file of the test's own.
    void hold(const std::string& bytes) {
        write_bytes(dir.file("source.ini"), bytes);
        ASSERT_TRUE(read_mission_file(doc, dir.file("source.ini")).ok());
    }
    // The folder's names, less the document's source file.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().filename() != "source.ini") out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    TempDir dir;
    MissionDocument doc;
};

TEST_F(WindowsFilesTest, ASaveReplacesTheFileAndLeavesNoCopy) {
    const std::string target = dir.file("Mission.ini");
    write_bytes(target, "old\r\n");
    hold("[1]\r\nnew\r\n");
    ASSERT_FALSE(write_mission_file(doc, target));
    EXPECT_EQ(read_bytes(target), "[1]\r\nnew\r\n");
    EXPECT_EQ(names(), std::vector<std::string>{"Mission.ini"});
    // A new name too.
    ASSERT_FALSE(write_mission_file(doc, dir.file("New.ini")));
    EXPECT_EQ(read_bytes(dir.file("New.ini")), "[1]\r\nnew\r\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"Mission.ini", "New.ini"}));
}

TEST_F(WindowsFilesTest, AHardLinkedFileIsSavedUnderEveryName) {
    const std::string target = dir.file("Mission.ini");
    const std::string other = dir.file("game-copy.ini");
    write_bytes(target, "old\r\n");
    if (!::CreateHardLinkW(wide(other).c_str(), wide(target).c_str(), nullptr))
        GTEST_SKIP() << "this file system has no hard links";
    hold("[1]\r\nnew\r\n");
    ASSERT_FALSE(write_mission_file(doc, target));
    EXPECT_EQ(read_bytes(target), "[1]\r\nnew\r\n");
    EXPECT_EQ(read_bytes(other), "[1]\r\nnew\r\n");
    fs::FileStatus a, b;
    ASSERT_FALSE(fs::status_of(target, a));
    ASSERT_FALSE(fs::status_of(other, b));
    EXPECT_EQ(a.links, 2u);
    EXPECT_EQ(a.identity, b.identity) << "the names must still be one file";
    EXPECT_EQ(names(), (std::vector<std::string>{"Mission.ini", "game-copy.ini"}));
}

// Files a save must leave as they are, each with the failure it reports.
TEST_F(WindowsFilesTest, FilesThatCannotBeWrittenKeepTheirContent) {
    hold("[1]\r\nnew\r\n");
    const std::string read_only = dir.file("ReadOnly.ini");
    write_bytes(read_only, "old\r\n");
    ASSERT_TRUE(::SetFileAttributesW(wide(read_only).c_str(), FILE_ATTRIBUTE_READONLY));
    const std::string held = dir.file("Held.ini");
    write_bytes(held, "old\r\n");
    // Another program that has the file open for writing and shares only reading.
    HANDLE holder = ::CreateFileW(wide(held).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);

    for (const std::string& target : {read_only, held}) {
        const std::optional<FileFailure> failure = write_mission_file(doc, target);
        ASSERT_TRUE(failure.has_value()) << target;
        EXPECT_EQ(failure->kind, FailureKind::already_open) << target;
        EXPECT_EQ(read_bytes(target), "old\r\n") << target;
    }
    ::CloseHandle(holder);
    ::SetFileAttributesW(wide(read_only).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(names(), (std::vector<std::string>{"Held.ini", "ReadOnly.ini"}));
}

TEST_F(WindowsFilesTest, AFileBeingReadStaysOpenToOtherPrograms) {
    const std::string path = dir.file("Mission.ini");
    write_bytes(path, "[1]\r\n");
    fs::File file;
    fs::FileStatus status;
    ASSERT_FALSE(fs::open_to_read(path, file, status));
    // Another program may write it, rename it and delete it meanwhile.
    HANDLE writer = ::CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(writer, INVALID_HANDLE_VALUE);
    if (writer != INVALID_HANDLE_VALUE) ::CloseHandle(writer);
    EXPECT_TRUE(::MoveFileW(wide(path).c_str(), wide(dir.file("Renamed.ini")).c_str()));
}

TEST_F(WindowsFilesTest, AChangeByAnotherProgramChangesTheIdentity) {
    const std::string path = dir.file("Mission.ini");
    write_bytes(path, "[1]\r\n");
    fs::FileStatus before, again, after;
    ASSERT_FALSE(fs::status_of(path, before));
    ASSERT_FALSE(fs::status_of(path, again));
    EXPECT_EQ(before.identity, again.identity);
    EXPECT_EQ(before.kind, fs::FileKind::regular);
    EXPECT_EQ(before.identity.size, 5);

    // Appended to, with its time put back: the size still tells.
    HANDLE other = ::CreateFileW(wide(path).c_str(), FILE_APPEND_DATA | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    FILETIME created, accessed, written;
    ASSERT_TRUE(::GetFileTime(other, &created, &accessed, &written));
    DWORD put = 0;
    ASSERT_TRUE(::WriteFile(other, "x\r\n", 3, &put, nullptr));
    ASSERT_TRUE(::SetFileTime(other, nullptr, nullptr, &written));
    ::CloseHandle(other);
    ASSERT_FALSE(fs::status_of(path, after));
    EXPECT_NE(after.identity, before.identity);

    // Replaced by another file of the same size: the file index tells.
    write_bytes(dir.file("other.ini"), "[2]\r\nx\r\n");
    ASSERT_TRUE(::MoveFileExW(wide(dir.file("other.ini")).c_str(), wide(path).c_str(), MOVEFILE_REPLACE_EXISTING));
    fs::FileStatus replaced;
    ASSERT_FALSE(fs::status_of(path, replaced));
    EXPECT_EQ(replaced.identity.size, after.identity.size);
    EXPECT_NE(replaced.identity.inode, after.identity.inode);
}

TEST_F(WindowsFilesTest, AFolderOrADeviceIsNotReadOrWritten) {
    std::filesystem::create_directory(dir.path() / "Folder.ini");
    struct Case {
        std::string path;
        fs::FileKind kind;
    };
    const std::vector<Case> cases = {{dir.file("Folder.ini"), fs::FileKind::folder},
                                     {"NUL", fs::FileKind::character_device}};
    for (const Case& c : cases) {
        fs::File file;
        fs::FileStatus status;
        const fs::Error error = fs::open_to_read(c.path, file, status);
        EXPECT_EQ(error.code, fs::Errc::not_regular) << c.path;
        EXPECT_EQ(status.kind, c.kind) << c.path;
        EXPECT_FALSE(file.is_open()) << c.path;
        const ReadOutcome read = read_mission_file(doc, c.path);
        ASSERT_TRUE(read.failure.has_value()) << c.path;
        EXPECT_EQ(read.failure->kind, FailureKind::not_regular_file) << c.path;
    }
    const std::optional<FileFailure> written = write_mission_file(doc, dir.file("Folder.ini"));
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->kind, FailureKind::not_regular_file);
}

TEST_F(WindowsFilesTest, NamesAreUtf8AndReachTheSystemAsTheirCharacters) {
    hold("[1]\r\n");
    const std::string name = "Missi\xC3\xB3n \xE2\x80\x94 \xE5\x9C\xB0\xE5\x9B\xB3.ini"; // Missión — 地図.ini
    // (Joined by hand: a std::filesystem::path takes narrow names in the
    // system's code page.)
    const std::string path = dir.path().string() + "\\" + name;
    ASSERT_FALSE(write_mission_file(doc, path));
    const std::wstring expected = dir.path().wstring() + L"\\Missi\u00F3n \u2014 \u5730\u56F3.ini";
    EXPECT_NE(::GetFileAttributesW(expected.c_str()), INVALID_FILE_ATTRIBUTES);
    MissionDocument again;
    EXPECT_TRUE(read_mission_file(again, path).ok());
    // Bytes that are no UTF-8 name no file, and reach no file of a like name.
    const ReadOutcome bad = read_mission_file(again, dir.path().string() + "\\Missi\xF3n.ini");
    ASSERT_TRUE(bad.failure.has_value());
    EXPECT_EQ(bad.failure->kind, FailureKind::no_such_file);
}

TEST(WindowsFolderOf, WindowsPathsAndDrives) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\Games\\GTA\\Mission.ini", "C:\\Games\\GTA"},
        {"C:/Games/Mission.ini", "C:/Games"},
        {"C:\\Mission.ini", "C:\\"},
        {"C:Mission.ini", "C:"},
        {"\\Mission.ini", "\\"},
        {"Mission.ini", "."},
        {"\\\\server\\share\\Mission.ini", "\\\\server\\share"},
    };
    for (const auto& [path, folder] : cases) EXPECT_EQ(fs::folder_of(path), folder) << path;
}

} // namespace
} // namespace morvex
