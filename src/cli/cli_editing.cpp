/*
 * Implements the commands that insert, delete and move objects of a mission file. Each one checks
 * its whole command line before it opens the file, loads the level through a cli_support helper,
 * changes the MissionDocument in memory and hands it to emit_document as the last step, so a
 * failure on the way returns before the document is written. take_output_option has to run first:
 * it takes -o OUT out of args, and the argument counts and positions used afterwards assume it is
 * gone.
 */
#include <charconv>
#include <limits>
#include <vector>

#include "cli_support.h"
#include "level.h"
#include "object_edits.h"
#include "other_object_edits.h"
#include "script_format.h"

namespace morvex::cli {

namespace {

std::optional<InsertKind> insert_kind_argument(const std::string& text) {
    if (text == "parked") return InsertKind::parked;
    if (text == "powerup") return InsertKind::powerup;
    if (text == "player") return InsertKind::player;
    return std::nullopt;
}

// One of the five kinds as `objects` prints it: PARKED, POWERUP, PLAYER, TRIGGER or FUTURECAR.
std::optional<ObjectKind> kind_argument(const std::string& text) {
    // The comparison is exact, so "parked" names no kind here although insert_kind_argument takes
    // it.
    for (ObjectKind kind : object_kinds)
        if (kind_keyword(kind) == text) return kind;
    return std::nullopt;
}

std::optional<long long> whole_argument(const std::string& text) {
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the text to its last character: "12" gives 12, while "12x", "+5", an
    // empty text and a value too large for long long give nothing. "-3" passes, so this says
    // nothing about range.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// INDEX of KIND, 1-based; the failure message when the level has no such object.
std::optional<std::string> missing_object(const LevelState& level, ObjectKind kind, long long index) {
    // Zero and negative indices count as missing too. A nullopt result also proves that index is
    // no greater than the table's count, which is what lets callers narrow it to int.
    if (index >= 1 && index <= level.object_tables.count(kind)) return std::nullopt;
    return "Level " + level.current_level.get() + " has no " + std::string(kind_keyword(kind)) + " " +
           std::to_string(index) + " (it has " + std::to_string(level.object_tables.count(kind)) + ")";
}

} // namespace

int cmd_insert(Args args) {
    const std::string usage = "insert FILE TAG parked|powerup|player [-o OUT]";
    std::optional<std::string> out;
    // Tested left to right: the size check must come before args[1] is read. A second -o OUT stays
    // in args and fails the count.
    if (!take_output_option(args, out) || args.size() != 3 || !level_tag_argument(args[1]))
        return usage_error(usage);
    auto kind = insert_kind_argument(args[2]);
    if (!kind) return usage_error(usage);
    MissionDocument doc;
    auto found = header_and_numbers_or_report(doc, args[0], args[1]);
    if (!found) return exit_failure;
    InsertOutcome outcome = found->uncommented_numbers
                                ? insert_object(doc, found->level, *kind, *found->uncommented_numbers)
                                : insert_object(doc, found->level, *kind);
    if (!outcome.inserted) return fail(outcome.message.value_or("Nothing was inserted."));
    // An insertion can succeed and still have something to say; standard error takes it because
    // standard output may carry the document.
    if (outcome.message) print_error(*outcome.message);
    return emit_document(doc, out);
}

int cmd_delete(Args args) {
    const std::string usage = "delete FILE TAG KIND INDEX [-o OUT]";
    std::optional<std::string> out;
    if (!take_output_option(args, out) || args.size() != 4 || !level_tag_argument(args[1]))
        return usage_error(usage);
    auto kind = kind_argument(args[2]);
    auto index = whole_argument(args[3]);
    if (!kind || !index) return usage_error(usage);
    MissionDocument doc;
    // The walk ends at object INDEX of this kind, so the table may be shorter than the level's
    // full list. If INDEX is never reached, the walk covers the level and the count in the message
    // is complete: asking for 7 of 3 reports "it has 3".
    auto level = objects_up_to_or_report(doc, args[0], args[1], *kind, *index);
    if (!level) return exit_failure;
    if (auto missing = missing_object(*level, *kind, *index)) return fail(*missing);
    delete_object(doc, *level, *kind, static_cast<int>(*index));
    return emit_document(doc, out);
}

namespace {

// `move` of an object of another kind: `index` within its keyword.
int move_other(MissionDocument& doc, const std::string& tag, int kind, long long index, long long x, long long y,
               const std::optional<std::string>& out) {
    const ScriptModel model = ScriptModel::build(doc, tag);
    const std::vector<OtherObject> table = other_objects(doc, model);
    const std::string_view keyword = other_kinds()[static_cast<size_t>(kind)].keyword;
    const auto object = index <= std::numeric_limits<int>::max()
                            ? object_of_keyword(table, kind, static_cast<int>(index))
                            : std::nullopt;
    if (!object) {
        // Counts this kind over the whole table, each comparison adding 0 or 1, since the table
        // mixes kinds.
        int count = 0;
        for (const OtherObject& o : table) count += o.kind == kind;
        return fail("Level " + tag + " has no " + std::string(keyword) + " " + std::to_string(index) + " (it has " +
                    std::to_string(count) + ")");
    }
    if (!move_other_object(doc, model, *object, x, y))
        return fail("Line " + std::to_string(object->line) + " has no co-ordinates to rewrite");
    return emit_document(doc, out);
}

} // namespace

int cmd_move(Args args) {
    const std::string usage = "move FILE TAG KIND INDEX X Y [-o OUT] (X and Y blocks 0..255)";
    std::optional<std::string> out;
    if (!take_output_option(args, out) || args.size() != 6 || !level_tag_argument(args[1]))
        return usage_error(usage);
    auto kind = kind_argument(args[2]);
    // Looked up only when the first lookup found nothing, so at most one of kind and other is set.
    auto other = kind ? std::nullopt : other_kind_index(args[2]);
    auto index = whole_argument(args[3]);
    auto x = whole_argument(args[4]);
    auto y = whole_argument(args[5]);
    // A drop always lands on a block of the 256 x 256 map.
    auto on_map = [](std::optional<long long> v) { return v && *v >= 0 && *v <= 255; };
    if ((!kind && !other) || !index || !on_map(x) || !on_map(y)) return usage_error(usage);
    MissionDocument doc;
    // The other kinds need just the loaded file and a level that exists; move_other builds its own
    // object table.
    auto level = kind ? objects_up_to_or_report(doc, args[0], args[1], *kind, *index)
                      : header_or_report(doc, args[0], args[1]);
    if (!level) return exit_failure;
    // Must come before the lines below, which dereference kind, and kind is empty here.
    if (other) return move_other(doc, args[1], *other, *index, *x, *y, out);
    if (auto missing = missing_object(*level, *kind, *index)) return fail(*missing);
    // Needed for the failure message alone; missing_object has already shown that the index has an
    // entry.
    const int line = level->object_tables.line_of(*kind, static_cast<int>(*index));
    if (move_object(doc, *level, *kind, static_cast<int>(*index), *x, *y) != MoveResult::moved)
        return fail("Line " + std::to_string(line) + " has no co-ordinates to rewrite");
    return emit_document(doc, out);
}

} // namespace morvex::cli
