// Feeds arbitrary bytes through reading, the level scan of every tag, the
// program listing, the line edits and writing. One document is reused across
// inputs, so lines left by an earlier, longer input are scanned as well.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "level.h"
#include "mission_document.h"
#include "script_format.h"

using namespace morvex;

namespace {

MissionDocument& document() {
    static MissionDocument doc;
    return doc;
}

const std::string& out_path() {
    static const std::string path = [] {
        std::string pattern = "/tmp/morvex-fuzz-XXXXXX";
        int fd = ::mkstemp(pattern.data());
        if (fd >= 0) ::close(fd);
        return pattern;
    }();
    return path;
}

void check_at(bool ok, int line) {
    if (ok) return;
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
}
#define check(ok) check_at((ok), __LINE__)

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MissionDocument& doc = document();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ReadOutcome outcome = read_mission_bytes(doc, bytes);
    if (!outcome.ok()) {
        check(doc.line_count == 0);
        return 0;
    }
    for (int t = 0; t < level_count; ++t) {
        if (!outcome.levels[static_cast<size_t>(t)]) continue;
        const std::string_view tag = level_tags[static_cast<size_t>(t)];
        LevelScan scan = scan_level(doc, tag);
        for (const ScannedObject& object : scan.objects) {
            check(object.line >= 1 && object.line <= line_limit);
            numeric_value(doc.line(object.line));
        }
        if (!scan.level_line) continue;
        for (int line : program_listing(doc, *scan.level_line)) check(line >= 1 && line <= line_limit);
        HighestNumber highest = find_highest_number(doc, *scan.level_line, 0);
        if (!scan.objects.empty() && doc.line_count < line_limit) {
            LevelState level;
            level.object_tables = scan.object_tables;
            const int first = scan.objects.front().line;
            // As the editor does, a new line goes inside the document even when
            // the level runs on into lines an earlier file left above line_count.
            const int lines_before = doc.line_count;
            const int at = std::min(highest.holder.value_or(*scan.level_line) + 1, doc.line_count + 1);
            insert_line_at(doc, level.object_tables, at, "1 (0,0,4) PLAYER 0 0");
            check(doc.line_count == lines_before + 1);
            check(remove_line_at(doc, level.object_tables, at));
            check(doc.line_count == lines_before);
            // The numbers the document kept through the two edits are the ones
            // a walk of the edited level finds.
            const HighestNumber kept = level_numbers(doc, *scan.level_line).objects;
            const HighestNumber walked = find_highest_number(doc, *scan.level_line, 0);
            check(kept.highest == walked.highest && kept.holder == walked.holder && kept.marker == walked.marker);
            // Entries naming those leftover lines must still name a line of
            // their kind as well.
            for (int kind = 1; kind <= kind_count; ++kind)
                for (int line : level.object_tables.of(kind)) check(object_kind_of(doc.line(line)) == kind);
            // A line above line_count cannot be removed.
            check(!remove_line_at(doc, level.object_tables, doc.line_count + 1));
            check(doc.line_count == lines_before);
            rewrite_coordinates(doc, first, whole_value(scan.objects.front().x), 7);
        }
    }
    // What a save writes reads back as the same lines.
    const std::string written = serialize_mission(doc);
    static MissionDocument again;
    if (doc.line_count > 0) {
        check(read_mission_bytes(again, written).ok());
        check(again.line_count == doc.line_count);
        for (int i = 1; i <= doc.line_count; ++i) check(again.line(i) == doc.line(i));
    }
    if (size % 16 == 0) check(!write_mission_file(doc, out_path()));
    return 0;
}
