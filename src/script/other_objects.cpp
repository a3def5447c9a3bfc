/*
 * Finds the objects of a level whose keywords stand in the table below and tells, for each, its
 * line, its kind and the block it stands in. A line goes from its keyword rule to a kind, then
 * through its co-ordinates to numbers, and from those to whole blocks. Tables of objects are kept
 * in rising line order, which lets an edit be followed by replacing just the lines read again. A
 * kind is passed around as its index in `kinds`, so that index must mean the same to all who hold
 * it. Moving an object goes the other way, from a block back to the text of its line.
 */
#include "other_objects.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "keyword_tables.h"
#include "script_format.h"

namespace morvex {

namespace {

using U = CoordinateUnit;
using F = ObjectFamily;

// How each keyword counts its co-ordinates is what the game's own levels
// show: kinds they place always in blocks or always in pixels are read so;
// kinds found both ways, and kinds no shipped level uses, are read by the
// values of each line.
constexpr OtherKind kinds[] = {
    {"CAR", U::either, F::other, false},
    {"PED", U::pixels, F::peds, false},
    {"OBJECT", U::pixels, F::other, false},
    {"DRIVER", U::either, F::peds, false},
    {"MODEL", U::either, F::other, false},
    {"TELEPHONE", U::blocks, F::phones, false},
    {"DOOR", U::blocks, F::doors, false},
    {"TARGET", U::either, F::dummies, false},
    {"FUTURE", U::either, F::other, true},
    {"COUNTER", U::either, F::other, true},
    {"CRANE", U::pixels, F::other, false},
    {"CLOCK", U::either, F::other, false},
    {"DUMMY", U::either, F::dummies, true},
    {"SPRAY", U::blocks, F::other, false},
    {"BARRIER", U::blocks, F::doors, false},
    {"ESCORT", U::either, F::other, false},
    {"ESCORTED", U::either, F::other, false},
    {"CARBOMB", U::either, F::other, false},
    {"BOMBSHOP", U::blocks, F::other, false},
    {"STOPPED", U::either, F::other, false},
    {"INIT", U::either, F::other, false},
    {"FUTUREPED", U::pixels, F::peds, false},
    {"CARTRIGGER", U::blocks, F::triggers, true},
    {"FUTUREDROP", U::either, F::other, false},
    {"HELLS", U::blocks, F::other, false},
    {"DRIVER_PARK", U::either, F::other, false},
    {"ONETRIGGER", U::either, F::triggers, false},
    {"MODEL_BARRIER", U::blocks, F::doors, false},
    {"MOVING_TRIG", U::either, F::triggers, true},
    {"SPECIFIC_BARR", U::blocks, F::doors, false},
    {"MPHONES", U::blocks, F::phones, false},
    {"MODEL_DOOR", U::either, F::doors, false},
    {"GTA_DEMAND", U::either, F::other, true},
    {"MY_MODEL", U::either, F::other, false},
    {"BOMBSHOP_COST", U::either, F::other, true},
    {"PHONE_TOGG", U::blocks, F::phones, false},
    {"SPECIFIC_DOOR", U::blocks, F::doors, false},
    {"TARGET_SCORE", U::either, F::other, true},
    {"DUM_MISSION_TRIG", U::blocks, F::triggers, false},
    {"CORRECT_MOD_TRIG", U::blocks, F::triggers, false},
    {"CORRECT_CAR_TRIG", U::blocks, F::triggers, false},
    {"CLOCK_START", U::either, F::other, false},
    {"CLOCK_STOP", U::either, F::other, false},
    {"MIDPOINT_MULTI", U::blocks, F::other, false},
    {"MID_MULTI_SETUP", U::blocks, F::other, false},
    {"FINAL_MULTI", U::blocks, F::other, false},
    {"BLOCK_INFO", U::blocks, F::other, false},
    {"SPECIFIC_DOOR_BOMB", U::either, F::doors, false},
    {"MOVING_TRIG_HIRED", U::blocks, F::triggers, false},
    {"SETUP_SPEED", U::either, F::other, false},
    {"CARBOMB_TRIG", U::blocks, F::triggers, true},
    {"DAMAGE_TRIG", U::blocks, F::triggers, false},
    {"GUN_TRIG", U::blocks, F::triggers, false},
    {"GUN_SCREEN_TRIG", U::either, F::triggers, true},
    {"CARDESTROY_TRIG", U::blocks, F::triggers, false},
    {"CARWAIT_TRIG", U::either, F::triggers, true},
    {"PEDCAR_TRIG", U::either, F::triggers, true},
    {"CANNON_START", U::blocks, F::other, false},
    {"DUM_PED_BLOCK_TRIG", U::blocks, F::triggers, false},
    {"PARKED_PIXELS", U::pixels, F::other, false},
    {"CHOPPER_ENDPOINT", U::pixels, F::other, false},
    {"MISSION_COUNTER", U::either, F::other, true},
    {"SECRET_MISSION_COUNTER", U::either, F::other, true},
    {"MISSION_TOTAL", U::either, F::other, true},
    {"CARSTUCK_TRIG", U::either, F::triggers, true},
    {"BASIC_BARRIER", U::blocks, F::doors, false},
    {"ALT_DAMAGE_TRIG", U::blocks, F::triggers, false},
};

// Pixel 130 lies in block 2, at offset 2 within it.
constexpr int pixels_per_block = 64;
constexpr int no_kind = -1;

// Per rule of the object keyword table, its index in `kinds` (no_kind for the
// five kinds'), so that a line's kind is found from its rule without a search.
struct RuleKinds {
    // Start of the rule table; a rule's distance from it is its index in `kind_of_rule`.
    const KeywordRule* first = nullptr;
    std::vector<int> kind_of_rule;
};

// Built once, on the first call, and shared from then on. A rule whose keyword is not in `kinds`
// keeps no_kind, so a keyword must stand in both tables for its lines to be found. Were one listed
// twice in `kinds`, the later index would win here but the earlier in other_kind_index, so each
// must stand there once.
const RuleKinds& rule_kinds() {
    static const RuleKinds table = [] {
        RuleKinds t;
        const RuleList rules = keyword_rules(TablePart::objects);
        t.first = rules.first;
        t.kind_of_rule.assign(rules.count, no_kind);
        for (size_t r = 0; r < rules.count; ++r)
            for (size_t k = 0; k < std::size(kinds); ++k)
                if (kinds[k].keyword == rules.first[r].keyword) t.kind_of_rule[r] = static_cast<int>(k);
        return t;
    }();
    return table;
}

// The rule must point into the object table itself, as its place there is the index; a copy of a
// rule would not do. Null, or a place outside the table, gives no_kind.
int kind_of(const KeywordRule* rule) {
    const RuleKinds& table = rule_kinds();
    if (!rule || rule < table.first) return no_kind;
    const auto r = static_cast<size_t>(rule - table.first);
    return r < table.kind_of_rule.size() ? table.kind_of_rule[r] : no_kind;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The bytes [begin, end) of a co-ordinate value, blanks off both ends.
struct Field {
    size_t begin = 0, end = 0;
};

// A range of nothing but blanks comes back empty, with begin equal to end.
Field trimmed(std::string_view text, size_t begin, size_t end) {
    while (begin < end && is_blank(text[begin])) ++begin;
    while (end > begin && is_blank(text[end - 1])) --end;
    return {begin, end};
}

// x, y and z of the co-ordinates "(" ... ")" of a line's text outside
// comments: x up to the first comma, y up to the next comma or the ")",
// z after that (absent with no second comma).
struct Coordinates {
    Field x, y;
    std::optional<Field> z;
};

// The span runs from the "(" through the ")", and the fields are offsets into the whole text.
// "(12, 34, 2)" at the start of a line has its commas at 3 and 7, giving x [1, 3), y [5, 7) and z
// [9, 10). Without a comma inside the brackets there is no y, and so no result.
std::optional<Coordinates> cut_coordinates(std::string_view text, ByteSpan span) {
    if (span.end <= span.begin + 1 || span.end > text.size() || text[span.end - 1] != ')') return std::nullopt;
    const size_t open = span.begin, close = span.end - 1;
    const size_t comma1 = text.find(',', open + 1);
    if (comma1 == std::string_view::npos || comma1 > close) return std::nullopt;
    // Either comma may be found past the ")", among the values that follow; such a one does not
    // count. A third comma inside would stay part of z.
    const size_t comma2 = text.find(',', comma1 + 1);
    Coordinates c;
    c.x = trimmed(text, open + 1, comma1);
    if (comma2 == std::string_view::npos || comma2 > close) {
        c.y = trimmed(text, comma1 + 1, close);
    } else {
        c.y = trimmed(text, comma1 + 1, comma2);
        c.z = trimmed(text, comma2 + 1, close);
    }
    return c;
}

double value_of(std::string_view text, Field f) { return numeric_value(text.substr(f.begin, f.end - f.begin)); }

// Rounds down rather than towards zero, so pixel -1 is in block -1 and not in block 0. A value
// that is no number counts as block 0.
int block_of(double value, bool pixels) {
    if (std::isnan(value)) return 0;
    const double block = std::floor(pixels ? value / pixels_per_block : value);
    // Clamped before the cast, since casting a double that int cannot hold is undefined.
    return static_cast<int>(std::clamp(block, double{std::numeric_limits<int>::min()},
                                       double{std::numeric_limits<int>::max()}));
}

// A line of the level as the game reads it, with its text outside comments.
struct ReadLine {
    // Both members only refer to what the caller holds, so a ReadLine must not outlive the line,
    // the model or the scratch string.
    const ScriptLine& read;
    std::string_view text;
};

// Gives nothing when the line has no kind here, belongs to the five kinds, lacks usable
// co-ordinates or names no place.
std::optional<OtherObject> object_of(int i, const ReadLine& l) {
    const int kind = kind_of(l.read.rule());
    if (kind == no_kind) return std::nullopt;
    // A line the five kinds' scan takes is theirs, whatever its keyword.
    if (l.read.object_kind()) return std::nullopt;
    const auto c = cut_coordinates(l.text, l.read.coordinates_span);
    if (!c) return std::nullopt;
    const double x = value_of(l.text, c->x), y = value_of(l.text, c->y);
    // A missing z counts as 0, which neither hints at pixels nor keeps an all-zero line from being
    // dropped.
    const double z = c->z ? value_of(l.text, *c->z) : 0.0;
    const OtherKind& info = kinds[kind];
    if (info.zero_is_no_place && x == 0 && y == 0 && z == 0) return std::nullopt;
    bool pixels = info.unit == U::pixels;
    // One large value makes the whole line pixels: (300, 20, 2) is read as pixels and lands in
    // block 4, 0, while (200, 20, 2) is block 200, 20.
    if (info.unit == U::either) pixels = x > 255 || y > 255 || z > 5;
    OtherObject object;
    object.line = i;
    // The index is kept in one byte, so `kinds` may not grow past 256 entries.
    object.kind = static_cast<std::uint8_t>(kind);
    object.pixels = pixels;
    object.x = block_of(x, pixels);
    object.y = block_of(y, pixels);
    return object;
}

// The line's text outside comments, cut into `scratch` when it has any.
std::string_view outside_comments(std::string_view line, const ScriptLine& read, std::string& scratch) {
    // The result may lie in `scratch`, so it is good only until that string is used again.
    if (!read.has_comment) return line;
    return cut_comments(line, read.comment_open_before, scratch).text;
}

// A pixel line keeps the offset within its block of the whole pixel it had.
long long moved_value(double old_value, long long block, bool pixels) {
    // Pixel 130 moved to block 5 becomes 5 * 64 + 2 = 322. Adding 64 before the second remainder
    // keeps the offset in 0 to 63 for negative pixels too: -1 gives 63, in step with block_of
    // rounding down.
    if (!pixels) return block;
    const long long old_pixel = whole_value(old_value);
    const long long offset = (old_pixel % pixels_per_block + pixels_per_block) % pixels_per_block;
    return block * pixels_per_block + offset;
}

} // namespace

std::span<const OtherKind> other_kinds() { return kinds; }

std::optional<int> other_kind_index(std::string_view keyword) {
    for (size_t k = 0; k < std::size(kinds); ++k)
        if (kinds[k].keyword == keyword) return static_cast<int>(k);
    return std::nullopt;
}

// The lines are walked upwards, so the table comes out sorted by line, as follow_reread needs. A
// level that was not found gives an empty table.
std::vector<OtherObject> other_objects(const MissionDocument& doc, const ScriptModel& model) {
    std::vector<OtherObject> table;
    if (!model.found()) return table;
    std::string scratch;
    const int last = std::min(model.last_line(), doc.line_count.get());
    for (int i = model.header_line(); i <= last; ++i) {
        const ScriptLine& read = model.line(i);
        // The kind is asked first, so that comments are cut out only of lines that may give an
        // object.
        if (!read.is_object() || kind_of(read.rule()) == no_kind) continue;
        if (auto object = object_of(i, {read, outside_comments(doc.line(i), read, scratch)})) table.push_back(*object);
    }
    return table;
}

// Works without a model, from the lines as the walk reads them. The second callback drops all
// gathered so far, so the result holds only objects met after its last call.
std::vector<OtherObject> other_objects_of_level(const MissionDocument& doc, std::string_view tag) {
    std::vector<OtherObject> table;
    std::string scratch;
    ScriptModel::walk_objects(
        doc, tag,
        [&](int i, const ScriptLine& read) {
            if (kind_of(read.rule()) == no_kind) return;
            if (auto object = object_of(i, {read, outside_comments(doc.line(i), read, scratch)})) table.push_back(*object);
        },
        [&] { table.clear(); });
    return table;
}

void follow_reread(std::vector<OtherObject>& table, const MissionDocument& doc, const ScriptModel& model,
                   const Reread& reread) {
    if (reread.whole) {
        table = other_objects(doc, model);
        return;
    }
    const auto by_line = [](const OtherObject& o, int line) { return o.line < line; };
    // Both ends are searched in the old numbering, so this has to come before any line number is
    // shifted.
    const auto from = std::lower_bound(table.begin(), table.end(), reread.first, by_line);
    const auto to = std::lower_bound(from, table.end(), reread.first + reread.removed, by_line);
    const int delta = reread.added - reread.removed;
    if (delta != 0)
        for (auto o = to; o != table.end(); ++o) o->line += delta;
    std::vector<OtherObject> fresh;
    for (int i = reread.first; i < reread.first + reread.added; ++i)
        if (auto object = other_object_at(doc, model, i)) fresh.push_back(*object);
    // The fresh objects take the places of the old ones, the rest moving once.
    const auto old_count = to - from;
    const auto fresh_count = static_cast<std::ptrdiff_t>(fresh.size());
    // Kept as an offset because the erase or insert below may invalidate `from`.
    const auto at = from - table.begin();
    if (fresh_count < old_count) table.erase(from + fresh_count, to);
    else if (fresh_count > old_count) table.insert(to, fresh.begin() + old_count, fresh.end());
    // Only the places both sides share are overwritten; with 2 old and 3 fresh objects, the third
    // is already inserted and the first two are copied here.
    std::copy(fresh.begin(), fresh.begin() + std::min(old_count, fresh_count), table.begin() + at);
}

// The checks on `i` come before the model and the document are asked for the line, so any number
// may be passed. The result holds no view of the text, which lets `scratch` be local.
std::optional<OtherObject> other_object_at(const MissionDocument& doc, const ScriptModel& model, int i) {
    if (!model.in_level(i) || i > doc.line_count) return std::nullopt;
    const ScriptLine& read = model.line(i);
    if (!read.is_object()) return std::nullopt;
    std::string scratch;
    return object_of(i, {read, outside_comments(doc.line(i), read, scratch)});
}

// Counts from 1 among the objects of the same kind, in table order; 0 means the table has no
// object of that kind on that line.
int index_within_keyword(std::span<const OtherObject> table, const OtherObject& object) {
    int index = 0;
    for (const OtherObject& o : table) {
        if (o.kind != object.kind) continue;
        ++index;
        if (o.line == object.line) return index;
    }
    return 0;
}

// The inverse of index_within_keyword. `index` is counted down only on objects of the wanted kind,
// because the kind is compared first.
std::optional<OtherObject> object_of_keyword(std::span<const OtherObject> table, int kind, int index) {
    if (index < 1) return std::nullopt;
    for (const OtherObject& o : table)
        if (o.kind == kind && --index == 0) return o;
    return std::nullopt;
}

// `x` and `y` are the new block, whatever unit the line uses. A pixel line with "(130, 70, 2)"
// moved to block 5, 3 reads "(322, 198, 2)". Nothing comes back when the line is outside the level
// or its co-ordinates cannot be cut.
std::optional<std::string> moved_line(const MissionDocument& doc, const ScriptModel& model, const OtherObject& object,
                                      long long x, long long y) {
    if (!model.in_level(object.line) || object.line > doc.line_count) return std::nullopt;
    const ScriptLine& read = model.line(object.line);
    const std::string_view line = doc.line(object.line);
    std::string scratch;
    const std::string_view text = outside_comments(line, read, scratch);
    const auto c = cut_coordinates(text, read.coordinates_span);
    if (!c) return std::nullopt;
    // A comment inside a value would be lost with the value's old text.
    for (const Field& f : {c->x, c->y})
        if (line.substr(f.begin, f.end - f.begin) != text.substr(f.begin, f.end - f.begin)) return std::nullopt;
    // The unit is the one found when the object was read, not judged again from the new values.
    const std::string new_x = std::to_string(moved_value(value_of(text, c->x), x, object.pixels));
    const std::string new_y = std::to_string(moved_value(value_of(text, c->y), y, object.pixels));
    std::string out(line.substr(0, c->x.begin));
    // Offsets found in the text without comments are used on the line itself, which works because
    // a comment byte is replaced by a space and nothing shifts. All but the two values, comments
    // and z included, stays as it was.
    out.append(new_x).append(line.substr(c->x.end, c->y.begin - c->x.end)).append(new_y).append(line.substr(c->y.end));
    return out;
}

} // namespace morvex
