// Reading a mission file into the line table and saving it back.
#include "mission_document.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "document_access.h"

namespace morvex {

namespace {

FileFailure make_failure(FailureKind kind, int err = 0) {
    return {kind, failure_number(kind), err ? std::strerror(err) : std::string()};
}

FileFailure open_failure(int err) {
    switch (err) {
    case ENOENT: return make_failure(FailureKind::no_such_file, err);
    case ENOTDIR: return make_failure(FailureKind::path_not_found, err);
    default: return make_failure(FailureKind::cannot_open, err);
    }
}

const char* file_type_name(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

FileFailure not_regular(mode_t mode) {
    return {FailureKind::not_regular_file, failure_number(FailureKind::not_regular_file), file_type_name(mode)};
}

// -- Reading ---------------------------------------------------------------------

// Where the line reader's bytes come from.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `most` further bytes into `to`: their count, 0 at the end, -1 on a
    // failure (errno tells which).
    virtual long next(char* to, size_t most) = 0;
};

class FileSource final : public ByteSource {
public:
    explicit FileSource(int fd) : fd_(fd) {}
    long next(char* to, size_t most) override {
        for (;;) {
            ssize_t got = ::read(fd_, to, most);
            if (got >= 0 || errno != EINTR) return static_cast<long>(got);
        }
    }

private:
    int fd_;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    long next(char* to, size_t most) override {
        const size_t count = std::min(most, bytes_.size() - at_);
        std::memcpy(to, bytes_.data() + at_, count);
        at_ += count;
        return static_cast<long>(count);
    }

private:
    std::string_view bytes_;
    size_t at_ = 0;
};

// Splits a source's bytes into lines as they are read, a chunk at a time,
// straight into the line table's new store: a line is a range of the bytes
// read, so no byte is copied twice, and reading can stop at any line with no
// more held than was read up to it.
class LineReader {
public:
    LineReader(ByteSource& source, ByteStore& store, size_t chunk) : source_(source), store_(store), chunk_(chunk) {}

    // Finds the next line; false at the end, on a failure and for a line
    // beyond mission_size_cap. The line end, CR LF or a lone CR, is consumed;
    // a lone LF stays in the text.
    bool next_line(size_t& start, size_t& length) {
        if (pos_ == store_.size() && !fill()) return false;
        start = pos_;
        size_t looked = pos_;
        const char* cr = nullptr;
        while (!(cr = static_cast<const char*>(std::memchr(store_.data() + looked, '\r', store_.size() - looked)))) {
            looked = store_.size();
            if (static_cast<long long>(looked - start) > mission_size_cap) {
                over_cap_ = true;
                return false;
            }
            if (!fill()) {
                if (error_) return false;
                length = looked - start;
                pos_ = looked;
                return true;
            }
        }
        const size_t end = static_cast<size_t>(cr - store_.data());
        length = end - start;
        if (static_cast<long long>(length) > mission_size_cap) {
            over_cap_ = true;
            return false;
        }
        pos_ = end + 1;
        if (pos_ == store_.size()) fill();
        if (pos_ < store_.size() && store_.data()[pos_] == '\n') ++pos_;
        return error_ == 0;
    }

    // The bytes consumed so far.
    long long consumed() const { return static_cast<long long>(pos_); }
    int error() const { return error_; }
    bool over_cap() const { return over_cap_; }

private:
    // Adds the next chunk to the store; false at the end and on a failure.
    // The store is read into where it has room; once it has none, the chunk
    // goes through a buffer first, so that the read that finds the end of a
    // file of the size foreseen does not grow the store.
    bool fill() {
        if (error_ || ended_) return false;
        const size_t have = store_.size();
        const size_t room = store_.capacity() - have;
        long got = 0;
        if (room > 0) {
            const size_t want = std::min(room, chunk_);
            got = source_.next(store_.extend(want), want);
            store_.shrink(have + static_cast<size_t>(std::max(got, 0L)));
        } else {
            std::vector<char> buffer(chunk_);
            got = source_.next(buffer.data(), buffer.size());
            if (got > 0) store_.append(std::string_view(buffer.data(), static_cast<size_t>(got)));
        }
        if (got < 0) error_ = errno ? errno : EIO;
        if (got == 0) ended_ = true;
        return got > 0;
    }

