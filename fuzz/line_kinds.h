#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mission_document.h"
#include "script_format.h"

// Each line's object kind as the level scan reads it: from its text outside
// comments. Entry i is line i, for lines 1 up to `last` (line_count when not
// given); entries 0 and last + 1 hold none.
// Built without coverage counters: the loop is the fuzz target's own.
__attribute__((no_sanitize("coverage"))) inline std::vector<std::optional<morvex::ObjectKind>> line_kinds(const morvex::MissionDocument& doc, int last = -1) {
    if (last < 0 || last > doc.line_count) last = doc.line_count;
    std::vector<std::optional<morvex::ObjectKind>> kinds(static_cast<size_t>(last) + 2);
    bool open = false;
    std::string scratch;
    for (int i = 1; i <= last; ++i) {
        const morvex::CommentCut cut = morvex::cut_comments(doc.line(i), open, scratch);
        open = cut.open_after;
        kinds[static_cast<size_t>(i)] = morvex::object_kind_of(cut.text);
    }
    return kinds;
}
