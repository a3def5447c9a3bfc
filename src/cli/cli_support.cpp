#include "cli_support.h"

#include <cstdio>

#include "file_system.h"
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
    ReadOutcome outcome = read_mission_file(doc, path);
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

std::optional<LevelScan> scan_or_report(MissionDocument& doc, const std::string& path, const std::string& tag) {
    if (!read_or_report(doc, path)) return std::nullopt;
    LevelScan scan = scan_level(doc, tag);
    if (!scan.level_line) {
        fail("Level " + tag + " not found");
        return std::nullopt;
    }
    return scan;
}

LevelState level_state(LevelScan scan, const std::string& tag) { return loaded_level(tag, std::move(scan)); }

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
    const std::string bytes = serialize_mission(doc);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return std::fflush(stdout) == 0 ? exit_ok : exit_failure;
}

void print_line(std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fputc('\n', stdout);
}

} // namespace morvex::cli
