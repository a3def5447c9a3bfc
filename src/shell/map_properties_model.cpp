#include "map_properties_model.h"

#include <algorithm>

#include "script_format.h"

namespace morvex {

namespace {

constexpr std::array<std::string_view, counter_count> keywords = {
    "TARGET_SCORE", "SECRET_MISSION_COUNTER", "MISSION_COUNTER", "MISSION_TOTAL"};

constexpr size_t npos = std::string_view::npos;

std::string replaced(std::string_view line, Span span, std::string_view text) {
    std::string result(line.substr(0, span.begin));
    result += text;
    result += line.substr(span.end);
    return result;
}

// The Cops? box shows only a plain 0 or 1; anything else is kept as it stands.
std::optional<bool> cops_of(std::string_view settings_line) {
    auto span = cops_span(settings_line);
    if (!span) return std::nullopt;
    std::string_view field = text_of(settings_line, *span);
    if (field.empty()) return std::nullopt;
    const double value = numeric_value(field);
    if (value != 0.0 && value != 1.0) return std::nullopt;
    return value == 1.0;
}

std::optional<int> mission_id_of(std::string_view tag) {
    size_t open = tag.find('[');
    size_t close = tag.find(']');
    if (open == npos || close == npos || close < open) return std::nullopt;
    std::string_view number = tag.substr(open + 1, close - open - 1);
    const auto& ids = mission_ids();
    for (int i = 0; i < level_count; ++i)
        if (ids[static_cast<size_t>(i)] == number) return i;
    return std::nullopt;
}

void read_map_line(const MissionDocument& doc, int i, MapPropertiesForm& form) {
    // Each field is cut from the text outside comments, and shown from the line itself.
    std::string map_scratch, settings_scratch;
    const std::string_view map_text = cut_comments(doc.line(i), false, map_scratch).text;
    const std::string_view settings_text = cut_comments(doc.line(i + 1), false, settings_scratch).text;
    const std::string_view map = doc.line(i);
    const std::string_view settings = doc.line(i + 1);
    form.map_line = i;
    form.description = std::string(text_of(map, description_span(map_text)));
    if (auto span = map_file_span(map_text)) form.map_file = std::string(text_of(map, *span));
    form.cars_to_track = std::string(text_of(settings, cars_span(settings_text)));
    form.cops = cops_of(settings_text);
}

// Replaces one field of line `i`, cut afresh from the line as it stands now,
// from its text outside comments: a comma or space inside a comment is no
// field's edge, and the comment stays as it is.
template <typename Cut>
void rewrite_field(MissionDocument& doc, int i, Cut cut, std::string_view text) {
    const std::string_view line = doc.line(i);
    std::string scratch;
    std::optional<Span> span = cut(cut_comments(line, false, scratch).text);
    if (span) replace_line(doc, i, replaced(line, *span, text));
}

void write_counters(MissionDocument& doc, const MapPropertiesForm& found,
                    const MapPropertiesForm& edited) {
    for (int c = 0; c < counter_count; ++c) {
        const CounterBox& was = found.counters[static_cast<size_t>(c)];
        const CounterBox& now = edited.counters[static_cast<size_t>(c)];
        if (!was.line || now.value == was.value) continue;
        std::string_view keyword = keywords[static_cast<size_t>(c)];
        if (counter_ends_line(doc.line(*was.line), keyword)) {
            if (!now.value.empty()) {
                std::string grown(doc.line(*was.line));
                grown.append(" ").append(now.value);
                replace_line(doc, *was.line, std::move(grown));
            }
            continue;
        }
        rewrite_field(doc, *was.line, [&](std::string_view l) { return counter_span(l, keyword); },
                      now.value);
    }
}

// Each field is cut again after the one behind it was replaced, so a typed
// comma or space cannot shift the next field's place: the later field goes first.
void write_map_and_settings(MissionDocument& doc, const MapPropertiesForm& found,
                            const MapPropertiesForm& edited) {
    if (!found.map_line) return;
    const int map = *found.map_line;
    if (found.cops && edited.cops && *edited.cops != *found.cops)
        rewrite_field(doc, map + 1, cops_span, *edited.cops ? "1" : "0");
    if (edited.cars_to_track != found.cars_to_track)
        rewrite_field(doc, map + 1, [](std::string_view l) { return std::optional(cars_span(l)); },
                      edited.cars_to_track);
    if (found.map_file && edited.map_file && *edited.map_file != *found.map_file)
        rewrite_field(doc, map, map_file_span, *edited.map_file);
    if (edited.description != found.description)
        rewrite_field(doc, map,
                      [](std::string_view l) { return std::optional(description_span(l)); },
                      edited.description);
}

// The tag is replaced where it stands, so a comment after it survives. A header
// line that has lost the tag becomes the tag alone, as the editor writes
// headers, unless it is also the map line whose name the user has just typed.
void write_header(MissionDocument& doc, LevelState& level, const MapPropertiesForm& found,
                  const MapPropertiesForm& edited) {
    if (!found.mission_id || !edited.mission_id) return;
    if (*edited.mission_id < 0 || *edited.mission_id >= level_count) return;
    std::string tag = "[" + mission_ids()[static_cast<size_t>(*edited.mission_id)] + "]";
    if (tag == level.current_level) return;
    if (level.level_line >= 1 && level.level_line <= line_limit) {
        std::string header(doc.line(level.level_line));
        const std::string& old_tag = level.current_level;
        size_t at = header.find(old_tag);
        if (at != npos)
            replace_line(doc, level.level_line, header.replace(at, old_tag.size(), tag));
        else if (found.map_line != level.level_line)
            replace_line(doc, level.level_line, tag);
    }
    set_level_header(doc, level, tag, level.level_line);
}

} // namespace

const std::array<std::string, level_count>& mission_ids() {
    static const std::array<std::string, level_count> ids = [] {
        std::array<std::string, level_count> numbers;
        for (size_t i = 0; i < numbers.size(); ++i) {
            std::string_view tag = level_tags[i];
            numbers[i] = std::string(tag.substr(1, tag.size() - 2));
        }
        return numbers;
    }();
    return ids;
}

MapPropertiesForm read_map_properties(const MissionDocument& doc, const LevelState& level) {
    MapPropertiesForm form;
    form.mission_id = mission_id_of(level.current_level.get());
    // The game's header is never entry 0, and the scan reads one line past the
    // map line, which the table's spare room always holds.
    bool open = false;
    std::string scratch;
    // Past the last line in use every line is empty: no map line, counter or marker.
    const int last = doc.last_used_line();
    for (int i = std::max(level.level_line.get(), 1); i <= last; ++i) {
        // Only the text outside comments counts; a field's value is taken
        // from the line at the same place.
        const bool marker = !open && is_end_marker(doc.line(i));
        const CommentCut cut = cut_comments(doc.line(i), open, scratch);
        open = cut.open_after;
        const std::string_view entry = cut.text;
        if (!form.map_line && contains(entry, ",")) read_map_line(doc, i, form);
        for (int c = 0; c < counter_count; ++c) {
            std::string_view keyword = keywords[static_cast<size_t>(c)];
            // Most lines hold no counter: they are passed without a search string made for them.
            if (entry.find(keyword) == npos) continue;
            if (auto span = counter_span(entry, keyword)) {
                CounterBox& box = form.counters[static_cast<size_t>(c)];
                box.line = i;
                box.value = std::string(text_of(doc.line(i), *span));
            }
        }
        if (marker) break;
    }
    return form;
}

void apply_map_properties(MissionDocument& doc, LevelState& level, const MapPropertiesForm& edited) {
    const MapPropertiesForm found = read_map_properties(doc, level);
    write_counters(doc, found, edited);
    write_map_and_settings(doc, found, edited);
    write_header(doc, level, found, edited);
}

} // namespace morvex
