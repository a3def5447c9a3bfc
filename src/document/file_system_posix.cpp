// The file layer on POSIX systems (Linux first: renameat2 where it is there).
#include "file_system.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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

Error File::write_all(std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::pwrite(fd_of(*this), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) continue;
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

Error make_copy_beside(const std::string& target, Copy& copy) {
    copy.temp_name = folder_of(target) + "/.morvex-save-XXXXXX";
    const int fd = ::mkstemp(copy.temp_name.data());
    if (fd < 0) {
        copy.temp_name.clear();
        return last_error();
    }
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

Error place_copy(Copy& copy, const std::string& target, Placing how) {
    Error error = copy.file.close();
    if (!error) {
        const char* from = copy.temp_name.c_str();
        int placed = how == Placing::replace
                         ? ::rename(from, target.c_str())
                         : ::renameat2(AT_FDCWD, from, AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (placed != 0 && how == Placing::new_name && errno == EINVAL) {
            // A file system without the no-replace rename: a hard link takes
            // the name only while it is free. One that has no hard links
            // either leaves the plain rename.
            placed = ::link(from, target.c_str());
            if (placed == 0) ::unlink(from);
            else if (errno == EPERM || errno == EOPNOTSUPP) placed = ::rename(from, target.c_str());
        }
        if (placed != 0) error = last_error();
    }
    if (error) ::unlink(copy.temp_name.c_str());
    copy.temp_name.clear();
    return error;
}

void discard_copy(Copy& copy) {
    if (!copy.file.is_open()) return;
    copy.file = File();
    if (!copy.temp_name.empty()) ::unlink(copy.temp_name.c_str());
    copy.temp_name.clear();
}

} // namespace morvex::fs
