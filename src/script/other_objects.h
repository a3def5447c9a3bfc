#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mission_document.h"
#include "script_model.h"

// The objects of a level beyond the five kinds the map has always shown
// (parked cars, powerups, players, triggers, future cars): doors, phones,
// peds, dummies, cranes and the rest of the object keywords, each with its
// place on the block map. They live in a table of their own, so that nothing
// that counts or numbers the five kinds sees them.
namespace morvex {

// The families the map draws a marker of its own for.
enum class ObjectFamily : std::uint8_t { doors, phones, triggers, peds, dummies, other };
constexpr int family_count = 6;

// How a keyword's co-ordinates count on its lines.
enum class CoordinateUnit : std::uint8_t {
    blocks, // blocks 0..255
    pixels, // pixels 0..16320, 64 to a block
    either, // decided line by line: a line with a value past the block range
            // (x or y above 255, z above 5) is in pixels, any other in blocks
};

struct OtherKind {
    std::string_view keyword;
    CoordinateUnit unit;
    ObjectFamily family;
    // The game's levels put the kind at (0,0,0) when it stands for no place
    // (counters, totals, GTA_DEMAND, the triggers that watch a car or a ped
    // wherever it is): such a line is not on the map.
    bool zero_is_no_place;
};

// Every object keyword but the five kinds', in the keyword table's order.
std::span<const OtherKind> other_kinds();
// The index in other_kinds() of a keyword; nothing for the five kinds' and
// for words that are no object keyword.
std::optional<int> other_kind_index(std::string_view keyword);

// One object line of another kind that has a place on the map.
struct OtherObject {
    int line = 0;
    int x = 0, y = 0;      // its block
    std::uint8_t kind = 0; // index in other_kinds()
    bool pixels = false;   // the line's x and y are pixels

    const OtherKind& kind_info() const { return other_kinds()[kind]; }
    bool operator==(const OtherObject&) const = default;
};

// The level's object lines of the other kinds, in file order, from the model
// of the level as the document stands. Lines the five kinds' scan takes
// (one of their keywords with a space each side outside comments), lines
// without co-ordinates to cut and lines at (0,0,0) of kinds for which that
// is no place are left out.
std::vector<OtherObject> other_objects(const MissionDocument& doc, const ScriptModel& model);
// The same table from the level of `tag` as the document stands, read with
// no model kept (only the level's object part is read).
std::vector<OtherObject> other_objects_of_level(const MissionDocument& doc, std::string_view tag);
// `table`, other_objects of the model before an update that read `reread`
// again, made other_objects of the model after it: the objects of the lines
// read again are read anew, those after them move with their lines.
void follow_reread(std::vector<OtherObject>& table, const MissionDocument& doc, const ScriptModel& model,
                   const Reread& reread);
// Line `i` as other_objects reads it.
std::optional<OtherObject> other_object_at(const MissionDocument& doc, const ScriptModel& model, int i);

// The 1-based index of `object` among the table's objects of its keyword, in
// file order (0 when the table does not hold it).
int index_within_keyword(std::span<const OtherObject> table, const OtherObject& object);
// Object `index` (1-based) of keyword `kind` in the table.
std::optional<OtherObject> object_of_keyword(std::span<const OtherObject> table, int kind, int index);

// The text of line `i` (an object of `table`) with its x and y for block
// (x, y) and nothing else changed: a block line gets the block numbers, a
// pixel line x * 64 plus the offset within its block it had, on each axis.
// Nothing when the line's x and y cannot be rewritten (no co-ordinates, or a
// comment in the middle of a value).
std::optional<std::string> moved_line(const MissionDocument& doc, const ScriptModel& model, const OtherObject& object,
                                      long long x, long long y);

} // namespace morvex
