/*
 * Puts the planning and applying of a renumbering behind a few calls and words their results for
 * the user. The planning itself is done in the renumbering namespace; the calls taking a tag first
 * build a script model for it, the others use a model the caller already has. A plan holds line
 * indices and complete new texts, so it must be applied to the document it was made from before
 * that document changes. The report and apply_renumber both look at refused() first.
 */
#include "renumber.h"

#include "level.h"
#include "renumber_plan.h"

namespace morvex {

using renumbering::make_plan;

namespace {

std::string holders_text(const std::vector<int>& lines) {
    std::string out = lines.size() == 1 ? "line " : "lines ";
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += i + 1 == lines.size() ? " and " : ", ";
        out += std::to_string(lines[i]);
    }
    return out;
}

// "1 line changes", "2 lines change".
std::string counted(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

std::string describe(const ListedField& field) {
    std::string out = "line " + std::to_string(field.line) + ": " + field.keyword + " field " +
                      std::to_string(field.field) + " holds " + std::to_string(field.number);
    if (!field.holders.empty()) out += ", held by " + holders_text(field.holders);
    return out;
}

std::string_view renumber_step_name(RenumberPart part) {
    switch (part) {
    case RenumberPart::statements: return "Renumber Statements";
    case RenumberPart::objects: return "Renumber Objects";
    case RenumberPart::all: return "Renumber All";
    }
    // Reached only by a value outside the enumerators; the switch has no default, which lets
    // compilers warn when a new part is not handled.
    return "Renumber";
}

std::optional<RenumberPlan> plan_renumber(const MissionDocument& doc, std::string_view tag,
                                          const RenumberRequest& request) {
    const ScriptModel model = ScriptModel::build(doc, tag);
    if (!model.found()) return std::nullopt;
    return make_plan(doc, model, request);
}

// Has no "not found" result: for a model without a level and a valid request, the plan comes back
// empty and not refused, which plan_report words as nothing to change.
RenumberPlan plan_renumber(const MissionDocument& doc, const ScriptModel& model, const RenumberRequest& request) {
    return make_plan(doc, model, request);
}

std::optional<std::pair<int, int>> level_extent(const MissionDocument& doc, std::string_view tag) {
    const ScriptModel model = ScriptModel::build(doc, tag);
    if (!model.found()) return std::nullopt;
    return std::pair{model.header_line(), model.last_line()};
}

std::optional<long long> first_number(const MissionDocument& doc, std::string_view tag, RenumberPart part,
                                      std::optional<std::pair<int, int>> lines) {
    // The temporary model lives until the call returns, and the result is a plain number that does
    // not refer to it. A missing level needs no test here, as the called function returns nothing
    // for it.
    return renumbering::first_number(ScriptModel::build(doc, tag), doc, part, lines);
}

std::optional<long long> first_number(const MissionDocument& doc, const ScriptModel& model, RenumberPart part,
                                      std::optional<std::pair<int, int>> lines) {
    return renumbering::first_number(model, doc, part, lines);
}

std::vector<std::string> plan_report(const RenumberPlan& plan) {
    std::vector<std::string> out;
    // Must come before the lines_changed test: a refused plan has its counts at 0 and would
    // otherwise be reported as already having the right numbers.
    if (plan.refused()) {
        out.push_back("Nothing can be renumbered:");
        for (const std::string& reason : plan.refusals) out.push_back("  " + reason);
    } else if (plan.lines_changed == 0) {
        out.push_back("Nothing to change: the lines already have these numbers.");
    } else {
        // With counts 3, 1 and 2 this reads "3 lines change: 1 gets a new number, and 2 references
        // are rewritten."
        out.push_back(counted(plan.lines_changed, "line changes", "lines change") + ": " +
                      counted(plan.lines_renumbered, "gets a new number", "get a new number") + ", and " +
                      counted(plan.references_rewritten, "reference is rewritten", "references are rewritten") + ".");
    }
    if (!plan.kept_zero.empty())
        out.push_back("Numbered 0, and keeping it (the game runs statement 0 every time): " +
                      holders_text(plan.kept_zero) + ".");
    // An ambiguous reference also adds a refusal in the planner, so this list appears only below
    // the refusal reasons.
    if (!plan.ambiguous.empty()) {
        out.push_back("References whose number two or more lines hold:");
        for (const ListedField& field : plan.ambiguous) out.push_back("  " + describe(field));
    }
    if (!plan.unknown.empty()) {
        // An accepted plan can list unknown fields only when the request set leave_unknown, hence
        // the second wording.
        out.push_back(plan.refused() ? "Fields of unknown role holding a number being renumbered:"
                                     : "Fields of unknown role left as they are:");
        for (const ListedField& field : plan.unknown) out.push_back("  " + describe(field));
    }
    return out;
}

// Leaves the plan intact. A plan that is not refused returns true even when it has no rewrites, so
// true does not mean that a line changed.
bool apply_renumber(MissionDocument& doc, const RenumberPlan& plan) {
    if (plan.refused()) return false;
    // The rewrites are offsets into the plan's text, so the two must be handed over together and
    // from the same plan.
    replace_lines(doc, plan.rewrites, std::string_view(plan.text.data(), plan.text.size()));
    return true;
}

bool apply_renumber(MissionDocument& doc, RenumberPlan&& plan) {
    if (plan.refused()) return false;
    replace_lines(doc, std::move(plan.rewrites), std::move(plan.text));
    // The document took what it could of them; what is left is no plan's.
    plan.rewrites.clear();
    // A moved-from object need not be empty, so a fresh store is assigned; offsets and text are
    // emptied together, leaving no rewrite that points into lost bytes.
    plan.text = ByteStore();
    return true;
}

} // namespace morvex
