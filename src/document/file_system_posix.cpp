// The file layer on POSIX systems (Linux first: renameat2 where it is there).
#include "file_system.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace morvex::fs {

namespace {

Errc code_of(int err) {
    switch (err) {
    case 0: return Errc::none;
    case ENOENT: return Errc::not_found;
    case ENOTDIR: return Errc::not_a_folder;
    case EACCES:
    case EPERM: return Errc::access_denied;
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK: return Errc::busy;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return Errc::no_space;
    case EROFS: return Errc::read_only;
    case EEXIST: return Errc::exists;
    case EXDEV: return Errc::cross_device;
    case ELOOP: return Errc::link_loop;
    case ENAMETOOLONG: return Errc::name_too_long;
    case EOPNOTSUPP: return Errc::not_supported;
    default: return Errc::io;
    }
}

Error error_of(int err) {
    if (err == 0) return {};
    return {code_of(err), std::strerror(err)};
}

Error last_error() { return error_of(errno ? errno : EIO); }

int fd_of(const File& file) { return static_cast<int>(file.handle()); }

FileKind kind_of(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::regular;
    if (S_ISDIR(mode)) return FileKind::folder;
    if (S_ISFIFO(mode)) return FileKind::fifo;
    if (S_ISCHR(mode)) return FileKind::character_device;
    if (S_ISBLK(mode)) return FileKind::block_device;
    if (S_ISSOCK(mode)) return FileKind::socket;
    if (S_ISLNK(mode)) return FileKind::symbolic_link;
    return FileKind::other;
}

FileStatus status_from(const struct stat& st) {
    FileStatus out;
    out.kind = kind_of(st.st_mode);
    out.identity.device = static_cast<std::uint64_t>(st.st_dev);
    out.identity.inode = static_cast<std::uint64_t>(st.st_ino);
    out.identity.size = static_cast<std::int64_t>(st.st_size);
    out.identity.modified_ns =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    out.links = static_cast<std::uint64_t>(st.st_nlink);
    out.mode = static_cast<std::uint32_t>(st.st_mode & 07777);
    out.owner = static_cast<std::uint32_t>(st.st_uid);
    out.group = static_cast<std::uint32_t>(st.st_gid);
    return out;
}

// Once the descriptor is known to be a regular file, its reads and writes may
// wait as usual (a file under a lock would otherwise fail them part-way).
void waiting_again(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

// Status of a freshly opened descriptor; only a regular file is kept open.
Error keep_if_regular(int fd, File& file, FileStatus& status) {
    File opened(fd);
    if (Error error = opened.status(status)) return error;
    if (status.kind != FileKind::regular) return {Errc::not_regular, {}};
    waiting_again(fd);
    file = std::move(opened);
    return {};
}

} // namespace

File::File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = closed; }

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (is_open()) ::close(fd_of(*this));
        handle_ = other.handle_;
        other.handle_ = closed;
    }
    return *this;
}

File::~File() {
    if (is_open()) ::close(fd_of(*this));
}

Error File::status(FileStatus& out) const {
    struct stat st {};
    if (::fstat(fd_of(*this), &st) != 0) return last_error();
    out = status_from(st);
    return {};
}

long File::read(char* to, std::size_t most, Error& error) {
    for (;;) {
        const ssize_t got = ::read(fd_of(*this), to, most);
        if (got >= 0) return static_cast<long>(got);
        if (errno != EINTR) {
            error = last_error();
            return -1;
        }
    }
}

Error File::write_all(std::string_view bytes, std::int64_t at) {
    size_t done = 0;
    bool stream = false; // a pipe or a terminal, which has no offsets
    while (done < bytes.size()) {
        const ssize_t put =
            stream ? ::write(fd_of(*this), bytes.data() + done, bytes.size() - done)
                    : ::pwrite(fd_of(*this), bytes.data() + done, bytes.size() - done,
                               static_cast<off_t>(at) + static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && errno == ESPIPE && !stream) {
            stream = true;
            continue;
        }
        if (put <= 0) return put == 0 ? error_of(EIO) : last_error();
        done += static_cast<size_t>(put);
    }
    return {};
}

Error File::reserve(std::int64_t size) { return error_of(::posix_fallocate(fd_of(*this), 0, static_cast<off_t>(size))); }

Error File::truncate(std::int64_t size) {
    return ::ftruncate(fd_of(*this), static_cast<off_t>(size)) == 0 ? Error{} : last_error();
}

