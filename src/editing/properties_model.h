#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "catalogues.h"
#include "level.h"

// What the Properties dialog shows of one object line, and how its edited
// fields become the line again. Plain data, no window.
namespace morvex {

// The dialog's Type text: "Car", "Powerup", "Player", "Trigger", "Future Car".
std::string_view type_label(ObjectKind kind);

struct PropertiesFields {
    ObjectKind kind = ObjectKind::parked_car;
    int edited_line_index = 0;
    std::string type_text;
    // The co-ordinate texts exactly as the line holds them.
    std::string x, y, z;
    std::string class_field;
    std::string rest_field;       // "Angle/Amount": everything after the class field
    bool rest_separator = false;  // a space follows the class field
    std::string edited_line_head; // the line through the space after the kind keyword
    ClassList class_list;
};

// Cuts the line of object `index` of `kind`. Nothing when there is no such
// object or its line does not carry the kind's keyword.
std::optional<PropertiesFields> read_properties(const MissionDocument& doc, const LevelState& level,
                                                int index, ObjectKind kind);
// The same for a line on its own.
std::optional<PropertiesFields> read_properties_line(std::string_view line, ObjectKind kind);

// The limits the boxes hold their values to.
constexpr long long coordinate_limit = 255; // X and Y
constexpr long long z_limit = 8;

// A box's text after the user changed it: the whole part of its number, at most
// `limit`, and "0" for an empty text. There is no lower limit.
std::string normalise_box(std::string_view text, std::optional<long long> limit);

// What the user left in the dialog when pressing OK.
struct PropertiesEdit {
    std::string x, y, z;
    std::optional<int> selected_item; // the chosen Class list item, if any
    std::string class_text;           // the Class box's text
    std::string amount;
    bool props_changed = false;
};

// The object's line rebuilt from the edited fields.
std::string rebuilt_line(const PropertiesFields& fields, const PropertiesEdit& edit);

// OK: without a change the line is left as it was and nothing is returned.
// Otherwise the line is rebuilt, the document is marked modified and the block
// the object's icon moves to is returned (the X and Y boxes' values). A line
// whose co-ordinates cannot be rebuilt keeps them: only a changed class or
// Angle/Amount is written, and the block returned is the line's own; with no
// such change the line and the document are left alone and nothing is returned.
std::optional<std::pair<double, double>> apply_properties(MissionDocument& doc,
                                                          const PropertiesFields& fields,
                                                          const PropertiesEdit& edit);

} // namespace morvex
