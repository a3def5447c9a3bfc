#include "renumber.h"

#include <algorithm>
#include <cmath>

#include "level.h"
#include "renumber_plan.h"
#include "script_model.h"

namespace morvex {

using namespace renumbering;

namespace {

// Up to 15 digits a number reads exactly; a longer one is no plain number here.
constexpr std::size_t longest_plain = 15;

bool plain_digits(std::string_view text) {
    return !text.empty() && text.size() <= longest_plain &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

renumbering::ByteSpan span_of(const morvex::ByteSpan& span) { return {span.begin, span.end}; }

std::string keyword_of(const ScriptLine& line, std::string_view text) { return std::string(line.keyword_span.of(text)); }

// A whole number the field or line holds, when it holds one.
std::optional<long long> whole(double number) {
    if (!std::isfinite(number) || number != std::floor(number) || std::fabs(number) > 1e15) return std::nullopt;
    return static_cast<long long>(number);
}

void add_numbered(LevelLines& out, const ScriptLine& line, int i, std::string_view text) {
    if (!line.has_number || (!line.is_object() && !line.is_statement())) return;
    const std::string_view written = line.number_span.of(text);
    NumberedLine numbered;
    numbered.line = i;
    numbered.space = line.is_object() ? Space::objects : Space::statements;
    numbered.plain = plain_digits(written);
    numbered.number = numbered.plain ? whole(line.number).value_or(0) : -1;
    numbered.span = span_of(line.number_span);
    out.numbered.push_back(numbered);
}

void add_uses(LevelLines& out, const ScriptModel& model, const ScriptLine& line, int i, std::string_view text) {
    for (const Reference& ref : line.references()) {
        FieldUse use;
        if (ref.names == Names::unknown) {
            use.role = FieldRole::unknown;
        } else if ((ref.names == Names::object || ref.names == Names::statement) && ref.names_line()) {
            use.role = ref.names == Names::object ? FieldRole::object : FieldRole::statement;
            const auto targets = model.targets(ref);
            use.targets.assign(targets.begin(), targets.end());
        } else {
            continue;
        }
        const auto number = whole(ref.number);
        if (!number) continue;
        use.line = i;
        use.keyword = keyword_of(line, text);
        use.field = ref.field;
        use.number = *number;
        use.span = span_of(ref.span);
        out.uses.push_back(std::move(use));
        // The game goes on at the jump's number plus the index of the phone
        // answered: the statements from that number on must stay in a run.
        if (ref.computed && ref.names_line() && line.field_count >= 3)
            if (const auto phones = whole(line.fields[2].number); phones && *phones > 1)
                out.runs.push_back({i, out.uses.back().keyword, Space::statements, *number, *phones});
    }
}

LevelLines level_lines(const MissionDocument& doc, const ScriptModel& model) {
    LevelLines out;
    out.first_line = model.header_line();
    out.last_line = model.last_line();
    for (int i = out.first_line; i <= out.last_line; ++i) {
        const ScriptLine& line = model.line(i);
        if (!line.is_object() && !line.is_statement()) continue;
        const std::string_view text = doc.line(i);
        add_numbered(out, line, i, text);
        add_uses(out, model, line, i, text);
    }
    return out;
}

std::string holders_text(const std::vector<int>& lines) {
    std::string out = lines.size() == 1 ? "line " : "lines ";
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += i + 1 == lines.size() ? " and " : ", ";
        out += std::to_string(lines[i]);
    }
    return out;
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
    return "Renumber";
}

std::optional<RenumberPlan> plan_renumber(const MissionDocument& doc, std::string_view tag,
                                          const RenumberRequest& request) {
    const ScriptModel model = ScriptModel::build(doc, tag);
    if (!model.found()) return std::nullopt;
    return make_plan(doc, level_lines(doc, model), request);
}

std::optional<std::pair<int, int>> level_extent(const MissionDocument& doc, std::string_view tag) {
    const ScriptModel model = ScriptModel::build(doc, tag);
    if (!model.found()) return std::nullopt;
    return std::pair{model.header_line(), model.last_line()};
}

std::optional<long long> first_number(const MissionDocument& doc, std::string_view tag, RenumberPart part,
                                      std::optional<std::pair<int, int>> lines) {
    if (part == RenumberPart::all) return std::nullopt;
    const ScriptModel model = ScriptModel::build(doc, tag);
    if (!model.found()) return std::nullopt;
    const Space space = part == RenumberPart::objects ? Space::objects : Space::statements;
    for (const NumberedLine& line : level_lines(doc, model).numbered)
        if (line.space == space && line.number != 0 && (!lines || (line.line >= lines->first && line.line <= lines->second)))
            return line.number;
    return std::nullopt;
}

std::vector<std::string> plan_report(const RenumberPlan& plan) {
    std::vector<std::string> out;
    if (plan.refused()) {
        out.push_back("Nothing can be renumbered:");
        for (const std::string& reason : plan.refusals) out.push_back("  " + reason);
    } else if (plan.lines_changed == 0) {
        out.push_back("Nothing to change: the lines already have these numbers.");
    } else {
        out.push_back(std::to_string(plan.lines_changed) + " lines change: " + std::to_string(plan.lines_renumbered) +
                      " get a new number, and " + std::to_string(plan.references_rewritten) +
                      " references are rewritten.");
    }
    if (!plan.kept_zero.empty())
        out.push_back(std::to_string(plan.kept_zero.size()) +
                      " lines numbered 0 keep their number (the game runs statement 0 every time).");
    if (!plan.ambiguous.empty()) {
        out.push_back("References whose number two or more lines hold:");
        for (const ListedField& field : plan.ambiguous) out.push_back("  " + describe(field));
    }
    if (!plan.unknown.empty()) {
        out.push_back(plan.refused() ? "Fields of unknown role holding a number being renumbered:"
                                     : "Fields of unknown role left as they are:");
        for (const ListedField& field : plan.unknown) out.push_back("  " + describe(field));
    }
    return out;
}

bool apply_renumber(MissionDocument& doc, const RenumberPlan& plan) {
    if (plan.refused()) return false;
    for (const LineRewrite& rewrite : plan.rewrites) replace_line(doc, rewrite.line, rewrite.text);
    return true;
}

} // namespace morvex