Error File::sync() { return ::fsync(fd_of(*this)) == 0 ? Error{} : last_error(); }

Error File::close() {
    if (!is_open()) return {};
    const int fd = fd_of(*this);
    handle_ = closed;
    return ::close(fd) == 0 ? Error{} : last_error();
}

Error status_of(const std::string& path, FileStatus& out) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return last_error();
    out = status_from(st);
    return {};
}

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string leaf_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string path_in(const std::string& folder, const std::string& leaf) { return folder + "/" + leaf; }

Error resolve_links(const std::string& path, std::string& target) {
    std::string name = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(name.c_str(), &st) != 0) {
            if (errno != ENOENT) return last_error();
            target = name;
            return {};
        }
        if (!S_ISLNK(st.st_mode)) {
            target = name;
            return {};
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t got = ::readlink(name.c_str(), link.data(), link.size());
        if (got <= 0 || static_cast<size_t>(got) == link.size()) return got < 0 ? last_error() : error_of(ENAMETOOLONG);
        link.resize(static_cast<size_t>(got));
        name = link.front() == '/' ? link : folder_of(name) + "/" + link;
    }
    return error_of(ELOOP);
}

Error open_to_read(const std::string& path, File& file, FileStatus& status) {
    // Opened without waiting, so that a FIFO or a device is refused at once
    // instead of blocking until something writes to it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // A socket, or a device with no driver behind it, cannot even be opened.
        const Error error = last_error();
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            status = status_from(st);
            return {Errc::not_regular, {}};
        }
        return error;
    }
    return keep_if_regular(fd, file, status);
}

Error open_to_write(const std::string& path, File& file, FileStatus& status) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) return last_error();
    return keep_if_regular(fd, file, status);
}

namespace {

constexpr std::string_view stale_prefix = ".morvex-save-";

// A named copy that no save holds any more (its process was killed between
// naming it and putting it in place) is removed: a save holds a lock on its
// copy for as long as the copy lives.
void remove_stale_copies(const std::string& folder) {
    for (const std::string& name : folder_names(folder)) {
        if (!name.starts_with(stale_prefix)) continue;
        const std::string path = folder + "/" + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
        if (fd < 0) continue;
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlink(path.c_str());
        ::close(fd);
    }
}

// A fresh name for a copy in `folder`: the stale prefix and six random letters.
int make_named(const std::string& folder, std::string& name) {
    name = folder + "/" + std::string(stale_prefix) + "XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) name.clear();
    return fd;
}

int sync_folder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = ::fsync(fd) == 0 ? 0 : errno;
    // Some file systems take no sync of a folder; their renames are as safe as they get.
    if (err == EINVAL || err == EROFS) err = 0;
    ::close(fd);
    return err;
}

} // namespace

Error open_stream_to_write(const std::string& path, File& file, FileStatus& status) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return last_error();
    File opened(fd);
    if (Error error = opened.status(status)) return error;
    waiting_again(fd);
    file = std::move(opened);
    return {};
}

Error make_copy_beside(const std::string& target, Copy& copy) {
    copy.folder = folder_of(target);
    copy.temp_name.clear();
    remove_stale_copies(copy.folder);
    int fd = ::open(copy.folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int err = errno;
        // Without unnamed files here (an older kernel, a file system without
        // them) the copy gets a name the next save knows.
        if (err != EOPNOTSUPP && err != EISDIR && err != EINVAL && err != ENOENT) return error_of(err);
        fd = make_named(copy.folder, copy.temp_name);
        if (fd < 0) return last_error();
    }
    ::flock(fd, LOCK_EX);
    copy.file = File(fd);
    return {};
}

Error take_owner_and_mode(Copy& copy, const FileStatus& of) {
    const int fd = fd_of(copy.file);
    if (of.owner != ::geteuid() || of.group != ::getegid()) {
        if (::fchown(fd, static_cast<uid_t>(of.owner), static_cast<gid_t>(of.group)) != 0) return last_error();
    }
    return set_mode(copy, of.mode);
}

std::uint32_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

Error set_mode(Copy& copy, std::uint32_t mode) {
    return ::fchmod(fd_of(copy.file), static_cast<mode_t>(mode)) == 0 ? Error{} : last_error();
}

