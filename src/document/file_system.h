#pragma once

// The one place where reading and saving meet the operating system. Every
// system call the document's files need (opening, status, reading, writing,
// reserving room, syncing, links and renames, attributes) is behind these
// functions; file_system_posix.cpp holds them for POSIX systems, and a layer
// for another system stands beside it with the same functions.
//
// Paths are byte strings as the rest of the program holds them: the system's
// own bytes on POSIX, UTF-8 on a system whose names are UTF-16 (converted once,
// inside its layer).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvex::fs {

// What went wrong, in terms the reading and saving code decides on.
enum class Errc {
    none,
    not_found,      // no such name
    not_a_folder,   // a part of the path is no folder
    not_regular,    // the name holds a folder, FIFO, device or socket
    access_denied,  // no permission
    busy,           // in use, locked, or would have to wait
    no_space,       // disk full, quota, file too large for the file system
    read_only,      // read-only file system
    exists,         // the name is taken
    cross_device,   // another file system
    link_loop,      // too many symbolic links
    name_too_long,
    not_supported,  // the file system cannot do it
    io,             // anything else
    too_large,      // more bytes than the caller takes
};

struct Error {
    Errc code = Errc::none;
    std::string detail; // the system's own words, for the command-line tool
    explicit operator bool() const { return code != Errc::none; }
};

enum class FileKind { regular, folder, fifo, character_device, block_device, socket, symbolic_link, other };

// What a name that holds no regular file holds, in words: "a folder",
// "a FIFO", ...
const char* kind_name(FileKind kind);

// Which file a name held, and how it was then: two equal identities are the
// same file with (as far as the system tells) the same contents.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_ns = 0; // last change of the contents, in ns since 1970
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct FileStatus {
    FileKind kind = FileKind::other;
    FileIdentity identity;
    std::uint64_t links = 1;
    std::uint32_t mode = 0;  // permission bits with setuid, setgid and sticky
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
};

// An open file; closed when it goes.
class File {
public:
    File() = default;
    explicit File(std::intptr_t handle) : handle_(handle) {}
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    bool is_open() const { return handle_ != closed; }
    std::intptr_t handle() const { return handle_; }

    Error status(FileStatus& out) const;
    // Up to `most` further bytes into `to`: their count, 0 at the end, -1 on a
    // failure (in `error`).
    long read(char* to, std::size_t most, Error& error);
    // Every byte of `bytes`, from offset `at` on (where the file has no
    // offsets, a device or a pipe, in the order given).
    Error write_all(std::string_view bytes, std::int64_t at = 0);
    // Room on disk for `size` bytes, so that writing that many cannot fail for
    // want of space.
    Error reserve(std::int64_t size);
    Error truncate(std::int64_t size);
    // The contents (and what is needed to find them) on disk.
    Error sync();
    Error close();

private:
    static constexpr std::intptr_t closed = -1;
    std::intptr_t handle_ = closed;
};

// The status of the name itself (a symbolic link is not followed).
Error status_of(const std::string& path, FileStatus& out);

// The name a save writes: the path itself or, through its symbolic links, the
// file they name, also when that file does not exist yet (a dangling link).
Error resolve_links(const std::string& path, std::string& target);

// Opens a regular file to read it, without waiting on a FIFO or a device and
// without taking a terminal: anything that is not a regular file fails with
// Errc::not_regular and its kind in `status`. On success `status` is the open
// file's.
Error open_to_read(const std::string& path, File& file, FileStatus& status);

// The whole of a regular file of at most `cap` bytes, opened as open_to_read
// opens it, into `bytes`; `status` as open_to_read gives it. Errc::too_large
// for a file over the cap, also one that grows past it while it is read.
// Built on open_to_read and File::read alone, for every system.
Error read_whole_file(const std::string& path, std::int64_t cap, std::string& bytes, FileStatus& status);

// Opens an existing regular file (not through a symbolic link) to overwrite it,
// without truncating it or waiting on a lock. Errc::busy for a file that is in
// use or locked, Errc::not_regular as above.
Error open_to_write(const std::string& path, File& file, FileStatus& status);

// Opens what `path` names (through its symbolic links) to write into it,
// without creating it, truncating it or waiting: a device or a pipe (standard
// output given by name) takes the bytes as a stream. On success `status` is
// the open file's; a regular file opened so is only for the caller to see
// that it is one (it is replaced through a copy). Errc::not_found when the name
// holds nothing.
Error open_stream_to_write(const std::string& path, File& file, FileStatus& status);

// A new file in the folder of `target`, to be written and then put in place
// with place_copy. Until then it has no name another program could take for
// the document, or (where the file system cannot make a file without a name)
// one that the next save in the folder knows for its own and removes once no
// save holds it.
struct Copy {
    File file;
    std::string folder;
    std::string temp_name; // empty while the file has no name
};
Error make_copy_beside(const std::string& target, Copy& copy);

// Gives the copy the owner and group of `of` (when they differ from the
// process's own), then its mode, so that setuid and setgid survive.
Error take_owner_and_mode(Copy& copy, const FileStatus& of);
// Gives the copy every extended attribute of `from` (an access list among
// them). Fails, leaving the copy to be dropped, when one cannot be copied.
Error copy_attributes(const File& from, Copy& copy);

// Mode bits of a new file: 0666 less the process's umask.
std::uint32_t new_file_mode();
Error set_mode(Copy& copy, std::uint32_t mode);

enum class Placing {
    new_name, // fails with Errc::exists on a name taken meanwhile
    replace,  // replaces the file that holds the name
};
// Closes the finished (synced) copy, puts it at `target` and syncs the folder.
// On failure the copy is gone and `target` is as it was.
Error place_copy(Copy& copy, const std::string& target, Placing how);

// Drops an unfinished copy.
void discard_copy(Copy& copy);

// Removes a name and syncs its folder.
Error remove_file(const std::string& path);

// The absolute form of a path whose folder exists (the last part may not).
Error absolute_path(const std::string& path, std::string& out);

// The names in a folder (without "." and "..").
std::vector<std::string> folder_names(const std::string& folder);

// The user's own folder for what a save keeps while it overwrites a file in
// place; empty when there is none. `make_missing` makes it (and the folders
// above it) when it is not there yet: a save does, a look for backups does not.
std::string user_backup_folder(bool make_missing);

// The folder part of a path ("." for a bare name).
std::string folder_of(const std::string& path);
// The last part of a path (the whole of a bare name).
std::string leaf_of(const std::string& path);
// The name `leaf` in `folder`, joined with the system's separator.
std::string path_in(const std::string& folder, const std::string& leaf);

} // namespace morvex::fs
