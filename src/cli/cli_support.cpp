#include "cli_support.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "file_system.h"
#include "level_walk.h"
#include "mission_bytes.h"
#include "save_backup.h"

namespace morvex::cli {

void print_error(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
}

int usage_error(const std::string& usage) {
    print_error("usage: morvex2-cli " + usage);
    return exit_usage;
}

int fail(const std::string& message) {
    print_error(message);
    return exit_failure;
}

namespace {

std::string special_file_message(const std::string& path, const FileFailure& failure, bool writing) {
    return path + " is " + failure.detail + ", not a regular file: nothing was " + (writing ? "written" : "read");
}

} // namespace

bool refuse_special_file(const std::string& path, bool writing) {
    const std::optional<FileFailure> failure = special_file_failure(path);
    if (failure) fail(special_file_message(path, *failure, writing));
    return failure.has_value();
}

bool refuse_picture_target(const std::string& path) {
    const std::optional<FileFailure> failure = special_file_failure(path);
    // A character device (standard output, /dev/null) takes a picture as a stream.
    std::string target;
    fs::FileStatus status;
    if (!failure || (!fs::resolve_links(path, target) && !fs::status_of(target, status) &&
                     status.kind == fs::FileKind::character_device))
        return false;
    fail(special_file_message(path, *failure, true));
    return true;
}

std::optional<LevelPresence> read_or_report(MissionDocument& doc, const std::string& path) {
    // A save of this file that was cut short: which copy is whole.
    if (const std::optional<FoundBackup> found = find_backup(path)) fail(backup_message(*found));
    // The tool reads a file and is done: the large pages' fewer faults are
    // much of its time on a big file.
    ReadOutcome outcome = read_mission_file(doc, path, ReadMemory::large_pages);
    if (outcome.ok()) return outcome.levels;
    switch (outcome.failure->kind) {
    case FailureKind::too_large:
        for (const std::string& message : too_large_messages(path, "Morvex2")) fail(message);
        break;
    case FailureKind::over_size_cap: fail(over_size_cap_message(path)); break;
    case FailureKind::not_regular_file: fail(special_file_message(path, *outcome.failure, false)); break;
    default: fail(error_message(*outcome.failure));
    }
    return std::nullopt;
}

namespace {

std::optional<LevelState> found_or_report(LevelScan scan, const std::string& tag) {
    if (!scan.level_line) {
        fail("Level " + tag + " not found");
        return std::nullopt;
    }
    return loaded_level(tag, std::move(scan));
}

} // namespace

std::optional<LevelState> header_or_report(MissionDocument& doc, const std::string& path, const std::string& tag) {
    if (!read_or_report(doc, path)) return std::nullopt;
    LevelScan scan;
    scan.level_line = find_level_line(doc, tag);
    return found_or_report(std::move(scan), tag);
}

std::optional<HeaderAndNumbers> header_and_numbers_or_report(MissionDocument& doc, const std::string& path,
                                                             const std::string& tag) {
    if (!read_or_report(doc, path)) return std::nullopt;
    std::optional<UncommentedLevel> walked = walk_uncommented_level(doc, tag);
    LevelScan scan;
    scan.level_line = walked ? walked->level_line : find_level_line(doc, tag);
    std::optional<LevelState> level = found_or_report(std::move(scan), tag);
    if (!level) return std::nullopt;
    HeaderAndNumbers found{std::move(*level), std::nullopt};
    if (walked) found.uncommented_numbers = std::move(walked->numbers);
    return found;
}

std::optional<LevelState> objects_up_to_or_report(MissionDocument& doc, const std::string& path,
                                                  const std::string& tag, ObjectKind kind, long long index) {
    if (!read_or_report(doc, path)) return std::nullopt;
    LevelScan scan;
    std::vector<int>& table = scan.object_tables.of(kind);
    scan.level_line = walk_object_part(doc, tag, [&](ObjectKind seen, int line, std::string_view) {
        if (seen != kind) return true;
        table.push_back(line);
        return static_cast<long long>(table.size()) != index;
    }).level_line;
    return found_or_report(std::move(scan), tag);
}

std::optional<std::string> level_tag_argument(const std::string& text) {
    if (level_tag_index(text)) return text;
    return std::nullopt;
}

bool take_output_option(Args& args, std::optional<std::string>& out) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "-o") continue;
        if (i + 1 >= args.size()) return false;
        out = args[i + 1];
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        return true;
    }
    return true;
}