namespace {

// Gives the unnamed copy a name: `target` itself for a new name (a link fails
// on a name taken), else a fresh stale-prefixed name to rename from.
int link_unnamed(Copy& copy, const std::string& target, Placing how) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_of(copy.file));
    if (how == Placing::new_name)
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    for (int tries = 0; tries < 16; ++tries) {
        std::string name;
        const int fd = make_named(copy.folder, name);
        if (fd < 0) return errno;
        ::close(fd);
        ::unlink(name.c_str());
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            copy.temp_name = name;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

int rename_named(const std::string& from, const std::string& target, Placing how) {
    int placed = how == Placing::replace
                     ? ::rename(from.c_str(), target.c_str())
                     : ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    if (placed != 0 && how == Placing::new_name && errno == EINVAL) {
        // A file system without the no-replace rename: a hard link takes
        // the name only while it is free. One that has no hard links
        // either leaves the plain rename.
        placed = ::link(from.c_str(), target.c_str());
        if (placed == 0) ::unlink(from.c_str());
        else if (errno == EPERM || errno == EOPNOTSUPP) placed = ::rename(from.c_str(), target.c_str());
    }
    return placed == 0 ? 0 : errno;
}

} // namespace

Error place_copy(Copy& copy, const std::string& target, Placing how) {
    int err = 0;
    if (copy.temp_name.empty()) {
        err = link_unnamed(copy, target, how);
        // Linked straight to its name: in place already.
        if (!err && how == Placing::new_name) {
            err = sync_folder(copy.folder);
            const Error closed = copy.file.close();
            if (err) ::unlink(target.c_str());
            return err ? error_of(err) : closed;
        }
    }
    // The lock is held until the name is gone, so that no other save takes the
    // copy for a stale one.
    if (!err) err = rename_named(copy.temp_name, target, how);
    if (!err) err = sync_folder(copy.folder);
    else if (!copy.temp_name.empty()) ::unlink(copy.temp_name.c_str());
    const Error closed = copy.file.close();
    copy.temp_name.clear();
    return err ? error_of(err) : closed;
}

void discard_copy(Copy& copy) {
    if (!copy.temp_name.empty()) ::unlink(copy.temp_name.c_str());
    copy.temp_name.clear();
    copy.file = File();
}

Error copy_attributes(const File& from, Copy& copy) {
    const int in = fd_of(from), out = fd_of(copy.file);
    ssize_t size = ::flistxattr(in, nullptr, 0);
    if (size < 0) return errno == EOPNOTSUPP ? Error{} : last_error();
    std::string names(static_cast<size_t>(size), '\0');
    size = ::flistxattr(in, names.data(), names.size());
    if (size < 0) return last_error();
    names.resize(static_cast<size_t>(size));
    for (size_t at = 0; at < names.size();) {
        const std::string name(names.c_str() + at);
        at += name.size() + 1;
        if (name.empty()) continue;
        ssize_t length = ::fgetxattr(in, name.c_str(), nullptr, 0);
        if (length < 0) return last_error();
        std::string value(static_cast<size_t>(length), '\0');
        length = ::fgetxattr(in, name.c_str(), value.data(), value.size());
        if (length < 0) return last_error();
        value.resize(static_cast<size_t>(length));
        if (::fsetxattr(out, name.c_str(), value.data(), value.size(), 0) != 0) return last_error();
    }
    return {};
}

Error remove_file(const std::string& path) {
    if (::unlink(path.c_str()) != 0) return last_error();
    return error_of(sync_folder(folder_of(path)));
}

Error absolute_path(const std::string& path, std::string& out) {
    const std::string folder = folder_of(path);
    const std::string leaf = leaf_of(path);
    char* real = ::realpath(folder.c_str(), nullptr);
    if (!real) return last_error();
    out = std::string(real);
    std::free(real);
    if (out != "/") out += "/";
    out += leaf;
    return {};
}

std::vector<std::string> folder_names(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

std::string user_backup_folder(bool make_missing) {
    std::string base;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/') base = state;
    else if (const char* home = std::getenv("HOME"); home && *home == '/') base = std::string(home) + "/.local/state";
    else return {};
    // The state folder and any folder above it that is missing are made as
    // the base directory rules ask: for the user alone.
    const std::string folder = base + "/morvex2/backups";
    if (!make_missing) {
        struct stat status {};
        return ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) ? folder : std::string();
    }
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return {};
        if (slash == std::string::npos) break;
    }
    return folder;
}

} // namespace morvex::fs
