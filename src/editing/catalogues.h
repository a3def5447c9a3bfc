#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "object_kind.h"

// The game's codes for car models and powerup types, with the names the editor
// shows for them. Constant data; the order is the Class list's order.
namespace morvex {

struct CatalogueEntry {
    int position;
    std::string_view name;
    int code;
};

std::span<const CatalogueEntry> car_models();
std::span<const CatalogueEntry> powerup_types();

// The catalogue that names the class field of a kind (cars for parked and
// future cars, powerup types for powerups), or an empty span.
std::span<const CatalogueEntry> catalogue_for_kind(ObjectKind kind);

// The entry whose code equals numeric_value(class_text) exactly.
std::optional<CatalogueEntry> find_catalogue_entry(std::span<const CatalogueEntry> catalogue,
                                                   std::string_view class_text);

// What the properties dialog's Class list shows for one object.
struct ClassList {
    struct Item {
        std::string text;
        std::string value; // written back into the line when the item is selected
    };
    std::vector<Item> items;
    std::optional<int> selected;
    std::string box_text;
};

ClassList fill_class_list(ObjectKind kind, std::string_view class_field);

} // namespace morvex