int emit_document(const MissionDocument& doc, const std::optional<std::string>& out) {
    if (out) {
        if (auto failure = write_mission_file(doc, *out)) {
            if (failure->kind == FailureKind::not_regular_file)
                return fail(special_file_message(*out, *failure, true));
            if (failure->kind == FailureKind::save_over_size_cap) return fail(save_over_size_cap_message(*out));
            return fail(error_message(*failure));
        }
        return exit_ok;
    }
    print_document(doc);
    return flush_output() ? exit_ok : exit_failure;
}

void print_document(const MissionDocument& doc) {
    // The bytes put_mission_bytes gives, in runs: lines that lie one after the
    // other in the document's store, each followed there by its CR LF (as the
    // lines of the file read do), go out as one piece instead of a line and a
    // line end at a time. The two bytes after a line are looked at only when
    // the run holds a byte before them and the next line a byte after them.
    const int count = doc.line_count;
    const bool last_bare = last_line_bare(doc);
    const char* run = nullptr;
    std::size_t run_size = 0;
    auto put_run = [&run, &run_size] {
        if (run_size) print_bytes(std::string_view(run, run_size));
    };
    for (int i = 1; i <= count; ++i) {
        const std::string_view line = doc.line(i);
        if (run_size == 0 || line.data() != run + run_size) {
            put_run();
            run = line.data();
            run_size = 0;
        }
        run_size += line.size();
        if (i == count && last_bare) break;
        const char* after = run + run_size;
        if (i < count && run_size > 0) {
            const std::string_view next = doc.line(i + 1);
            if (!next.empty() && next.data() == after + 2 && after[0] == '\r' && after[1] == '\n') {
                run_size += 2;
                continue;
            }
        }
        put_run();
        print_bytes(std::string_view("\r\n", 2));
        run = nullptr;
        run_size = 0;
    }
    put_run();
}

namespace {

// Untouched until used, so that a short output takes no more pages than it fills.
constexpr std::size_t output_size = std::size_t{1} << 18;
char output_buffer[output_size];
std::size_t output_fill = 0;
bool output_failed = false;
int output_errno = 0; // what the system said of the first failed write

void note_failed_write() {
    if (!output_failed) output_errno = errno;
    output_failed = true;
}

void write_out(const char* bytes, std::size_t n) {
    if (n && std::fwrite(bytes, 1, n, stdout) != n) note_failed_write();
}

void drain_output() {
    write_out(output_buffer, output_fill);
    output_fill = 0;
}

} // namespace

char* output_room(std::size_t most) {
    if (output_size - output_fill < most) drain_output();
    return output_fill + most <= output_size ? output_buffer + output_fill : nullptr;
}

void output_used(std::size_t n) { output_fill += n; }

void print_bytes(std::string_view bytes) {
    if (output_size - output_fill < bytes.size()) {
        drain_output();
        // Larger than the whole buffer: straight out.
        if (bytes.size() > output_size) return write_out(bytes.data(), bytes.size());
    }
    std::memcpy(output_buffer + output_fill, bytes.data(), bytes.size());
    output_fill += bytes.size();
}

void print_line(std::string_view bytes) {
    print_bytes(bytes);
    print_bytes("\n");
}

bool flush_output() {
    drain_output();
    if (std::fflush(stdout) != 0) note_failed_write();
    return !output_failed;
}

std::string output_error() { return output_errno ? std::strerror(output_errno) : "the write failed"; }

} // namespace morvex::cli
