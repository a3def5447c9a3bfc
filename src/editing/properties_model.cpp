/*
 * Cuts one object line of a mission into the texts a dialog shows and joins the edited texts back
 * into a line. Reading finds the kind's keyword and splits the line there into a head, a class
 * field and a rest. Rebuilding puts new co-ordinates into the head, then appends the class and the
 * rest. The line index stored by read_properties is what apply_properties writes to, so the
 * document's lines must not shift between the two calls.
 */
#include "properties_model.h"

#include <array>

#include "script_format.h"

namespace morvex {

namespace {

// Indexed by kind_slot, so the order here must follow the slots; a label out of place would name
// the wrong kind without any error.
constexpr std::array<std::string_view, kind_count> type_labels = {"Car", "Powerup", "Player", "Trigger",
                                                         "Future Car"};

} // namespace

std::string_view type_label(ObjectKind kind) { return type_labels[kind_slot(kind)]; }

std::optional<PropertiesFields> read_properties_line(std::string_view line, ObjectKind kind) {
    const std::string_view keyword = kind_search_text(kind);
    const size_t at = line.find(keyword);
    if (at == std::string_view::npos) return std::nullopt;

    PropertiesFields fields;
    fields.kind = kind;
    fields.type_text = std::string(type_label(kind));
    // The texts are shown exactly as they stand.
    const PropertiesTexts texts = properties_texts(line);
    fields.x = std::string(texts.x);
    fields.y = std::string(texts.y);
    fields.z = std::string(texts.z);

    // The class field runs to the next space or, without one, to the line's end. Two spaces in a
    // row end it at the first, and the second stays at the front of rest_field.
    const size_t class_start = at + keyword.size();
    const size_t space = line.find(' ', class_start);
    fields.class_field = std::string(line.substr(class_start, space == std::string_view::npos
                                                                  ? std::string_view::npos
                                                                  : space - class_start));
    // Kept apart from rest_field because an empty rest has two sources: a line ending in a space
    // and a line ending right after its class. rebuilt_line needs the difference to give back the
    // same bytes.
    fields.rest_separator = space != std::string_view::npos;
    if (fields.rest_separator) fields.rest_field = std::string(line.substr(space + 1));
    fields.edited_line_head = std::string(line.substr(0, class_start));
    fields.class_list = fill_class_list(kind, fields.class_field);
    return fields;
}

std::optional<PropertiesFields> read_properties(const MissionDocument& doc, const LevelState& level,
                                                int index, ObjectKind kind) {
    // Checked first, so that line_of is asked only about an object the table has.
    if (!level.object_tables.has(kind, index)) return std::nullopt;
    const int line = level.object_tables.line_of(kind, index);
    auto fields = read_properties_line(doc.line(line), kind);
    if (fields) fields->edited_line_index = line;
    return fields;
}

std::string normalise_box(std::string_view text, std::optional<long long> limit) {
    if (text.empty()) return "0";
    // With a limit of 255, "300" becomes "255", while a negative number passes through unchanged.
    long long value = floor_whole(text);
    if (limit && value > *limit) value = *limit;
    return std::to_string(value);
}

std::string rebuilt_line(const PropertiesFields& fields, const PropertiesEdit& edit) {
    const std::string triple = edit.x + "," + edit.y + "," + edit.z;
    // A head whose co-ordinates cannot be replaced is used as it stands, so the class and amount
    // are still appended to it.
    std::string line = replace_coordinates(fields.edited_line_head, triple).value_or(fields.edited_line_head);
    const auto& items = fields.class_list.items;
    // A valid list choice wins over the typed text and adds the item's value; an index outside the
    // list falls back to class_text.
    if (edit.selected_item && *edit.selected_item >= 0 && *edit.selected_item < static_cast<int>(items.size()))
        line += items[static_cast<size_t>(*edit.selected_item)].value;
    else
        line += edit.class_text;
    // A line that ended with its class field gets no trailing space for an
    // Angle/Amount box that stayed empty.
    if (fields.rest_separator || !edit.amount.empty()) line += " " + edit.amount;
    return line;
}

std::optional<std::pair<double, double>> apply_properties(MissionDocument& doc,
                                                          const PropertiesFields& fields,
                                                          const PropertiesEdit& edit) {
    if (!edit.props_changed) return std::nullopt;
    const int at = fields.edited_line_index;
    if (coordinate_field(fields.edited_line_head) != CoordinateField::rewritable) {
        // The co-ordinates cannot be written back into a line without " (" (such
        // as "5(1,2,3) PARKED 0 0", which the loader still reads at 1,2), so the
        // icon must stay on the block the line gives. Only a changed class or
        // Angle/Amount reaches the file.
        std::string rebuilt = rebuilt_line(fields, edit);
        // Compared before writing, since a change to the co-ordinate boxes alone sets
        // props_changed yet leaves this line the same.
        if (rebuilt == doc.line(at)) return std::nullopt;
        replace_line(doc, at, std::move(rebuilt));
        // Read again from the document, because rebuilt has been moved from.
        return object_block(doc.line(at));
    }
    // There is no comparison on this path: props_changed alone causes the write, even when the new
    // text equals the old.
    replace_line(doc, at, rebuilt_line(fields, edit));
    return std::make_pair(numeric_value(edit.x), numeric_value(edit.y));
}

} // namespace morvex
