#pragma once

// What a save that overwrites a file in place keeps of the old contents, so
// that a save cut short (a kill, a crash, a power cut) never leaves the user
// with a file that is neither the old document nor the new one.
//
// Before the first byte of the file is overwritten, its old contents go into
// a backup, whole and on disk: beside the file (".NAME.morvex-backup"), or in
// the user's backup folder when the file's folder takes no new file. The
// backup starts with a short header naming the file and the new contents'
// size and checksum, then holds the old bytes. It is removed once the new
// contents are on disk; one that is still there tells which copy is whole.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mission_document.h"

namespace morvex {

namespace fs {
class File;
struct FileStatus;
} // namespace fs

enum class BackupState {
    file_is_old,   // the save had not begun to overwrite: nothing was lost
    file_is_new,   // the save wrote the file whole, then stopped before cleaning up
    file_is_mixed, // the save stopped part-way: only the backup is whole
};

struct FoundBackup {
    std::string file;   // the file the backup belongs to, as the save named it
    std::string backup; // where the backup is
    BackupState state = BackupState::file_is_old;
};

// A backup made for the file `path` names (through its symbolic links), if any.
std::optional<FoundBackup> find_backup(const std::string& path);
// The backups in the user's backup folder, for files anywhere.
std::vector<FoundBackup> backups_in_user_folder();

// Puts the backup's bytes back into the file (in place, so that every name of
// the file sees them) and removes the backup once they are on disk.
std::optional<FileFailure> restore_backup(const FoundBackup& found);
// Removes the backup.
void drop_backup(const FoundBackup& found);

// What the program tells the user about a backup it found.
std::string backup_message(const FoundBackup& found);

// -- For the save itself -------------------------------------------------------

// The backup of one in-place save, made before it writes.
struct KeptBackup {
    std::string path;
};

// Copies the old contents of `file` (open at `target`, whose status is
// `status`) into a backup that records `new_bytes`' size and checksum.
std::optional<FileFailure> keep_backup(const std::string& target, const fs::FileStatus& status,
                                       std::string_view new_bytes, KeptBackup& kept);
void drop_kept(const KeptBackup& kept);

// FNV-1a, 64 bits: enough to tell the document a save wrote from a file cut short.
std::uint64_t content_checksum(std::string_view bytes);

} // namespace morvex
