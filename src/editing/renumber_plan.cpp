#include "renumber_plan.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace morvex::renumbering {

namespace {

// The game numbers a level's lines from 0 to 32767.
constexpr long long highest_number = 32767;
// A refusal lists this many cases of one kind and counts the rest.
constexpr size_t listed_cases = 10;

std::string_view space_name(Space space) { return space == Space::objects ? "object" : "statement"; }

std::string line_text(int line) { return "line " + std::to_string(line); }

void add_counted(std::vector<std::string>& refusals, const std::vector<std::string>& cases, const std::string& head) {
    if (cases.empty()) return;
    std::string text = head;
    for (size_t i = 0; i < std::min(cases.size(), listed_cases); ++i) text.append(i ? "; " : ": ").append(cases[i]);
    if (cases.size() > listed_cases) text += "; and " + std::to_string(cases.size() - listed_cases) + " more";
    refusals.push_back(std::move(text));
}

bool in_range(int line, const RenumberRequest& request) {
    return !request.lines || (line >= request.lines->first && line <= request.lines->second);
}

bool renumbers(const RenumberRequest& request, Space space) {
    return request.part == RenumberPart::all ||
           (request.part == RenumberPart::objects) == (space == Space::objects);
}

// One part of the number spaces being renumbered: its lines in the range and
// the numbers they get.
struct PartPlan {
    Space space;
    std::unordered_map<int, long long> new_number; // line -> its new number
    std::unordered_map<long long, std::vector<int>> old_numbers; // numbers of the lines renumbered -> those lines
    std::unordered_set<long long> new_numbers;
    std::unordered_map<long long, int> kept;        // numbers held outside the range -> first holder
};

struct Planner {
    const MissionDocument& doc;
    const LevelLines& level;
    const RenumberRequest& request;
    RenumberPlan plan;
    std::vector<PartPlan> parts;

    PartPlan* part_of(Space space) {
        for (PartPlan& part : parts)
            if (part.space == space) return &part;
        return nullptr;
    }

    void number_part(Space space) {
        PartPlan part{space, {}, {}, {}, {}};
        std::vector<const NumberedLine*> chosen;
        std::vector<std::string> odd;
        for (const NumberedLine& line : level.numbered) {
            if (line.space != space) continue;
            const bool inside = in_range(line.line, request);
            // Statement 0 runs every time the level does, and a 0 in a field
            // means "none" or "the next line": a line numbered 0 keeps it.
            if (!inside || line.number == 0) {
                part.kept.emplace(line.number, line.line);
                if (inside) plan.kept_zero.push_back(line.line);
                continue;
            }
            if (!line.plain) odd.push_back(line_text(line.line));
            chosen.push_back(&line);
        }
        add_counted(plan.refusals, odd,
                    "Some " + std::string(space_name(space)) +
                        " numbers are not written as plain whole numbers; mend them first");
        if (!chosen.empty()) give_numbers(part, chosen);
        parts.push_back(std::move(part));
    }

    void give_numbers(PartPlan& part, const std::vector<const NumberedLine*>& chosen) {
        const long long start = request.start.value_or(chosen.front()->number);
        const long long last = start + request.step * static_cast<long long>(chosen.size() - 1);
        if (last > highest_number) {
            const size_t past = start > highest_number ? 0 : static_cast<size_t>((highest_number - start) / request.step + 1);
            const long long at = start + request.step * static_cast<long long>(past);
            plan.refusals.push_back("The new " + std::string(space_name(part.space)) + " numbers would pass " +
                                    std::to_string(highest_number) + ", the highest the game holds: " +
                                    std::to_string(chosen.size()) + " lines from " + std::to_string(start) +
                                    " in steps of " + std::to_string(request.step) + " end at " +
                                    std::to_string(last) + " (" + line_text(chosen[past]->line) + " would get " +
                                    std::to_string(at) + ")");
            return;
        }
        std::vector<std::string> collisions;
        for (size_t i = 0; i < chosen.size(); ++i) {
            const long long number = start + request.step * static_cast<long long>(i);
            part.new_number.emplace(chosen[i]->line, number);
            part.old_numbers[chosen[i]->number].push_back(chosen[i]->line);
            part.new_numbers.insert(number);
            if (auto held = part.kept.find(number); held != part.kept.end())
                collisions.push_back(line_text(chosen[i]->line) + " would get " + std::to_string(number) +
                                     ", which " + line_text(held->second) + " holds");
            if (number != chosen[i]->number) ++plan.lines_renumbered;
        }
        add_counted(plan.refusals, collisions,
                    "New " + std::string(space_name(part.space)) +
                        " numbers would be the same as numbers outside the range");
    }

    ListedField listed(const FieldUse& use) const {
        return ListedField{use.line, use.keyword, use.field, use.number, use.targets};
    }

