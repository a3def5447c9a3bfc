#include "level_walk.h"

#include <limits>

#include "byte_scan.h"
#include "number_index.h"

namespace morvex {

std::optional<int> find_level_line(const MissionDocument& doc, std::string_view tag) {
    return detail::walk_level_lines(doc, tag, [](int, std::string_view) { return true; }).level_line;
}

namespace {

// Lines from `first` on as walk_part reads a part of the level whose lines
// hold no "{": each line's number to `seen`, up to the line before the next
// end marker, whose index is returned. False in `clean` when a line holds a "{".
template <class Seen>
std::optional<int> walk_clean_part(const MissionDocument& doc, int first, Seen&& seen, bool& clean) {
    const int last = std::min(doc.last_used_line(), line_limit - 1);
    for (int i = first; i <= last; ++i) {
        const std::string_view entry = doc.line(i);
        if (entry.find('{') != std::string_view::npos) {
            clean = false;
            return std::nullopt;
        }
        seen(i, is_numbered_line(entry) ? object_number(entry) : std::numeric_limits<double>::quiet_NaN());
        if (is_end_marker(doc.line(i + 1))) return i + 1;
    }
    return std::nullopt;
}

} // namespace

std::optional<UncommentedLevel> walk_uncommented_level(const MissionDocument& doc, std::string_view tag) {
    UncommentedLevel level;
    if (tag.empty()) return std::nullopt;
    // The loader's walk (walk_level_lines) with no comment to cut: the header
    // is the last line holding the tag before the object part's marker, and
    // the object part's numbers count from it on, as walk_part counts them.
    HighestNumber objects{0, std::nullopt, std::nullopt};
    const int last = doc.last_used_line();
    for (int i = 1; i <= last; ++i) {
        const std::string_view entry = doc.line(i);
        // One look at the line for both bytes; most lines hold neither.
        if (byte_scan::holds_either(entry, '{', tag.front())) {
            if (entry.find('{') != std::string_view::npos) return std::nullopt;
            if (contains(entry, tag)) {
                level.level_line = i;
                objects = {0, std::nullopt, std::nullopt};
            }
        }
        if (!level.level_line || i > line_limit - 1) continue;
        if (is_numbered_line(entry)) keep_highest(objects, i, object_number(entry));
        if (is_end_marker(doc.line(i + 1))) {
            objects.marker = i + 1;
            break;
        }
    }
    if (!level.level_line) return level;
    level.numbers.objects = objects;
    if (!objects.marker) return level;
    bool clean = true;
    HighestNumber program{0, std::nullopt, std::nullopt};
    std::vector<double>& numbers = level.numbers.program_numbers;
    program.marker = walk_clean_part(doc, *objects.marker, [&](int i, double number) {
        numbers.push_back(number);
        keep_highest(program, i, number);
    }, clean);
    if (!clean) return std::nullopt;
    level.numbers.program = program;
    return level;
}

} // namespace morvex
