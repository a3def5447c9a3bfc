// Reading a mission file into the line table and saving it back.
#include "mission_document.h"
#include "script_format.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "byte_scan.h"
#include "document_access.h"
#include "file_failure.h"
#include "mission_bytes.h"
#include "save_backup.h"

namespace morvex {

FileFailure make_failure(FailureKind kind, const fs::Error& error) { return {kind, failure_number(kind), error.detail}; }

namespace {

FileFailure open_failure(const fs::Error& error) {
    switch (error.code) {
    case fs::Errc::not_found: return make_failure(FailureKind::no_such_file, error);
    case fs::Errc::not_a_folder: return make_failure(FailureKind::path_not_found, error);
    default: return make_failure(FailureKind::cannot_open, error);
    }
}

} // namespace

FileFailure not_regular(fs::FileKind kind) {
    return {FailureKind::not_regular_file, failure_number(FailureKind::not_regular_file), fs::kind_name(kind)};
}

namespace {

// -- Reading ---------------------------------------------------------------------

// Where the line reader's bytes come from.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `most` further bytes into `to`: their count, 0 at the end, -1 on a
    // failure (failure() tells which).
    virtual long next(char* to, size_t most) = 0;
    virtual fs::Error failure() const { return {}; }
};

class FileSource final : public ByteSource {
public:
    explicit FileSource(fs::File& file) : file_(file) {}
    long next(char* to, size_t most) override { return file_.read(to, most, error_); }
    fs::Error failure() const override { return error_; }

private:
    fs::File& file_;
    fs::Error error_;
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
        marked_ = false;
        size_t looked = pos_;
        size_t end = 0; // the line's CR
        for (;;) {
            end = looked + byte_scan::line_end(store_.data() + looked, store_.size() - looked, marked_);
            if (end < store_.size()) break;
            looked = store_.size();
            if (static_cast<long long>(looked - start) > mission_size_cap) {
                over_cap_ = true;
                return false;
            }
            if (!fill()) {
                if (failed_) return false;
                length = looked - start;
                pos_ = looked;
                unterminated_ = true;
                return true;
            }
        }
        length = end - start;
        if (static_cast<long long>(length) > mission_size_cap) {
            over_cap_ = true;
            return false;
        }
        pos_ = end + 1;
        if (pos_ == store_.size()) fill();
        if (pos_ < store_.size() && store_.data()[pos_] == '\n') ++pos_;
        return !failed_;
    }

    // The bytes consumed so far.
    long long consumed() const { return static_cast<long long>(pos_); }
    // The last line found holds a "{" or a "[".
    bool marked() const { return marked_; }
    bool failed() const { return failed_; }
    bool over_cap() const { return over_cap_; }
    // The last line found ended with the bytes, without a line end.
    bool unterminated() const { return unterminated_; }

private:
    // Adds the next chunk to the store; false at the end and on a failure.
    // The store is read into where it has room; once it has none, the chunk
    // goes through a buffer first, so that the read that finds the end of a
    // file of the size foreseen does not grow the store.
    bool fill() {
        if (failed_ || ended_) return false;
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
        if (got < 0) failed_ = true;
        if (got == 0) ended_ = true;
        return got > 0;
    }

