/*
 * Turns an object's class field into the rows, selection and box text of the Class list. The
 * object kind picks one of two constant tables, the field's number is looked up among that table's
 * codes, and the match supplies the selected row and the name shown. Kinds without a table get a
 * single row holding the raw field.
 */
#include "catalogues.h"

#include <array>

#include "script_format.h"

namespace morvex {

namespace {

// Codes skip values, so a code is not a row number: Coach is row 7 but code 9. The first field
// must equal the entry's index in the array, because fill_class_list adds rows in array order and
// uses that field as the selected row.
constexpr std::array<CatalogueEntry, 38> cars = {{
    {0, "Beast GTS", 0},     {1, "Bug", 1},           {2, "Counthash", 2},    {3, "Bike", 3},
    {4, "Squad Car", 4},     {5, "Ambulance", 5},     {6, "Repair Van", 6},   {7, "Coach", 9},
    {8, "Tram", 11},         {9, "Boat", 13},         {10, "Penetrator", 14}, {11, "Itali", 17},
    {12, "Mundano", 18},     {13, "4x4", 19},         {14, "Stallion", 21},   {15, "Taxi", 22},
    {16, "Impaler", 25},     {17, "Jugular", 26},     {18, "Pickup", 27},     {19, "Porka Turbo", 28},
    {20, "Cossie", 29},      {21, "Bulldog", 31},     {22, "Challenger", 34}, {23, "Limousine", 35},
    {24, "TANK!", 37},       {25, "Superbike", 41},   {26, "Fire Truck", 42}, {27, "School Bus", 43},
    {28, "Tanker", 44},      {29, "TV Van", 45},      {30, "Transit Van", 46}, {31, "Model", 47},
    {32, "Portsmouth", 58},  {33, "Regal", 70},       {34, "Thunderhead", 72}, {35, "Stinger", 76},
    {36, "Classic", 80},     {37, "Helicopter", 88},
}};

constexpr std::array<CatalogueEntry, 12> powerups = {{
    {0, "Pistol", 1},
    {1, "Machine Gun", 2},
    {2, "Rocket Launcher", 3},
    {3, "Flame Thrower", 4},
    {4, "Speed Up", 6},
    {5, "Police Bribe", 9},
    {6, "Armor", 10},
    {7, "Multiplier", 11},
    {8, "Get Outta Jail Card", 12},
    {9, "Extra Life", 13},
    {10, "Info Sign", 14},
    {11, "Extra Life (Audio Diff)", 15},
}};

} // namespace

std::span<const CatalogueEntry> car_models() { return cars; }
std::span<const CatalogueEntry> powerup_types() { return powerups; }

// The spans view constants with static storage, so callers may keep them. An empty span means the
// kind has no named classes.
std::span<const CatalogueEntry> catalogue_for_kind(ObjectKind kind) {
    if (kind == ObjectKind::parked_car || kind == ObjectKind::future_car) return cars;
    if (kind == ObjectKind::powerup) return powerups;
    return {};
}

std::optional<CatalogueEntry> find_catalogue_entry(std::span<const CatalogueEntry> catalogue,
                                                   std::string_view class_text) {
    // Compared as doubles without rounding, so a fractional value matches no entry.
    const double code = numeric_value(class_text);
    for (const CatalogueEntry& entry : catalogue)
        if (static_cast<double>(entry.code) == code) return entry;
    return std::nullopt;
}

ClassList fill_class_list(ObjectKind kind, std::string_view class_field) {
    ClassList list;
    auto catalogue = catalogue_for_kind(kind);
    // With no names to offer, the field is both text and value, and no row is marked selected.
    if (catalogue.empty()) {
        list.items.push_back({std::string(class_field), std::string(class_field)});
        list.box_text = std::string(class_field);
        return list;
    }
    for (const CatalogueEntry& entry : catalogue)
        list.items.push_back({std::string(entry.name), std::to_string(entry.code)});
    // For a parked car with class 9, row 7 is selected and the box reads Coach, while that row's
    // value stays "9".
    if (auto found = find_catalogue_entry(catalogue, class_field)) {
        list.selected = found->position;
        list.box_text = std::string(found->name);
    } else {
        // A code the catalogue does not know keeps its own text, so OK writes it back.
        list.box_text = std::string(class_field);
    }
    return list;
}

} // namespace morvex
