#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "byte_scan.h"
#include "level.h"
#include "mission_document.h"
#include "object_kind.h"
#include "script_format.h"

// The level loader's walk of a level's object part, for readers that want
// less than a whole scan_level: the header line alone, or the object lines one
// at a time without keeping them. scan_level is this walk with every object
// kept.
namespace morvex {

// What the walk found: the header line as the loader takes it (the last line
// holding the tag before the object part's end marker), nothing when no line
// holds the tag. `stopped`: the visitor ended the walk, so a later line may
// still move the header.
struct ObjectPartWalk {
    std::optional<int> level_line;
    bool stopped = false;
};

namespace detail {

// The loader's pass over the lines of level `tag`: from the first line holding
// the tag outside comments (a later line holding it again moves the header
// there) up to the line before the object part's first end marker. `line(i,
// text)` is called for each line from the header on, with its text outside
// comments; it returns false to stop the walk there.
template <class Line>
ObjectPartWalk walk_level_lines(const MissionDocument& doc, std::string_view tag, Line&& line) {
    ObjectPartWalk walk;
    bool open = false;
    std::string scratch;
    const int last = doc.last_used_line();
    for (int i = 1; i <= last; ++i) {
        const std::string_view entry = doc.line(i);
        std::string_view text = entry;
        // Outside a comment, a line holding neither a "{" nor the tag's first
        // byte (nearly every line) is its own text and holds no tag: one look
        // at it for both.
        if (open || tag.empty() || byte_scan::holds_either(entry, '{', tag.front())) {
            const CommentCut cut = cut_comments(entry, open, scratch);
            open = cut.open_after;
            text = cut.text;
            if (contains(text, tag)) walk.level_line = i;
        }
        if (!walk.level_line) continue;
        if (!line(i, text)) {
            walk.stopped = true;
            return walk;
        }
        if (!open && is_end_marker(doc.line(i + 1))) break;
    }
    return walk;
}

} // namespace detail

// Walks the lines of level `tag` as the loader does. Only the text outside
// comments counts. `seen(kind, line, text)` is called for each object line in
// file order with the line's text outside comments (good until the next
// call); it returns false to stop the walk there.
template <class Seen>
ObjectPartWalk walk_object_part(const MissionDocument& doc, std::string_view tag, Seen&& seen) {
    return detail::walk_level_lines(doc, tag, [&](int i, std::string_view entry) {
        const auto kind = object_kind_of(entry);
        return !kind || seen(*kind, i, entry);
    });
}

// The header line alone, as walk_object_part finds it, without looking for objects.
std::optional<int> find_level_line(const MissionDocument& doc, std::string_view tag);

// The header line and the level's numbers (as level_numbers gives them) from
// one walk, where no line from the first up to the program part's end marker
// holds a "{": the lines then read the same with comments cut or not, so the
// walk that finds the header counts the numbers too, and no comment is open
// anywhere in the level. For a caller that keeps no numbers of the level
// (the command-line tool), where finding the header and then the numbers would
// walk the object part twice.
struct UncommentedLevel {
    std::optional<int> level_line; // nothing when no line holds the tag
    LevelNumbers numbers;           // when the level has a header line
};
// Nothing when a line up to the program part's marker (or up to the last line
// in use, when the walk meets no marker) holds a "{".
std::optional<UncommentedLevel> walk_uncommented_level(const MissionDocument& doc, std::string_view tag);

} // namespace morvex