    ByteSource& source_;
    ByteStore& store_;
    size_t chunk_;
    size_t pos_ = 0; // next unread byte of the store
    bool failed_ = false;
    bool ended_ = false;
    bool over_cap_ = false;
    bool unterminated_ = false;
    bool marked_ = false;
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

DiskIdentity identity_of(const fs::FileStatus& status) {
    return {status.identity.device, status.identity.inode, status.identity.size, status.identity.modified_ns};
}

ReadOutcome read_failure(FileFailure failure) {
    ReadOutcome outcome;
    outcome.failure = std::move(failure);
    return outcome;
}

// A store for `bytes` in memory of large pages, laid at a large page's
// start. Its room is rounded up to whole large pages when that adds at most a
// sixteenth; otherwise it is the bytes' small pages, whole large pages
// among them. Nothing where the system has no such memory, or for fewer
// bytes than would fill most of a large page.
std::optional<ByteStore> large_page_store(size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr size_t large = size_t{2} << 20;
    const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const auto round_up = [](size_t n, size_t unit) { return (n + unit - 1) / unit * unit; };
    if (bytes == 0) return std::nullopt;
    // The store keeps its block's last readable_past bytes readable past its room.
    const size_t wanted = bytes + readable_past;
    size_t room = round_up(wanted, large);
    if (room - wanted > bytes / 16) {
        if (wanted < large) return std::nullopt;
        room = round_up(wanted, page);
    }
    // A large page more than wanted is mapped, then cut to its aligned part.
    void* mapped = ::mmap(nullptr, room + large, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return std::nullopt;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = round_up(start, large);
    const std::uintptr_t end = start + room + large;
    if (aligned > start) ::munmap(mapped, aligned - start);
    if (end > aligned + room) ::munmap(reinterpret_cast<void*>(aligned + room), end - (aligned + room));
    char* block = reinterpret_cast<char*>(aligned);
    // Where the system gives no large pages, the memory stays in small ones.
    ::madvise(block, room, MADV_HUGEPAGE);
    return ByteStore(std::shared_ptr<char[]>(block, [room](char* p) { ::munmap(p, room); }), room);
#else
    (void)bytes;
    return std::nullopt;
#endif
}

ReadOutcome read_lines(MissionDocument& doc, ByteSource& source, size_t chunk, size_t expected_bytes,
                       ReadMemory memory = ReadMemory::plain) {
    DocumentAccess::count(doc) = 0;
    doc.ends_without_line_end = false;
    ReadOutcome outcome;
    std::optional<ByteStore> large;
    if (memory == ReadMemory::large_pages) large = large_page_store(expected_bytes);
    LineTable::Fill fill(DocumentAccess::lines(doc), large ? 0 : expected_bytes);
    if (large) fill.bytes() = std::move(*large);
    LineReader reader(source, fill.bytes(), chunk);
    int i = 0;
    // Whatever happens, the lines read in full are the table's from here on.
    auto failed = [&fill, &i](FailureKind kind, const fs::Error& error = {}) {
        fill.finish(i);
        return read_failure(make_failure(kind, error));
    };
    size_t start = 0, length = 0;
    bool comment_open = false;
    std::string comment_scratch;
    while (reader.next_line(start, length)) {
        // The 60001st line: reading goes no further.
        if (i == line_limit) return failed(FailureKind::too_large);
        fill.line(++i, start, length);
        if (reader.consumed() > mission_size_cap) return failed(FailureKind::over_size_cap);
        // A tag inside a { } comment heads no level.
        if (!comment_open && !reader.marked()) continue;
        const std::string_view line(fill.bytes().data() + start, length);
        if (comment_open || line.find('{') != std::string_view::npos) {
            const CommentCut cut = cut_comments(line, comment_open, comment_scratch);
            comment_open = cut.open_after;
            mark_tags(cut.text, outcome.levels);
        } else {
            mark_tags(line, outcome.levels);
        }
    }
    if (reader.over_cap()) return failed(FailureKind::over_size_cap);
    if (reader.failed()) return failed(FailureKind::read_error, source.failure());
    if (i == 0) return failed(FailureKind::empty_file);
    fill.finish(i);
    DocumentAccess::count(doc) = i;
    doc.ends_without_line_end = reader.unterminated();
    return outcome;
}

// A file is read 64 KiB at a time; bytes in memory in small pieces, so that
// the fuzz targets, which read that way, run lines across the pieces' edges.
constexpr size_t file_chunk = 64 * 1024;
constexpr size_t memory_chunk = 1024;

} // namespace

ReadOutcome read_mission_file(MissionDocument& doc, const std::string& path, ReadMemory memory) {
    DocumentAccess::count(doc) = 0;
    fs::File file;
    fs::FileStatus status;
    if (fs::Error error = fs::open_to_read(path, file, status)) {
        if (error.code == fs::Errc::not_regular) return read_failure(not_regular(status.kind));
        return read_failure(open_failure(error));
    }
    if (status.identity.size > mission_size_cap) return read_failure(make_failure(FailureKind::over_size_cap));
    FileSource source(file);
    // Room for the whole file, so that its bytes land in the store where they
    // stay; a file that grows while it is read still reads to its end.
    ReadOutcome outcome = read_lines(doc, source, file_chunk, static_cast<size_t>(status.identity.size), memory);
    // Taken after the read, so that a file that grew meanwhile counts as read as it is now.
    fs::FileStatus read_status;
    if (!file.status(read_status)) outcome.identity = identity_of(read_status);
    return outcome;
}

ReadOutcome read_mission_bytes(MissionDocument& doc, std::string_view bytes) {
    MemorySource source(bytes);
    return read_lines(doc, source, memory_chunk, bytes.size());
}

// -- Writing ---------------------------------------------------------------------

FileFailure write_failure(const fs::Error& error) {
    switch (error.code) {
    case fs::Errc::not_found:
    case fs::Errc::not_a_folder: return make_failure(FailureKind::path_not_found, error);
    case fs::Errc::no_space: return make_failure(FailureKind::disk_full, error);
    case fs::Errc::access_denied:
    case fs::Errc::read_only: return make_failure(FailureKind::cannot_open, error);
    default: return make_failure(FailureKind::write_error, error);
    }
}

namespace {

bool same_file(const fs::FileStatus& a, const fs::FileStatus& b) {
    return a.identity.device == b.identity.device && a.identity.inode == b.identity.inode;
}

// Errors of making or placing the copy that mean only that the folder takes no
// new file (or that the name cannot be replaced), while the file itself may
// still be writable.
bool folder_refuses(const fs::Error& error) {
    switch (error.code) {
    case fs::Errc::access_denied:
    case fs::Errc::read_only:
    case fs::Errc::busy:
    case fs::Errc::cross_device: return true;
    default: return false;
    }
}

// A complete copy beside the target; the caller gives it its attributes and
// syncs it.
fs::Error write_copy(fs::Copy& copy, const std::string& target, const std::string& bytes) {
    if (fs::Error error = fs::make_copy_beside(target, copy)) return error;
    return copy.file.write_all(bytes);
}

std::optional<FileFailure> save_new_file(const std::string& target, const std::string& bytes) {
    fs::Copy copy;
    fs::Error error = write_copy(copy, target, bytes);
    if (!error) error = fs::set_mode(copy, fs::new_file_mode());
    if (!error) error = copy.file.sync();
    if (error) {
        fs::discard_copy(copy);
        return write_failure(error);
    }
    if (fs::Error placed = fs::place_copy(copy, target, fs::Placing::new_name)) {
        if (placed.code == fs::Errc::exists) placed.code = fs::Errc::access_denied;
        return write_failure(placed);
    }
    return std::nullopt;
}

// Overwrites the file's contents through its open descriptor. Its old
// contents go into a backup first, so that a save cut short leaves a whole copy
// of them. The room for the new contents is then reserved; when the disk
// cannot give it, the file is cut back to its old size and keeps its old
// contents. A write that fails after that (a failing disk) is reported, and
// the backup stays for the user to restore.
std::optional<FileFailure> write_in_place(const std::string& target, fs::File& file, const fs::FileStatus& status,
                                          const std::string& bytes) {
    KeptBackup kept;
    if (auto failure = keep_backup(target, status, bytes, kept)) return failure;
    const auto size = static_cast<std::int64_t>(bytes.size());
    if (size > status.identity.size) {
        if (fs::Error error = file.reserve(size)) {
            [[maybe_unused]] fs::Error ignored = file.truncate(status.identity.size);
            drop_kept(kept);
            return write_failure(error);
        }
    }
    fs::Error error = file.write_all(bytes);
    if (!error) error = file.truncate(size);
    if (!error) error = file.sync();
    if (error) return write_failure(error);
    drop_kept(kept);
    return std::nullopt;
}

std::optional<FileFailure> save_existing_file(const std::string& target, const std::string& bytes) {
    // A file another program holds busy or locked, or one we may not write, is
    // reported as already open. Opening neither truncates nor waits.
    fs::File file;
    fs::FileStatus status;
    if (fs::Error error = fs::open_to_write(target, file, status)) {
        if (error.code == fs::Errc::not_regular) return not_regular(status.kind);
        if (error.code == fs::Errc::busy || error.code == fs::Errc::access_denied)
            return make_failure(FailureKind::already_open, error);
        return write_failure(error);
    }
    // A file with other names is written in place so that every name sees the
    // saved document; so is one whose folder takes no new file, or whose owner,
    // mode or extended attributes (an access list among them) the copy cannot
    // take on. Any other file is replaced by the complete copy.
    std::optional<FileFailure> failure;
    bool in_place = status.links > 1;
    if (!in_place) {
        fs::Copy copy;
        fs::FileStatus now;
        if (fs::Error error = write_copy(copy, target, bytes)) {
            in_place = !copy.file.is_open() && folder_refuses(error);
            if (!in_place) failure = write_failure(error);
            fs::discard_copy(copy);
        } else if (fs::take_owner_and_mode(copy, status) || fs::copy_attributes(file, copy)) {
            in_place = true;
            fs::discard_copy(copy);
        } else if (fs::Error unsynced = copy.file.sync()) {
            failure = write_failure(unsynced);
            fs::discard_copy(copy);
        } else if (fs::status_of(target, now) || !same_file(now, status)) {
            // Something else took the name meanwhile: leave it alone.
            failure = make_failure(FailureKind::cannot_open, fs::Error{fs::Errc::exists, std::strerror(EEXIST)});
            fs::discard_copy(copy);
        } else if (fs::Error placed = fs::place_copy(copy, target, fs::Placing::replace)) {
            in_place = folder_refuses(placed);
            if (!in_place) failure = write_failure(placed);
        }
    }
    if (in_place) failure = write_in_place(target, file, status, bytes);
    if (fs::Error closed = file.close(); closed && !failure && in_place) failure = write_failure(closed);
    return failure;
}

} // namespace

std::string serialize_mission(const MissionDocument& doc) {
    std::string bytes;
    size_t total = 0;
    for (int i = 1; i <= doc.line_count; ++i) total += doc.line(i).size() + 2;
    bytes.reserve(total);
    put_mission_bytes(doc, [&bytes](std::string_view text) { bytes += text; });
    return bytes;
}

std::optional<DiskIdentity> disk_identity(const std::string& path) {
    std::string target;
    fs::FileStatus status;
    if (fs::resolve_links(path, target) || fs::status_of(target, status) || status.kind != fs::FileKind::regular)
        return std::nullopt;
    return identity_of(status);
}

std::optional<FileFailure> special_file_failure(const std::string& path) {
    std::string target;
    fs::FileStatus status;
    if (!fs::resolve_links(path, target) && !fs::status_of(target, status) && status.kind != fs::FileKind::regular)
        return not_regular(status.kind);
    return std::nullopt;
}

std::optional<FileFailure> write_mission_file(const MissionDocument& doc, const std::string& path) {
    std::string target;
    if (fs::Error error = fs::resolve_links(path, target)) return write_failure(error);
    // What is written can always be read again: a document whose bytes would
    // pass the reader's cap is refused, and the file keeps what it held.
    const std::string bytes = serialize_mission(doc);
    if (static_cast<long long>(bytes.size()) > mission_size_cap) return make_failure(FailureKind::save_over_size_cap);
    fs::FileStatus status;
    if (fs::Error error = fs::status_of(target, status)) {
        if (error.code != fs::Errc::not_found) return write_failure(error);
        return save_new_file(target, bytes);
    }
    if (status.kind != fs::FileKind::regular) return not_regular(status.kind);
    return save_existing_file(target, bytes);
}

} // namespace morvex
