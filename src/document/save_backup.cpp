/*
 * Keeps a whole copy of a file while a save replaces its contents, and uses that copy after a save
 * that was cut short. keep_backup writes a header, holding the path, the old size and the new size
 * and checksum, followed by the old bytes. find_backup and backups_in_user_folder pass each
 * candidate to examine, which compares the file with both versions to tell how far the save came.
 * restore_backup puts the old bytes back and then removes the backup, while drop_kept removes one
 * that is no longer needed.
 */
#include "save_backup.h"

#include <cstdio>

#include "file_failure.h"
#include "file_system.h"

namespace morvex {

namespace {

// parse_header wants exactly these bytes at the start, so a change here makes backups already on
// disk unreadable.
constexpr std::string_view backup_magic = "Morvex2 save backup\n";
constexpr std::string_view backup_suffix = ".morvex-backup";
// The longest name most file systems take.
constexpr size_t longest_name = 255;
constexpr size_t chunk = 1 << 20;

std::string hex(std::uint64_t value) {
    // Sixteen digits and the closing zero. The leading zeros keep the width fixed, in the header
    // and in file names alike.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// ".NAME.morvex-backup" beside the file, when the name fits.
std::optional<std::string> beside_name(const std::string& target) {
    const std::string leaf = fs::leaf_of(target);
    // The dot and the suffix take 15 bytes, so a name of up to 240 bytes fits.
    if (leaf.size() + 1 + backup_suffix.size() > longest_name) return std::nullopt;
    return fs::path_in(fs::folder_of(target), "." + leaf + std::string(backup_suffix));
}

// In the user's backup folder, named by the checksum of the file's absolute
// path; the folder is made only for a save (`make_missing`).
std::optional<std::string> user_folder_name(const std::string& absolute, bool make_missing) {
    const std::string folder = fs::user_backup_folder(make_missing);
    if (folder.empty()) return std::nullopt;
    return fs::path_in(folder, hex(content_checksum(absolute)) + std::string(backup_suffix));
}

struct Header {
    std::string file;
    std::int64_t old_size = 0;
    std::int64_t new_size = 0;
    std::uint64_t new_checksum = 0;
    size_t length = 0; // bytes of the header itself
};

// For the path /a/b.c the lines after the magic read "file 6 /a/b.c" and "old 10 new 12" with the
// checksum behind. The path's length comes before it, so a path holding spaces or a line break is
// read back whole.
std::string header_text(const std::string& file, std::int64_t old_size, std::string_view new_bytes) {
    return std::string(backup_magic) + "file " + std::to_string(file.size()) + " " + file + "\n" + "old " +
           std::to_string(old_size) + " new " + std::to_string(new_bytes.size()) + " " +
           hex(content_checksum(new_bytes)) + "\n";
}

// One read may give fewer bytes than asked for, hence the loop. An error or the file's end before
// `count` bytes answers false and leaves `into` partly filled; what it held before is lost either
// way.
bool read_exactly(fs::File& file, std::string& into, size_t count) {
    into.resize(count);
    size_t done = 0;
    fs::Error error;
    while (done < count) {
        const long got = file.read(into.data() + done, count - done, error);
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

std::optional<Header> parse_header(std::string_view text) {
    if (!text.starts_with(backup_magic)) return std::nullopt;
    size_t at = backup_magic.size();
    Header h;
    unsigned long long path_length = 0;
    int used = 0;
    // sscanf needs a closing zero, which a string_view does not promise. 32 bytes are ample for
    // the word, the spaces and a length of at most five digits.
    const std::string rest(text.substr(at, 32));
    if (std::sscanf(rest.c_str(), "file %llu %n", &path_length, &used) != 1 || used == 0) return std::nullopt;
    at += static_cast<size_t>(used);
    // The limit on the length is tested first, which keeps the sum after it from overflowing, and
    // the sum is tested before the byte at that place is looked at.
    if (path_length > 65536 || at + path_length + 1 > text.size() || text[at + path_length] != '\n') return std::nullopt;
    h.file = std::string(text.substr(at, path_length));
    at += path_length + 1;
    const size_t end = text.find('\n', at);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string sizes(text.substr(at, end - at));
    long long old_size = 0, new_size = 0;
    unsigned long long checksum = 0;
    if (std::sscanf(sizes.c_str(), "old %lld new %lld %16llx", &old_size, &new_size, &checksum) != 3 || old_size < 0 ||
        new_size < 0)
        return std::nullopt;
    h.old_size = old_size;
    h.new_size = new_size;
    h.new_checksum = checksum;
    // Counts the line break that ends the sizes, so the old bytes start exactly here.
    h.length = end + 1;
    return h;
}

// The backup's header, read from its start; the file is left after it.
std::optional<Header> read_header(fs::File& file) {
    std::string head;
    fs::Error error;
    // Room for the magic, the longest path parse_header accepts (65536 bytes) and the sizes. For a
    // short path the read runs on into the old bytes, which parse_header leaves alone.
    head.resize(backup_magic.size() + 70000);
    size_t done = 0;
    for (;;) {
        const long got = file.read(head.data() + done, head.size() - done, error);
        if (got <= 0) break;
        done += static_cast<size_t>(got);
        if (done == head.size()) break;
    }
    head.resize(done);
    return parse_header(head);
}

std::optional<std::string> whole_contents(const std::string& path, fs::FileStatus& status) {
    fs::File file;
    if (fs::open_to_read(path, file, status)) return std::nullopt;
    std::string bytes;
    // The size is the one seen at opening; a file that gives fewer bytes than that counts as
    // unreadable.
    if (!read_exactly(file, bytes, static_cast<size_t>(status.identity.size))) return std::nullopt;
    return bytes;
}

std::optional<FoundBackup> examine(const std::string& backup, const std::string& target, bool must_name_target) {
    fs::File file;
    fs::FileStatus status;
    if (fs::open_to_read(backup, file, status)) return std::nullopt;
    const std::optional<Header> header = read_header(file);
    // A backup has to be exactly as long as its header claims: a 70-byte header with an old size
    // of 100 needs 170 bytes. One that was cut off or has extra bytes is passed over.
    if (!header || static_cast<std::int64_t>(header->length) + header->old_size != status.identity.size)
        return std::nullopt;
    // In the user's folder the name is only a checksum of the path, which two paths could share,
    // so there the path in the header decides.
    if (must_name_target && header->file != target) return std::nullopt;
    // Mixed is the answer until a comparison proves otherwise, so it also stands for a file that
    // cannot be read. An empty target means that the header says which file it is.
    FoundBackup found{target.empty() ? header->file : target, backup, BackupState::file_is_mixed};
    fs::FileStatus now;
    const std::optional<std::string> current = whole_contents(found.file, now);
    if (!current) return found;
    // The cheap size test spares the checksum in many cases. When the old and new contents are
    // equal, this test comes first and the answer is file_is_new.
    if (static_cast<std::int64_t>(current->size()) == header->new_size && content_checksum(*current) == header->new_checksum) {
        found.state = BackupState::file_is_new;
        return found;
    }
    std::string old;
    fs::File again;
    // The first handle has already read past the header, so the backup is opened again. The first
    // read only skips the header: the second one replaces its bytes in `old`.
    if (!fs::open_to_read(backup, again, status) && read_exactly(again, old, header->length) &&
        read_exactly(again, old, static_cast<size_t>(header->old_size)) && old == *current)
        found.state = BackupState::file_is_old;
    return found;
}

// Gives back the path as it came when it cannot be resolved. find_backup derives the backup's name
// from this result, while keep_backup does not resolve links itself, so its target must come with
// links already resolved for the two to agree.
std::string resolved_absolute(const std::string& path) {
    std::string target, absolute;
    if (fs::resolve_links(path, target) || fs::absolute_path(target, absolute)) return path;
    return absolute;
}

// Writes the backup as a copy beside `name` and puts it there.
fs::Error write_backup_at(const std::string& name, const std::string& header, fs::File& old, std::int64_t old_size) {
    fs::Copy copy;
    fs::Error error = fs::make_copy_beside(name, copy);
    if (!error) error = copy.file.write_all(header);
    std::string buffer(chunk, '\0');
    for (std::int64_t done = 0; !error && done < old_size;) {
        const long got = old.read(buffer.data(), buffer.size(), error);
        if (got <= 0) {
            if (!error) error = {fs::Errc::io, "the file ended early"};
            break;
        }
        // The old bytes follow the header: with a 70-byte header and a full first chunk, the
        // second chunk goes to 70 + 1048576 = 1048646.
        error = copy.file.write_all(std::string_view(buffer.data(), static_cast<size_t>(got)),
                                    static_cast<std::int64_t>(header.size()) + done);
        done += got;
    }
    // Only the owner may read or write the backup, whatever the original file allows.
    if (!error) error = fs::set_mode(copy, 0600);
    // Synced before it is placed, so that the name does not come to stand for contents still on
    // their way to the disk.
    if (!error) error = copy.file.sync();
    if (error) {
        fs::discard_copy(copy);
        return error;
    }
    return fs::place_copy(copy, name, fs::Placing::replace);
}

} // namespace

// The result is stored in headers and in the names of backups in the user's folder, so another
// formula would no longer find or match existing ones. The cast matters where char is signed: a
// byte above 127 would otherwise flip the upper bits as well. Empty input gives the starting
// value.
std::uint64_t content_checksum(std::string_view bytes) {
    std::uint64_t hash = 1469598103934665603ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::optional<FileFailure> keep_backup(const std::string& target, const fs::FileStatus& status,
                                       std::string_view new_bytes, KeptBackup& kept) {
    std::string absolute;
    if (fs::Error error = fs::absolute_path(target, absolute)) return write_failure(error);
    const std::string header = header_text(absolute, status.identity.size, new_bytes);
    // This error is what remains when neither place offers a name: the file's own name is too long
    // and there is no user folder.
    fs::Error error{fs::Errc::name_too_long, {}};
    for (const std::optional<std::string>& name : {beside_name(target), user_folder_name(absolute, true)}) {
        if (!name) continue;
        // Opened anew for each place, because a failed attempt may have read part of it. A failed
        // write moves on to the next place, but a file that cannot be opened or is no longer the
        // same one ends the save's backup at once.
        fs::File old;
        fs::FileStatus now;
        if (fs::Error opened = fs::open_to_read(target, old, now)) return write_failure(opened);
        if (now.identity.device != status.identity.device || now.identity.inode != status.identity.inode)
            return make_failure(FailureKind::cannot_open, {fs::Errc::exists, "the file changed during the save"});
        error = write_backup_at(*name, header, old, now.identity.size);
        if (!error) {
            kept.path = *name;
            return std::nullopt;
        }
    }
    return write_failure(error);
}

void drop_kept(const KeptBackup& kept) {
    // An empty path means that no backup was kept. A failed removal is not reported.
    if (!kept.path.empty()) [[maybe_unused]] fs::Error ignored = fs::remove_file(kept.path);
}

// Looks in the order in which keep_backup tries the places. A backup beside the file that examine
// turns down does not end the search, and looking does not create the user's folder.
std::optional<FoundBackup> find_backup(const std::string& path) {
    const std::string target = resolved_absolute(path);
    if (const auto beside = beside_name(target))
        if (auto found = examine(*beside, target, false)) return found;
    if (const auto user = user_folder_name(target, false))
        if (auto found = examine(*user, target, true)) return found;
    return std::nullopt;
}

std::vector<FoundBackup> backups_in_user_folder() {
    std::vector<FoundBackup> found;
    const std::string folder = fs::user_backup_folder(false);
    if (folder.empty()) return found;
    for (const std::string& name : fs::folder_names(folder)) {
        if (!name.ends_with(backup_suffix)) continue;
        if (auto one = examine(fs::path_in(folder, name), {}, false)) found.push_back(std::move(*one));
    }
    return found;
}

std::optional<FileFailure> restore_backup(const FoundBackup& found) {
    fs::FileStatus backup_status;
    // The whole backup is in memory and its header parsed before the file is opened for writing,
    // so an unreadable backup leaves the file as it was.
    const std::optional<std::string> backup = whole_contents(found.backup, backup_status);
    const std::optional<Header> header = backup ? parse_header(*backup) : std::nullopt;
    if (!header) return make_failure(FailureKind::read_error, {fs::Errc::io, "the backup cannot be read"});
    const std::string_view old = std::string_view(*backup).substr(header->length);
    fs::File file;
    fs::FileStatus status;
    if (fs::Error error = fs::open_to_write(found.file, file, status)) {
        if (error.code == fs::Errc::not_regular) return not_regular(status.kind);
        return write_failure(error);
    }
    fs::Error error = file.reserve(static_cast<std::int64_t>(old.size()));
    if (!error) error = file.write_all(old);
    // Writing alone would leave a longer file's tail: with 100 old bytes over a file of 120, the
    // last 20 have to go.
    if (!error) error = file.truncate(static_cast<std::int64_t>(old.size()));
    if (!error) error = file.sync();
    if (!error) error = file.close();
    if (error) return write_failure(error);
    // Reached only after the sync and the close succeeded. After an earlier error the backup
    // stays, so the restore can be tried again.
    drop_backup(found);
    return std::nullopt;
}

void drop_backup(const FoundBackup& found) { [[maybe_unused]] fs::Error ignored = fs::remove_file(found.backup); }

std::string backup_message(const FoundBackup& found) {
    switch (found.state) {
    case BackupState::file_is_mixed:
        return "A save of " + found.file + " was stopped part-way: the file is not whole. " + found.backup +
               " holds it whole, as it was before that save.";
    case BackupState::file_is_new:
        return "A save of " + found.file + " was stopped after the file was written: the file is whole. " +
               found.backup + " holds it as it was before that save.";
    // Leaves the switch for the last return, which also serves a value outside the three states.
    case BackupState::file_is_old: break;
    }
    return "A save of " + found.file + " was stopped before it wrote anything: the file is whole, and so is " +
           found.backup + ".";
}

} // namespace morvex
