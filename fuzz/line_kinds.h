#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mission_document.h"
#include "script_format.h"

// Each line's object kind as the level scan reads it: from its text outside
// comments. Entry i is line i; entries 0 and line_count + 1 hold none.
inline std::vector<std::optional<morvex::ObjectKind>> line_kinds(const morvex::MissionDocument& doc) {
    std::vector<std::optional<morvex::ObjectKind>> kinds(static_cast<size_t>(doc.line_count) + 2);
    bool open = false;
    std::string scratch;
    for (int i = 1; i <= doc.line_count; ++i) {
        const morvex::CommentCut cut = morvex::cut_comments(doc.line(i), open, scratch);
        open = cut.open_after;
        kinds[static_cast<size_t>(i)] = morvex::object_kind_of(cut.text);
    }
    return kinds;
}
