#include "mission_document.h"

#include "document_access.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvex {

const std::array<std::string_view, level_count> level_tags = {
    "[1]",    "[2]",    "[1001]", "[1002]", "[1003]", "[1004]", "[102]",  "[103]",  "[1101]",
    "[1102]", "[1103]", "[1104]", "[202]",  "[203]",  "[1201]", "[1202]", "[1203]", "[1204]",
};

std::optional<int> level_tag_index(std::string_view tag) {
    for (int i = 0; i < level_count; ++i)
        if (level_tags[static_cast<size_t>(i)] == tag) return i;
    return std::nullopt;
}

MissionDocument::MissionDocument() { DocumentAccess::lines(*this).resize(table_size); }

void start_document(MissionDocument& doc, const std::vector<std::string>& lines) {
    auto& table = DocumentAccess::lines(doc);
    table.assign(table_size, std::string());
    const int n = std::min(static_cast<int>(lines.size()), line_limit);
    for (int i = 0; i < n; ++i) table[static_cast<size_t>(i + 1)] = lines[static_cast<size_t>(i)];
    DocumentAccess::count(doc) = n;
}

void close_document(MissionDocument& doc) { DocumentAccess::count(doc) = 0; }

int failure_number(FailureKind kind) {
    switch (kind) {
    case FailureKind::too_large: return 7; // Out of memory, as the table is full
    case FailureKind::no_such_file: return 53;
    case FailureKind::cannot_open: return 75;
    case FailureKind::empty_file: return 62;
    case FailureKind::read_error: return 57;
    case FailureKind::already_open: return 70;
    case FailureKind::path_not_found: return 76;
    case FailureKind::disk_full: return 61;
    case FailureKind::write_error: return 57;
    }
    return 57;
}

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

std::optional<std::string> read_whole_file(const std::string& path, std::optional<FileFailure>& failure) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        failure = open_failure(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        failure = make_failure(FailureKind::cannot_open, err);
        return std::nullopt;
    }
    std::string bytes;
    if (st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            int err = errno;
            ::close(fd);
            failure = make_failure(FailureKind::read_error, err);
            return std::nullopt;
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return bytes;
}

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

} // namespace

ReadOutcome read_mission_file(MissionDocument& doc, const std::string& path) {
    ReadOutcome outcome;
    DocumentAccess::count(doc) = 0;
    std::optional<std::string> bytes = read_whole_file(path, outcome.failure);
    if (!bytes) return outcome;
    return read_mission_bytes(doc, *bytes);
}

ReadOutcome read_mission_bytes(MissionDocument& doc, std::string_view bytes) {
    ReadOutcome outcome;
    DocumentAccess::count(doc) = 0;
    if (bytes.empty()) {
        outcome.failure = make_failure(FailureKind::empty_file);
        return outcome;
    }
    const char* data = bytes.data();
    const size_t size = bytes.size();
    size_t pos = 0;
    int i = 0;
    while (pos < size) {
        if (i == line_limit) {
            outcome.failure = make_failure(FailureKind::too_large);
            outcome.levels = {};
            return outcome;
        }
        ++i;
        const void* cr = std::memchr(data + pos, '\r', size - pos);
        size_t end = cr ? static_cast<size_t>(static_cast<const char*>(cr) - data) : size;
        std::string& entry = DocumentAccess::line(doc, i);
        entry.assign(data + pos, end - pos);
        mark_tags(entry, outcome.levels);
        pos = end;
        if (pos < size) { // consume the CR and a LF right after it
            ++pos;
            if (pos < size && data[pos] == '\n') ++pos;
        }
    }
    DocumentAccess::count(doc) = i;
    return outcome;
}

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
        ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

// A save through a symbolic link replaces the file the link points to.
std::string resolve_target(const std::string& path) {
    char resolved[PATH_MAX];
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::realpath(path.c_str(), resolved))
        return resolved;
    return path;
}

// Overwrites the file's own contents. The room for the new contents is
// reserved first: when the disk cannot give it, the file is left untouched and
// false is returned. (A file system that cannot reserve room is written as it is.)
bool write_in_place(const std::string& target, const std::string& bytes) {
    int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const off_t size = static_cast<off_t>(bytes.size());
    bool ok = size == 0 || ::fallocate(fd, 0, 0, size) == 0 || errno == EOPNOTSUPP;
    if (ok) ok = write_all(fd, bytes) && ::ftruncate(fd, size) == 0 && ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    return ok;
}

mode_t new_file_mode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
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

std::optional<FileFailure> write_mission_file(const MissionDocument& doc, const std::string& path) {
    const std::string target = resolve_target(path);
    struct stat target_stat {};
    const bool exists = ::stat(target.c_str(), &target_stat) == 0;
    if (exists && S_ISDIR(target_stat.st_mode)) return make_failure(FailureKind::cannot_open, EISDIR);
    if (exists) {
        // A file another program holds busy or locked, or one we may not write,
        // is reported as already open; the probe neither truncates nor writes.
        int probe = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
        if (probe < 0) {
            int err = errno;
            if (err == EBUSY || err == ETXTBSY || err == EACCES || err == EPERM)
                return make_failure(FailureKind::already_open, err);
            return write_failure(err);
        }
        ::close(probe);
    }

    const std::string bytes = serialize_mission(doc);
    std::string temp = folder_of(target) + "/.morvex-save-XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return write_failure(errno);
    int err = 0;
    if (!write_all(fd, bytes)) err = errno ? errno : EIO;
    if (!err && ::fchmod(fd, exists ? (target_stat.st_mode & 07777) : new_file_mode()) != 0) err = errno;
    // A file with other names (hard links), or one whose owner the new file
    // cannot take on, is written in place, so that every name and the owner see
    // the saved document; the complete copy stays until that has worked.
    bool in_place = exists && target_stat.st_nlink > 1;
    if (!err && exists && !in_place && (target_stat.st_uid != ::geteuid() || target_stat.st_gid != ::getegid()))
        in_place = ::fchown(fd, target_stat.st_uid, target_stat.st_gid) != 0;
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && in_place && write_in_place(target, bytes)) {
        ::unlink(temp.c_str());
        return std::nullopt;
    }
    // Should writing in place fail, the complete copy takes the file's place.
    if (!err && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(temp.c_str());
        return write_failure(err);
    }
    return std::nullopt;
}

std::string error_message(const FileFailure& failure) {
    return "Error " + std::to_string(failure.number) + " has occured";
}

std::array<std::string, 2> too_large_messages(const std::string& path, const std::string& program) {
    return {"Sorry, the file " + path + " is too large for " + program,
            "Please report this error on the Morvex2 web site, "
            "https://morvex2.sourceforge.io/bugs, if it is not already documented there."};
}

} // namespace morvex