    ByteSource& source_;
    ByteStore& store_;
    size_t chunk_;
    size_t pos_ = 0; // next unread byte of the store
    int error_ = 0;
    bool ended_ = false;
    bool over_cap_ = false;
};

// Every tag starts with '[', so looking at each '[' of the line once finds all
// tags the line holds with one pass instead of eighteen substring searches.
void mark_tags(std::string_view line, LevelPresence& present) {
    size_t at = line.find('[');
    while (at != std::string_view::npos) {
        std::string_view rest = line.substr(at);
        for (int t = 0; t < level_count; ++t)
            if (rest.starts_with(level_tags[static_cast<size_t>(t)])) present[static_cast<size_t>(t)] = true;
        at = line.find('[', at + 1);
    }
}

// Once the descriptor is known to be a regular file, its reads and writes may
// wait as usual (a file under a lock would otherwise fail them part-way).
void waiting_again(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

ReadOutcome read_failure(FileFailure failure) {
    ReadOutcome outcome;
    outcome.failure = std::move(failure);
    return outcome;
}

ReadOutcome read_lines(MissionDocument& doc, ByteSource& source, size_t chunk, size_t expected_bytes) {
    DocumentAccess::count(doc) = 0;
    ReadOutcome outcome;
    LineTable::Fill fill(DocumentAccess::lines(doc), expected_bytes);
    LineReader reader(source, fill.bytes(), chunk);
    int i = 0;
    // Whatever happens, the lines read in full are the table's from here on.
    auto failed = [&fill, &i](FailureKind kind, int err = 0) {
        fill.finish(i);
        return read_failure(make_failure(kind, err));
    };
    size_t start = 0, length = 0;
    while (reader.next_line(start, length)) {
        // The 60001st line: reading goes no further.
        if (i == line_limit) return failed(FailureKind::too_large);
        fill.line(++i, start, length);
        if (reader.consumed() > mission_size_cap) return failed(FailureKind::over_size_cap);
        mark_tags(std::string_view(fill.bytes().data() + start, length), outcome.levels);
    }
    if (reader.over_cap()) return failed(FailureKind::over_size_cap);
    if (reader.error()) return failed(FailureKind::read_error, reader.error());
    if (i == 0) return failed(FailureKind::empty_file);
    fill.finish(i);
    DocumentAccess::count(doc) = i;
    return outcome;
}

// A file is read 64 KiB at a time; bytes in memory in small pieces, so that
// the fuzz targets, which read that way, run lines across the pieces' edges.
constexpr size_t file_chunk = 64 * 1024;
constexpr size_t memory_chunk = 1024;

} // namespace

ReadOutcome read_mission_file(MissionDocument& doc, const std::string& path) {
    DocumentAccess::count(doc) = 0;
    // Opened without waiting, so that a FIFO or a device is refused at once
    // instead of blocking until something writes to it.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat st {};
    if (fd < 0) {
        // A socket, or a device with no driver behind it, cannot even be opened.
        const int err = errno;
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return read_failure(not_regular(st.st_mode));
        return read_failure(open_failure(err));
    }
    std::optional<FileFailure> refusal;
    if (::fstat(fd, &st) != 0) refusal = make_failure(FailureKind::read_error, errno);
    else if (!S_ISREG(st.st_mode)) refusal = not_regular(st.st_mode);
    else if (st.st_size > mission_size_cap) refusal = make_failure(FailureKind::over_size_cap);
    if (refusal) {
        ::close(fd);
        return read_failure(std::move(*refusal));
    }
    waiting_again(fd);
    FileSource source(fd);
    // Room for the whole file, so that its bytes land in the store where they
    // stay; a file that grows while it is read still reads to its end.
    ReadOutcome outcome = read_lines(doc, source, file_chunk, static_cast<size_t>(st.st_size));
    ::close(fd);
    return outcome;
}

ReadOutcome read_mission_bytes(MissionDocument& doc, std::string_view bytes) {
    MemorySource source(bytes);
    return read_lines(doc, source, memory_chunk, bytes.size());
}

// -- Writing ---------------------------------------------------------------------

namespace {

FileFailure write_failure(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR: return make_failure(FailureKind::path_not_found, err);
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return make_failure(FailureKind::disk_full, err);
    case EACCES:
    case EPERM:
    case EROFS: return make_failure(FailureKind::cannot_open, err);
    default: return make_failure(FailureKind::write_error, err);
    }
}

bool write_all(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            if (put == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The name a save writes: the path itself or, through its symbolic links, the
// file they name, also when that file does not exist yet (a dangling link).
std::optional<std::string> follow_links(const std::string& path, int& err) {
    std::string name = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(name.c_str(), &st) != 0) {
            if (errno == ENOENT) return name;
            err = errno;
            return std::nullopt;
        }
        if (!S_ISLNK(st.st_mode)) return name;
        std::string link(PATH_MAX, '\0');
        const ssize_t got = ::readlink(name.c_str(), link.data(), link.size());
        if (got <= 0 || static_cast<size_t>(got) == link.size()) {
            err = got < 0 ? errno : ENAMETOOLONG;
            return std::nullopt;
        }
        link.resize(static_cast<size_t>(got));
        name = link.front() == '/' ? link : folder_of(name) + "/" + link;
    }
    err = ELOOP;
    return std::nullopt;
}

mode_t new_file_mode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Errors of making or placing the copy that mean only that the folder takes no
// new file (or that the name cannot be replaced), while the file itself may
// still be writable.
bool folder_refuses(int err) {
    return err == EACCES || err == EPERM || err == EROFS || err == EBUSY || err == EXDEV;
}

// A complete copy beside the target, on disk, with the mode it is to have.
struct Copy {
    std::string path;
    int fd = -1;
    int err = 0;
};

Copy write_copy(const std::string& target, const std::string& bytes, mode_t mode) {
    Copy copy;
    copy.path = folder_of(target) + "/.morvex-save-XXXXXX";
    copy.fd = ::mkstemp(copy.path.data());
    if (copy.fd < 0) {
        copy.err = errno;
        return copy;
    }
    if (!write_all(copy.fd, bytes) || ::fchmod(copy.fd, mode) != 0 || ::fsync(copy.fd) != 0) copy.err = errno;
    return copy;
}

void discard(Copy& copy) {
    if (copy.fd >= 0) {
        ::close(copy.fd);
        ::unlink(copy.path.c_str());
    }
    copy.fd = -1;
}

// Moves the finished copy to its name; `replace` false fails on a name taken
// meanwhile instead of replacing whatever took it.
int place_copy(Copy& copy, const std::string& target, bool replace) {
    int err = ::close(copy.fd) != 0 ? errno : 0;
    copy.fd = -1;
    if (!err) {
        int placed = replace ? ::rename(copy.path.c_str(), target.c_str())
                             : ::renameat2(AT_FDCWD, copy.path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (placed != 0 && !replace && errno == EINVAL) {
            // A file system without the no-replace rename: a hard link takes
            // the name only while it is free. One that has no hard links
            // either leaves the plain rename.
            placed = ::link(copy.path.c_str(), target.c_str());
            if (placed == 0) ::unlink(copy.path.c_str());
            else if (errno == EPERM || errno == EOPNOTSUPP) placed = ::rename(copy.path.c_str(), target.c_str());
        }
        if (placed != 0) err = errno;
    }
    if (err) ::unlink(copy.path.c_str());
    return err;
}

std::optional<FileFailure> save_new_file(const std::string& target, const std::string& bytes) {
    Copy copy = write_copy(target, bytes, new_file_mode());
    if (copy.err) {
        discard(copy);
        return write_failure(copy.err);
    }
    if (int err = place_copy(copy, target, false)) return write_failure(err == EEXIST ? EACCES : err);
    return std::nullopt;
}

// Overwrites the file's contents through its open descriptor. The room for the
// new contents is reserved first; when the disk cannot give it, the file is
// cut back to its old size and keeps its old contents. A write that fails
// after that (a failing disk) is reported, but leaves the file part-written.
std::optional<FileFailure> write_in_place(int fd, const std::string& bytes, off_t old_size) {
    const off_t size = static_cast<off_t>(bytes.size());
    if (size > old_size) {
        if (int err = ::posix_fallocate(fd, 0, size)) {
            [[maybe_unused]] int ignored = ::ftruncate(fd, old_size);
            return write_failure(err);
        }
    }
    if (!write_all(fd, bytes) || ::ftruncate(fd, size) != 0 || ::fsync(fd) != 0) return write_failure(errno);
    return std::nullopt;
}

// Whether the copy can stand in for the file: a copy this process makes belongs
// to it, so a file of another owner keeps its owner only when the copy can be
// given to that owner.
bool copy_takes_owner(const Copy& copy, const struct stat& file) {
    if (file.st_uid == ::geteuid() && file.st_gid == ::getegid()) return true;
    return ::fchown(copy.fd, file.st_uid, file.st_gid) == 0;
}

std::optional<FileFailure> save_existing_file(const std::string& target, const std::string& bytes) {
    // A file another program holds busy or locked, or one we may not write, is
    // reported as already open. Opening neither truncates nor waits.
    int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) {
        const int err = errno;
        if (err == EBUSY || err == ETXTBSY || err == EACCES || err == EPERM || err == EWOULDBLOCK)
            return make_failure(FailureKind::already_open, err);
        return write_failure(err);
    }
    struct stat file {};
    std::optional<FileFailure> failure;
    if (::fstat(fd, &file) != 0) failure = write_failure(errno);
    else if (!S_ISREG(file.st_mode)) failure = not_regular(file.st_mode);
    else waiting_again(fd);
    // A file with other names is written in place so that every name sees the
    // saved document; so is one whose folder takes no new file, or whose owner
    // the copy cannot take on. Any other file is replaced by the complete copy.
    bool in_place = !failure && file.st_nlink > 1;
    if (!failure && !in_place) {
        Copy copy = write_copy(target, bytes, file.st_mode & 07777);
        struct stat now {};
        if (copy.err) {
            in_place = copy.fd < 0 && folder_refuses(copy.err);
            if (!in_place) failure = write_failure(copy.err);
            discard(copy);
        } else if (!copy_takes_owner(copy, file)) {
            in_place = true;
            discard(copy);
        } else if (::lstat(target.c_str(), &now) != 0 || !same_file(now, file)) {
            // Something else took the name meanwhile: leave it alone.
            failure = make_failure(FailureKind::cannot_open, EEXIST);
            discard(copy);
        } else if (int err = place_copy(copy, target, true)) {
            in_place = folder_refuses(err);
            if (!in_place) failure = write_failure(err);
        }
    }
    if (in_place) failure = write_in_place(fd, bytes, file.st_size);
    if (::close(fd) != 0 && !failure && in_place) failure = write_failure(errno);
    return failure;
}

} // namespace

std::string serialize_mission(const MissionDocument& doc) {
    std::string bytes;
    size_t total = 0;
    for (int i = 1; i <= doc.line_count; ++i) total += doc.line(i).size() + 2;
    bytes.reserve(total);
    for (int i = 1; i <= doc.line_count; ++i) {
        bytes += doc.line(i);
        bytes += "\r\n";
    }
    return bytes;
}

std::optional<FileFailure> special_file_failure(const std::string& path) {
    int err = 0;
    const std::optional<std::string> target = follow_links(path, err);
    struct stat st {};
    if (target && ::lstat(target->c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return not_regular(st.st_mode);
    return std::nullopt;
}

std::optional<FileFailure> write_mission_file(const MissionDocument& doc, const std::string& path) {
    int err = 0;
    const std::optional<std::string> target = follow_links(path, err);
    if (!target) return write_failure(err);
    struct stat st {};
    if (::lstat(target->c_str(), &st) != 0) {
        if (errno != ENOENT) return write_failure(errno);
        return save_new_file(*target, serialize_mission(doc));
    }
    if (!S_ISREG(st.st_mode)) return not_regular(st.st_mode);
    return save_existing_file(*target, serialize_mission(doc));
}

} // namespace morvex
