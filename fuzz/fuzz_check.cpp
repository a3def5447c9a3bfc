// Feeds arbitrary bytes through the mission checker: every finding names a
// line of the document and a level it holds, its severity is its code's, its
// message stays on one line, and the rules about objects and references speak
// only of lines that carry what they look for.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_check_at.h"
#include "mission_check.h"
#include "mission_document.h"
#include "script_format.h"
#include "script_model.h"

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
    // Each line's text outside comments, as the checker reads it.
    std::vector<std::string> outside(static_cast<size_t>(doc.line_count) + 1);
    bool open = false;
    for (int i = 1; i <= doc.line_count; ++i) {
        std::string scratch;
        const CommentCut cut = cut_comments(doc.line(i), open, scratch);
        outside[static_cast<size_t>(i)] = std::string(cut.text);
        open = cut.open_after;
    }
    int last_line = 0;
    for (const Finding& f : all) {
        check(f.line >= 1 && f.line <= doc.line_count);
        check(f.line >= last_line);
        last_line = f.line;
        check(static_cast<int>(f.code) >= 0 && static_cast<int>(f.code) < check_code_count);
        // A number used twice that nothing refers to is only a warning.
        check(f.severity == code_severity(f.code) ||
              (f.code == CheckCode::duplicate_number && f.severity == Severity::warning));
        check(level_tag_index(f.level).has_value());
        for (char c : f.message) check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
        const std::string_view line = doc.line(f.line);
        const std::string_view text = outside[static_cast<size_t>(f.line)];
        // Nothing is reported on a line that is all comment, but an unclosed "{" and a line feed.
        const bool all_comment = text != line && text.find_first_not_of(" \t\n") == std::string_view::npos;
        if (all_comment) check(f.code == CheckCode::unclosed_comment || f.code == CheckCode::lone_lf);
        if (f.code == CheckCode::bad_coordinates || f.code == CheckCode::off_map) check(object_kind_of(text).has_value());
        if (f.code == CheckCode::missing_statement || f.code == CheckCode::missing_object ||
            f.code == CheckCode::forward_reference || f.code == CheckCode::value_count) {
            // Only a line whose keyword one of the tables holds.
            const ScriptModel model = ScriptModel::build(doc, f.level);
            check(model.line(f.line).rule() != nullptr);
        }
        if (f.code == CheckCode::unclosed_comment) check(contains(line, "{"));
        if (f.code == CheckCode::lone_lf) check(contains(line, "\n"));
        if (f.code == CheckCode::tag_repeated || f.code == CheckCode::tag_twice) check(contains(text, f.level));
    }
    return 0;
}
