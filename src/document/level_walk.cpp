#include "level_walk.h"

namespace morvex {

std::optional<int> find_level_line(const MissionDocument& doc, std::string_view tag) {
    std::optional<int> level_line;
    bool open = false;
    std::string scratch;
    const int last = doc.last_used_line();
    for (int i = 1; i <= last; ++i) {
        const CommentCut cut = cut_comments(doc.line(i), open, scratch);
        open = cut.open_after;
        if (contains(cut.text, tag)) level_line = i;
        if (level_line && !open && is_end_marker(doc.line(i + 1))) break;
    }
    return level_line;
}

} // namespace morvex
