#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mission_document.h"

// Renumbering a level: its object lines, its statement lines or both get new
// numbers in file order, and every field the reference model knows to name one
// of them is rewritten to match, so that the level means what it meant.
namespace morvex {

enum class RenumberPart { statements, objects, all };

struct RenumberRequest {
    RenumberPart part = RenumberPart::statements;
    // Lines first..last of the file (1-based, both included); the whole part
    // without them.
    std::optional<std::pair<int, int>> lines;
    // The first new number; without one each part starts at the number its
    // first renumbered line holds now.
    std::optional<long long> start;
    long long step = 10;
    // Fields whose role nobody knows but which hold a number being renumbered
    // are listed and refuse the renumbering, unless the user chose to go ahead
    // and leave them as they are.
    bool leave_unknown = false;
};

// A field of a line that the renumbering cannot rewrite safely.
struct ListedField {
    int line = 0;            // index into mission_lines
    std::string keyword;     // the line's keyword
    int field = 0;           // 1-based, counted after the keyword
    long long number = 0;    // the number the field holds
    std::vector<int> holders; // lines holding that number (two or more for an ambiguous one)
};

// "line 57: TRIGGER field 1 holds 20, held by lines 80 and 95"
std::string describe(const ListedField& field);

// A line's new text: bytes [begin, begin + length) of the plan's text.
using LineRewrite = LineText;

struct RenumberPlan {
    // Why nothing may change; empty when the renumbering can go ahead.
    std::vector<std::string> refusals;
    // References whose number two or more lines hold, one of them renumbered.
    std::vector<ListedField> ambiguous;
    // Fields of unknown role holding a number being renumbered.
    std::vector<ListedField> unknown;
    int lines_renumbered = 0;       // lines whose own number changes
    int references_rewritten = 0;   // fields rewritten to a new number
    int lines_changed = 0;          // lines whose text changes (rewrites.size())
    std::vector<LineRewrite> rewrites; // in file order
    ByteStore text;                    // the new texts of the lines, one after another
    // Lines of the range that keep their number 0.
    std::vector<int> kept_zero;

    bool refused() const { return !refusals.empty(); }
    std::string_view text_of(const LineRewrite& rewrite) const {
        return std::string_view(text.data() + rewrite.begin, rewrite.length);
    }
};

// "Renumber Statements", "Renumber Objects", "Renumber All": the undo step's name.
std::string_view renumber_step_name(RenumberPart part);

// What renumbering level `tag` as asked would change, or why it may not.
// Nothing when no line holds the tag.
std::optional<RenumberPlan> plan_renumber(const MissionDocument& doc, std::string_view tag,
                                          const RenumberRequest& request);

// The level's lines, from its header through its last line.
std::optional<std::pair<int, int>> level_extent(const MissionDocument& doc, std::string_view tag);

// The number the part's first line in the range holds (0 kept aside), the
// start a renumbering takes by default; nothing for RenumberPart::all (each
// part starts at its own) or when the range holds no such line.
std::optional<long long> first_number(const MissionDocument& doc, std::string_view tag, RenumberPart part,
                                      std::optional<std::pair<int, int>> lines);
class ScriptModel;
// The same over the model of the level, built from the document as it stands.
std::optional<long long> first_number(const MissionDocument& doc, const ScriptModel& model, RenumberPart part,
                                      std::optional<std::pair<int, int>> lines);

// What the plan would do, or why it may not, as lines of text for the user:
// a summary, then each reason, then each listed field.
std::vector<std::string> plan_report(const RenumberPlan& plan);

// The same over the model of the level, built from the document as it stands.
RenumberPlan plan_renumber(const MissionDocument& doc, const ScriptModel& model, const RenumberRequest& request);

// Writes the plan's lines through the document's edit path, all of them in one
// write (replace_lines), noted as one change in the record open on the
// document. False, with nothing changed, for a refused plan.
bool apply_renumber(MissionDocument& doc, const RenumberPlan& plan);
// The same, the document taking the plan's texts and its list of lines
// without copying them where it can (the plan's text and rewrites are left
// empty either way).
bool apply_renumber(MissionDocument& doc, RenumberPlan&& plan);

} // namespace morvex
