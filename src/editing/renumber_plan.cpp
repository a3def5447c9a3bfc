#include "renumber_plan.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace morvex::renumbering {

namespace {

// The game numbers a level's lines from 0 to 32767.
constexpr long long highest_number = 32767;
// A refusal lists this many cases of one kind and counts the rest.
constexpr size_t listed_cases = 10;
// Up to 15 digits a number reads exactly; a longer one is no plain number here.
constexpr size_t longest_plain = 15;

std::string line_text(int line) { return "line " + std::to_string(line); }

void add_counted(std::vector<std::string>& refusals, const std::vector<std::string>& cases, const std::string& head) {
    if (cases.empty()) return;
    std::string text = head;
    for (size_t i = 0; i < std::min(cases.size(), listed_cases); ++i) text.append(i ? "; " : ": ").append(cases[i]);
    if (cases.size() > listed_cases) text += "; and " + std::to_string(cases.size() - listed_cases) + " more";
    refusals.push_back(std::move(text));
}

bool plain_digits(std::string_view text) {
    return !text.empty() && text.size() <= longest_plain &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number the field or line holds, when it holds one.
std::optional<long long> whole(double number) {
    // NaN fails both comparisons.
    if (!(number >= -1e15 && number <= 1e15)) return std::nullopt;
    const auto value = static_cast<long long>(number);
    if (static_cast<double>(value) != number) return std::nullopt;
    return value;
}

// Appends the number in plain decimal.
void append_number(std::string& text, long long number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    text.append(digits, static_cast<size_t>(end - digits));
}

bool in_range(int line, const std::optional<std::pair<int, int>>& lines) {
    return !lines || (line >= lines->first && line <= lines->second);
}

enum Space { objects_space, statements_space };

std::string_view space_name(int space) { return space == objects_space ? "object" : "statement"; }

// The part a numbered line of the level belongs to, if it is one.
std::optional<int> space_of(const ScriptLine& line) {
    if (!line.has_number) return std::nullopt;
    if (line.is_object()) return objects_space;
    if (line.is_statement()) return statements_space;
    return std::nullopt;
}

std::string keyword_of(const ScriptLine& line, std::string_view text) { return std::string(line.keyword_span.of(text)); }

// One part being renumbered: its lines in the range take start, start + step, ...
struct Part {
    bool on = false;
    long long start = 0, step = 1;
    std::vector<int> lines;                        // renumbered, in file order
    std::vector<std::pair<long long, int>> kept;   // numbers held outside the range, with their line
    bool any_changed = false;

    long long number_at(size_t index) const { return start + step * static_cast<long long>(index); }
    long long last() const { return lines.empty() ? start : number_at(lines.size() - 1); }
    // The line that takes `n`, if any.
    std::optional<int> taker_of(long long n) const {
        if (lines.empty() || n < start || (n - start) % step != 0) return std::nullopt;
        const long long index = (n - start) / step;
        if (index >= static_cast<long long>(lines.size())) return std::nullopt;
        return lines[static_cast<size_t>(index)];
    }
};

struct Edit {
    std::uint32_t begin, end;
    long long number;
};

struct Planner {
    Planner(const MissionDocument& d, const ScriptModel& m, const RenumberRequest& r)
        : doc(d), model(m), request(r), first(m.header_line()) {}

    const MissionDocument& doc;
    const ScriptModel& model;
    const RenumberRequest& request;
    RenumberPlan plan;
    int first;
    // line - first -> its new number, -1 for none. A number past 32767
    // refuses the renumbering, so the numbers kept here fit.
    std::vector<std::int32_t> renumbered;
    Part parts[2];
    std::vector<std::string> odd[2], past[2];
    size_t text_bytes = 0; // of the lines renumbered, with room for longer numbers: the room to keep

    long long new_number(int line) const { return renumbered[static_cast<size_t>(line - first)]; }

    // The lines of the range get their numbers, in file order.
    void number_lines() {
        const auto count = static_cast<size_t>(model.last_line() - first + 1);
        renumbered.assign(count, -1);
        for (Part& part : parts)
            if (part.on) part.lines.reserve(count);
        for (int i = first; i <= model.last_line(); ++i) {
            const ScriptLine& line = model.line(i);
            const auto space = space_of(line);
            if (!space || !parts[*space].on) continue;
            Part& part = parts[*space];
            const auto number = whole(line.number);
            // Statement 0 runs every time the level does, and a 0 in a field
            // means "none" or "the next line": a line numbered 0 keeps it.
            const bool inside = in_range(i, request.lines);
            if (!inside || (number && *number == 0)) {
                if (number) part.kept.push_back({*number, i});
                if (inside) plan.kept_zero.push_back(i);
                continue;
            }
            const std::string_view text = doc.line(i);
            text_bytes += text.size() + 4;
            if (!number || !plain_digits(line.number_span.of(text))) {
                odd[*space].push_back(line_text(i));
                continue;
            }
            if (part.lines.empty()) part.start = request.start.value_or(*number);
            const long long now = part.number_at(part.lines.size());
            if (now > highest_number && past[*space].empty())
                past[*space].push_back(line_text(i) + " would get " + std::to_string(now));
            part.lines.push_back(i);
            renumbered[static_cast<size_t>(i - first)] = static_cast<std::int32_t>(std::min(now, highest_number + 1));
            if (now != *number) {
                part.any_changed = true;
                ++plan.lines_renumbered;
            }
        }
    }

    void check_numbers() {
        for (int space : {objects_space, statements_space}) {
            const Part& part = parts[space];
            const std::string name(space_name(space));
            add_counted(plan.refusals, odd[space],
                        "Some " + name + " numbers are not written as plain whole numbers; mend them first");
            if (!past[space].empty())
                plan.refusals.push_back("The new " + name + " numbers would pass " + std::to_string(highest_number) +
                                        ", the highest the game holds: " + std::to_string(part.lines.size()) +
                                        " lines from " + std::to_string(part.start) + " in steps of " +
                                        std::to_string(part.step) + " end at " + std::to_string(part.last()) + " (" +
                                        past[space].front() + ")");
            std::vector<std::string> collisions;
            for (const auto& [number, line] : part.kept)
                if (const auto taker = part.taker_of(number))
                    collisions.push_back(line_text(*taker) + " would get " + std::to_string(number) + ", which " +
                                         line_text(line) + " holds");
            std::sort(collisions.begin(), collisions.end());
            add_counted(plan.refusals, collisions,
                        "New " + name + " numbers would be the same as numbers outside the range");
        }
    }

    // MPHONE goes on at its jump's number plus the index of the phone
    // answered: the statements from that number on must stay in a run.
    void check_run(int i, const ScriptLine& line, const Reference& ref, long long from,
                   std::vector<std::string>& broken) {
        const auto count = line.field_count >= 3 ? whole(model.references(line)[2].number) : std::nullopt;
        if (!count || *count < 2 || *count > highest_number) return;
        std::optional<long long> shift;
        bool kept = true;
        for (long long n = from; n < from + *count; ++n)
            for (int holder : model.lines_holding(ref.target_part(), static_cast<double>(n))) {
                const long long now = new_number(holder) >= 0 ? new_number(holder) : n;
                if (!shift) shift = now - n;
                kept = kept && now - n == *shift;
            }
        if (!kept)
            broken.push_back(line_text(i) + " (" + keyword_of(line, doc.line(i)) + " counts " +
                             std::to_string(*count) + " statements on from " + std::to_string(from) + ")");
    }

    ListedField listed(int i, const ScriptLine& line, const Reference& ref, long long number,
                       std::vector<int> holders) const {
        return {i, keyword_of(line, doc.line(i)), ref.field, number, std::move(holders)};
    }

    // The fields of line i that name renumbered lines, or why they cannot follow.
    void read_fields(int i, const ScriptLine& line, std::vector<Edit>& edits, std::vector<std::string>& filled,
                     std::vector<std::string>& broken, std::vector<std::string>& unplain) {
        for (const Reference& ref : model.references(line)) {
            const auto number = whole(ref.number);
            if (!number) continue;
            if (ref.names == Names::unknown) {
                std::vector<int> holders;
                for (int space : {objects_space, statements_space})
                    if (parts[space].any_changed)
                        for (int holder : model.lines_holding(space == objects_space ? ScriptPart::objects : ScriptPart::program,
                                                              static_cast<double>(*number)))
                            if (new_number(holder) >= 0 && new_number(holder) != *number) holders.push_back(holder);
                if (!holders.empty()) plan.unknown.push_back(listed(i, line, ref, *number, std::move(holders)));
                continue;
            }
            if ((ref.names != Names::object && ref.names != Names::statement) || !ref.names_line()) continue;
            const Part& part = parts[ref.names == Names::object ? objects_space : statements_space];
            if (!part.on || part.lines.empty()) continue;
            if (ref.computed) check_run(i, line, ref, *number, broken);
            const auto targets = model.targets(ref);
            if (targets.empty()) {
                // A field naming no line must go on naming none.
                if (const auto taker = part.taker_of(*number))
                    filled.push_back(line_text(i) + " names " + std::to_string(*number) + ", which no line holds now (" +
                                     line_text(*taker) + " would take it)");
                continue;
            }
            if (targets.size() > 1) {
                const bool touched = std::any_of(targets.begin(), targets.end(), [&](int t) {
                    return new_number(t) >= 0 && new_number(t) != *number;
                });
                if (touched) plan.ambiguous.push_back(listed(i, line, ref, *number, {targets.begin(), targets.end()}));
                continue;
            }
            const long long now = new_number(targets.front());
            if (now < 0 || now == *number) continue;
            // The game reads a number from a field such as "115M" too; writing
            // the new number over such a field would change more than the number.
            if (!plain_digits(ref.span.of(doc.line(i)))) {
                unplain.push_back(line_text(i) + " (" + keyword_of(line, doc.line(i)) + " value " +
                                  std::to_string(ref.field) + ")");
                continue;
            }
            edits.push_back({ref.span.begin, ref.span.end, now});
            ++plan.references_rewritten;
        }
    }

    void rewrite(int i, const ScriptLine& line, std::vector<Edit>& edits) {
        if (line.has_number && new_number(i) >= 0 && whole(line.number) != new_number(i))
            edits.push_back({line.number_span.begin, line.number_span.end, new_number(i)});
        if (edits.empty()) return;
        if (edits.size() > 1)
            std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
        const std::string_view old = doc.line(i);
        std::string& text = plan.text;
        const size_t begin = text.size();
        size_t at = 0;
        for (const Edit& edit : edits) {
            text.append(old.substr(at, edit.begin - at));
            append_number(text, edit.number);
            at = edit.end;
        }
        text.append(old.substr(at));
        plan.rewrites.push_back({i, begin, text.size() - begin});
    }

    void rewrite_lines() {
        std::vector<std::string> filled, broken, unplain;
        std::vector<Edit> edits;
        plan.rewrites.reserve(static_cast<size_t>(plan.lines_renumbered));
        plan.text.reserve(text_bytes);
        for (int i = first; i <= model.last_line(); ++i) {
            const ScriptLine& line = model.line(i);
            if (!line.is_object() && !line.is_statement()) continue;
            edits.clear();
            read_fields(i, line, edits, filled, broken, unplain);
            rewrite(i, line, edits);
        }
        add_counted(plan.refusals, broken, "Lines that name a run of consecutive numbers would lose the run");
        add_counted(plan.refusals, filled, "Fields that name no line would come to name one");
        add_counted(plan.refusals, unplain,
                    "Fields that name a renumbered line are not written as plain whole numbers; mend them first");
        if (!plan.ambiguous.empty())
            plan.refusals.push_back("Some references name a number that two or more lines hold, so which "
                                    "line they mean is unclear (" +
                                    std::to_string(plan.ambiguous.size()) + " of them)");
        if (!plan.unknown.empty() && !request.leave_unknown)
            plan.refusals.push_back("Some fields of unknown role hold a number being renumbered (" +
                                    std::to_string(plan.unknown.size()) + " of them)");
    }

    void run() {
        if (request.step < 1) plan.refusals.push_back("The step must be 1 or more");
        if (request.step > highest_number) plan.refusals.push_back("The step must be 32767 or less");
        if (request.start && *request.start > highest_number)
            plan.refusals.push_back("The start must be 32767 or less, the highest number the game holds");
        if (request.start && *request.start < 1)
            plan.refusals.push_back("The start must be 1 or more: a 0 in a field means \"none\" or \"the next "
                                    "line\", so no line is given the number 0");
        if (plan.refused() || !model.found()) return;
        for (int space : {objects_space, statements_space}) {
            parts[space].on = request.part == RenumberPart::all ||
                              (request.part == RenumberPart::objects) == (space == objects_space);
            parts[space].step = request.step;
        }
        number_lines();
        check_numbers();
        if (plan.refused()) return;
        rewrite_lines();
        plan.lines_changed = static_cast<int>(plan.rewrites.size());
        if (plan.refused()) {
            plan.rewrites.clear();
            plan.text.clear();
            plan.lines_renumbered = plan.references_rewritten = plan.lines_changed = 0;
        }
    }
};

} // namespace

RenumberPlan make_plan(const MissionDocument& doc, const ScriptModel& model, const RenumberRequest& request) {
    Planner planner(doc, model, request);
    planner.run();
    return std::move(planner.plan);
}

std::optional<long long> first_number(const ScriptModel& model, const MissionDocument& doc, RenumberPart part,
                                      std::optional<std::pair<int, int>> lines) {
    if (part == RenumberPart::all || !model.found()) return std::nullopt;
    for (int i = model.header_line(); i <= model.last_line(); ++i) {
        const ScriptLine& line = model.line(i);
        const auto space = space_of(line);
        if (!space || (*space == objects_space) != (part == RenumberPart::objects) || !in_range(i, lines)) continue;
        const auto number = whole(line.number);
        if (number && *number != 0 && plain_digits(line.number_span.of(doc.line(i)))) return number;
    }
    return std::nullopt;
}

} // namespace morvex::renumbering
