#include "save_backup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "file_system.h"
#include "save_fixture.h"
#include "test_files.h"

// The backup an in-place save keeps, on every system: where it goes, what it
// tells of the file, and restoring it.
namespace morvex {
namespace {

using test::read_bytes;
using test::TempDir;
using test::write_bytes;
using test::names_in;
using test::document_bytes;

class SaveBackupTest : public test::SaveFixture {};

TEST_F(SaveBackupTest, ABackupTellsWhichCopyIsWholeAndRestores) {
    // Backups as a killed in-place save leaves them, made by keep_backup itself,
    // beside the file and (for a name too long to take the backup's suffix) in
    // the user's backup folder.
    struct Case {
        const char* name;
        std::string file_after; // what the kill left in the file
        BackupState state;
    };
    const std::vector<Case> cases = {
        {"killed before writing", old_bytes, BackupState::file_is_old},
        {"killed after writing", new_bytes, BackupState::file_is_new},
        {"killed part-way", new_bytes.substr(0, 100) + old_bytes.substr(100), BackupState::file_is_mixed},
    };
    for (const std::string& path : {target, dir.file(std::string(250, 'L'))}) {
        for (const Case& c : cases) {
            write_bytes(path, old_bytes);
            fs::FileStatus status;
            {
                fs::File file;
                ASSERT_FALSE(fs::open_to_read(path, file, status));
            }
            KeptBackup kept;
            ASSERT_FALSE(keep_backup(path, status, new_bytes, kept)) << c.name;
            const bool beside = path == target;
            EXPECT_EQ(std::filesystem::path(kept.path).parent_path() == dir.path(), beside) << c.name;
            write_bytes(path, c.file_after);
            const auto found = find_backup(path);
            ASSERT_TRUE(found.has_value()) << c.name;
            EXPECT_EQ(found->backup, kept.path);
            EXPECT_EQ(found->state, c.state) << c.name;
            EXPECT_NE(backup_message(*found).find(found->file), std::string::npos);
            if (!beside) {
                const auto listed = backups_in_user_folder();
                ASSERT_EQ(listed.size(), 1u) << c.name;
                EXPECT_EQ(listed.front().state, c.state) << c.name;
            }
            if (c.state == BackupState::file_is_mixed) {
                ASSERT_FALSE(restore_backup(*found)) << c.name;
                EXPECT_EQ(read_bytes(path), old_bytes) << c.name;
            } else {
                drop_backup(*found);
            }
            EXPECT_FALSE(find_backup(path)) << c.name;
        }
        std::filesystem::remove(path);
    }
    EXPECT_TRUE(names_in(dir.path().string()).empty());
}


// Opening a file looks for a backup of it; only a save makes the user's backup
// folder, so reading files leaves no folders behind.
TEST_F(SaveBackupTest, OnlyASaveMakesTheUserBackupFolder) {
#ifdef _WIN32
    const char* variable = "LOCALAPPDATA";
    auto set = [&](const std::string& value) { _putenv_s(variable, value.c_str()); };
#else
    const char* variable = "XDG_STATE_HOME";
    auto set = [&](const std::string& value) { setenv(variable, value.c_str(), 1); };
#endif
    const char* was = std::getenv(variable);
    const std::string kept_value = was ? was : "";
    TempDir state;
    set(state.path().string());
    write_bytes(target, old_bytes);
    EXPECT_FALSE(find_backup(target));
    EXPECT_TRUE(backups_in_user_folder().empty());
    EXPECT_EQ(fs::user_backup_folder(false), "");
    EXPECT_TRUE(names_in(state.path().string()).empty()) << "a look for backups made a folder";
    const std::string made = fs::user_backup_folder(true);
    EXPECT_FALSE(made.empty());
    EXPECT_TRUE(std::filesystem::is_directory(made));
    EXPECT_EQ(fs::user_backup_folder(false), made);
    set(kept_value);
}

} // namespace
} // namespace morvex
