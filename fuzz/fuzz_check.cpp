// Feeds arbitrary bytes through the mission checker: every finding names a
// line of the document and a level it holds, its severity is its code's, its
// message stays on one line, and the rules about objects and references speak
// only of lines that carry what they look for.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_check_at.h"
#include "mission_check.h"
#include "mission_document.h"
#include "script_format.h"

using namespace morvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MissionDocument doc;
    const ReadOutcome outcome = read_mission_bytes(doc, std::string_view(reinterpret_cast<const char*>(data), size));
    if (!outcome.ok()) return 0;
    const std::vector<Finding> all = check_mission(doc);
    size_t per_level = 0;
    for (int t = 0; t < level_count; ++t) {
        const std::string_view tag = level_tags[static_cast<size_t>(t)];
        const std::vector<Finding> level = check_level(doc, tag);
        check(outcome.levels[static_cast<size_t>(t)] || level.empty());
        per_level += level.size();
    }
    check(per_level == all.size());
    int last_line = 0;
    for (const Finding& f : all) {
        check(f.line >= 1 && f.line <= doc.line_count);
        check(f.line >= last_line);
        last_line = f.line;
        check(static_cast<int>(f.code) >= 0 && static_cast<int>(f.code) < check_code_count);
        check(f.severity == code_severity(f.code));
        check(level_tag_index(f.level).has_value());
        for (char c : f.message) check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
        const std::string_view line = doc.line(f.line);
        if (f.code == CheckCode::bad_coordinates || f.code == CheckCode::off_map) check(object_kind_of(line).has_value());
        if (f.code == CheckCode::missing_statement)
            check(contains(line, " TRIGGER ") || contains(line, " CARTRIGGER "));
        if (f.code == CheckCode::missing_object)
            check(contains(line, " CARTRIGGER ") || contains(line, " POWERUP_ON "));
        if (f.code == CheckCode::lone_lf) check(contains(line, "\n"));
        if (f.code == CheckCode::tag_repeated) check(contains(line, f.level));
    }
    return 0;
}