    void check_runs() {
        std::vector<std::string> broken;
        for (const CountedRun& run : level.runs) {
            PartPlan* part = part_of(run.space);
            if (!part || part->new_number.empty()) continue;
            // Each numbered line of the run must keep its distance from the first.
            std::optional<long long> shift;
            bool kept = true;
            for (const NumberedLine& line : level.numbered) {
                if (line.space != run.space || line.number < run.first || line.number >= run.first + run.count)
                    continue;
                const auto found = part->new_number.find(line.line);
                const long long now = found == part->new_number.end() ? line.number : found->second;
                if (!shift) shift = now - line.number;
                kept = kept && now - line.number == *shift;
            }
            if (!kept)
                broken.push_back(line_text(run.line) + " (" + run.keyword + " counts " + std::to_string(run.count) +
                                 " " + std::string(space_name(run.space)) + "s on from " + std::to_string(run.first) +
                                 ")");
        }
        add_counted(plan.refusals, broken, "Lines that name a run of consecutive numbers would lose the run");
    }

    void check_uses(std::vector<std::vector<std::pair<ByteSpan, long long>>>& edits) {
        std::vector<std::string> filled;
        for (const FieldUse& use : level.uses) {
            if (use.role == FieldRole::unknown) {
                ListedField field = listed(use);
                for (const PartPlan& part : parts)
                    if (auto held = part.old_numbers.find(use.number); held != part.old_numbers.end())
                        field.holders.insert(field.holders.end(), held->second.begin(), held->second.end());
                if (!field.holders.empty()) plan.unknown.push_back(std::move(field));
                continue;
            }
            PartPlan* part = part_of(use.role == FieldRole::object ? Space::objects : Space::statements);
            if (!part || part->new_number.empty()) continue;
            if (use.targets.empty()) {
                // A field naming no line must go on naming none.
                if (part->new_numbers.count(use.number))
                    filled.push_back(line_text(use.line) + " names " + std::to_string(use.number) +
                                     ", which no line holds now");
                continue;
            }
            const bool touched = std::any_of(use.targets.begin(), use.targets.end(),
                                             [&](int line) { return part->new_number.count(line) > 0; });
            if (!touched) continue;
            if (use.targets.size() > 1) {
                plan.ambiguous.push_back(listed(use));
                continue;
            }
            const long long number = part->new_number.at(use.targets.front());
            if (number == use.number) continue;
            edits[static_cast<size_t>(use.line - level.first_line)].push_back({use.span, number});
            ++plan.references_rewritten;
        }
        add_counted(plan.refusals, filled, "Fields that name no line would come to name one");
        if (!plan.ambiguous.empty())
            plan.refusals.push_back("Some references name a number that two or more lines hold, so which "
                                    "line they mean is unclear (" +
                                    std::to_string(plan.ambiguous.size()) + " of them)");
        if (!plan.unknown.empty() && !request.leave_unknown)
            plan.refusals.push_back("Some fields of unknown role hold a number being renumbered (" +
                                    std::to_string(plan.unknown.size()) + " of them)");
    }

    void write_lines(std::vector<std::vector<std::pair<ByteSpan, long long>>>& edits) {
        for (const NumberedLine& line : level.numbered) {
            const PartPlan* part = part_of(line.space);
            if (!part) continue;
            const auto found = part->new_number.find(line.line);
            if (found == part->new_number.end() || found->second == line.number) continue;
            edits[static_cast<size_t>(line.line - level.first_line)].push_back({line.span, found->second});
        }
        for (size_t i = 0; i < edits.size(); ++i) {
            auto& line_edits = edits[i];
            if (line_edits.empty()) continue;
            std::sort(line_edits.begin(), line_edits.end(),
                      [](const auto& a, const auto& b) { return a.first.begin < b.first.begin; });
            const int line = level.first_line + static_cast<int>(i);
            const std::string_view old = doc.line(line);
            std::string text;
            size_t at = 0;
            for (const auto& [span, number] : line_edits) {
                text.append(old.substr(at, span.begin - at)).append(std::to_string(number));
                at = span.end;
            }
            text.append(old.substr(at));
            plan.rewrites.push_back({line, std::move(text)});
        }
        plan.lines_changed = static_cast<int>(plan.rewrites.size());
    }

    void run() {
        if (request.step < 1) plan.refusals.push_back("The step must be 1 or more");
        if (request.start && *request.start < 1)
            plan.refusals.push_back("The start must be 1 or more: a 0 in a field means \"none\" or \"the next "
                                    "line\", so no line is given the number 0");
        if (plan.refused()) return;
        for (Space space : {Space::objects, Space::statements})
            if (renumbers(request, space)) number_part(space);
        if (plan.refused()) return;
        check_runs();
        std::vector<std::vector<std::pair<ByteSpan, long long>>> edits(
            static_cast<size_t>(std::max(0, level.last_line - level.first_line + 1)));
        check_uses(edits);
        if (plan.refused()) {
            plan.lines_renumbered = plan.references_rewritten = 0;
            return;
        }
        write_lines(edits);
    }
};

} // namespace

RenumberPlan make_plan(const MissionDocument& doc, const LevelLines& lines, const RenumberRequest& request) {
    Planner planner{doc, lines, request, {}, {}};
    planner.run();
    return std::move(planner.plan);
}

} // namespace morvex::renumbering
