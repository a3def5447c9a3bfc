#pragma once

// What a renumbering must keep, checked on a level before and after it: the
// same lines, each with the same spacing and text apart from its numbers;
// every reference leading to the same line(s) as before; and the checker's
// findings the same apart from the numbers in their messages. Shared by the
// property test and the renumber fuzz target.
#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "mission_check.h"
#include "mission_document.h"
#include "renumber.h"
#include "renumber_plan.h"
#include "script_model.h"

namespace morvex::test {

// The line with every number the model reads (the line's own and each
// field's) written as "#".
inline std::string without_numbers(const ScriptModel& model, const ScriptLine& line, std::string_view text) {
    std::vector<ByteSpan> spans;
    if (line.has_number) spans.push_back(line.number_span);
    for (const Reference& ref : model.references(line)) spans.push_back(ref.span);
    std::sort(spans.begin(), spans.end(), [](ByteSpan a, ByteSpan b) { return a.begin < b.begin; });
    std::string out;
    std::uint32_t at = 0;
    for (ByteSpan span : spans) {
        if (span.begin < at) continue;
        out.append(text.substr(at, span.begin - at)).append("#");
        at = span.end;
    }
    return out.append(text.substr(std::min<size_t>(at, text.size())));
}

// Messages name numbers; what a finding says apart from them must stay.
inline std::string digits_dropped(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c < '0' || c > '9') out += c;
        else if (out.empty() || out.back() != '#') out += '#';
    return out;
}

using FindingKey = std::tuple<int, int, int, std::string>;

// Findings as they must stay. A renumbering gives each line of its range a
// number of its own, so a number held twice, or one the game cannot hold,
// may be mended by it: those two codes may only go away, never come.
inline std::set<FindingKey> kept_findings(const std::vector<Finding>& findings, bool with_mendable) {
    std::set<FindingKey> out;
    for (const Finding& f : findings) {
        const bool mendable = f.code == CheckCode::duplicate_number || f.code == CheckCode::odd_number;
        if (mendable != with_mendable) continue;
        out.insert({f.line, static_cast<int>(f.code), static_cast<int>(f.severity),
                    with_mendable ? std::string(code_name(f.code)) : digits_dropped(f.message)});
    }
    return out;
}

// Each way the renumbering changed the level's meaning, as a sentence; empty
// when it kept it.
inline std::vector<std::string> meaning_changes(const MissionDocument& before, const MissionDocument& after,
                                                std::string_view tag) {
    std::vector<std::string> faults;
    auto fault = [&faults](int line, const std::string& what) {
        faults.push_back("line " + std::to_string(line) + ": " + what);
    };
    if (before.line_count != after.line_count) {
        faults.push_back("the line count changed");
        return faults;
    }
    const ScriptModel old_model = ScriptModel::build(before, tag);
    const ScriptModel new_model = ScriptModel::build(after, tag);
    if (old_model.header_line() != new_model.header_line() || old_model.last_line() != new_model.last_line())
        faults.push_back("the level's lines moved");
    for (int i = 1; i <= before.line_count; ++i) {
        const std::string_view old_text = before.line(i), new_text = after.line(i);
        if (!old_model.in_level(i)) {
            if (old_text != new_text) fault(i, "changed outside the level");
            continue;
        }
        const ScriptLine& was = old_model.line(i);
        const ScriptLine& is = new_model.line(i);
        if (was.form != is.form || was.part != is.part || was.has_number != is.has_number ||
            was.field_count != is.field_count || was.rule() != is.rule()) {
            fault(i, "reads as another kind of line");
            continue;
        }
        if (without_numbers(old_model, was, old_text) != without_numbers(new_model, is, new_text)) fault(i, "changed apart from its numbers");
        if (is.has_number && is.number > 32767 && !(was.number > 32767)) fault(i, "got a number past 32767");
        for (size_t f = 0; f < was.field_count; ++f) {
            const Reference& a = old_model.references(was)[f];
            const Reference& b = new_model.references(is)[f];
            const auto ta = old_model.targets(a), tb = new_model.targets(b);
            if (a.names != b.names || a.link != b.link || !std::equal(ta.begin(), ta.end(), tb.begin(), tb.end()))
                fault(i, "field " + std::to_string(f + 1) + " leads elsewhere");
            if (a.names == Names::unknown || a.names == Names::message || a.names == Names::value)
                if (a.span.of(old_text) != b.span.of(new_text)) fault(i, "field " + std::to_string(f + 1) + " of no line role changed");
        }
    }
    const auto old_findings = check_level(before, tag), new_findings = check_level(after, tag);
    auto first_new = [](const std::set<FindingKey>& was, const std::set<FindingKey>& is) {
        for (const FindingKey& key : is)
            if (!was.count(key)) return "line " + std::to_string(std::get<0>(key)) + " " + std::get<3>(key);
        for (const FindingKey& key : was)
            if (!is.count(key))
                return "line " + std::to_string(std::get<0>(key)) + " lost " + std::get<3>(key);
        return std::string();
    };
    const auto old_kept = kept_findings(old_findings, false), new_kept = kept_findings(new_findings, false);
    if (old_kept != new_kept) faults.push_back("the checker's findings changed: " + first_new(old_kept, new_kept));
    const auto old_mendable = kept_findings(old_findings, true), new_mendable = kept_findings(new_findings, true);
    if (!std::includes(old_mendable.begin(), old_mendable.end(), new_mendable.begin(), new_mendable.end()))
        faults.push_back("the renumbering made a number held twice or one past the game's range: " +
                         first_new(old_mendable, new_mendable));
    return faults;
}

// Where the plan of the fast reading differs from the one worked out from the
// model's references alone, as sentences; empty when they are the same byte
// for byte: the same lines with the same new texts, the same counts, and the
// same refusals with the same listed fields.
inline std::vector<std::string> fast_plan_differences(const MissionDocument& doc, const ScriptModel& model,
                                                      const RenumberRequest& request) {
    const RenumberPlan fast = renumbering::make_plan(doc, model, request, renumbering::PlanPath::fast);
    const RenumberPlan slow = renumbering::make_plan(doc, model, request, renumbering::PlanPath::model);
    std::vector<std::string> out;
    if (fast.refusals != slow.refusals) out.push_back("the refusals differ");
    const auto listed = [](const std::vector<ListedField>& fields) {
        std::vector<std::string> texts;
        for (const ListedField& field : fields) texts.push_back(describe(field));
        return texts;
    };
    if (listed(fast.ambiguous) != listed(slow.ambiguous)) out.push_back("the ambiguous fields differ");
    if (listed(fast.unknown) != listed(slow.unknown)) out.push_back("the fields of unknown role differ");
    if (fast.kept_zero != slow.kept_zero) out.push_back("the lines keeping 0 differ");
    if (fast.lines_renumbered != slow.lines_renumbered || fast.references_rewritten != slow.references_rewritten ||
        fast.lines_changed != slow.lines_changed)
        out.push_back("the counts differ: " + std::to_string(fast.references_rewritten) + " references rewritten, not " +
                      std::to_string(slow.references_rewritten));
    if (fast.rewrites.size() != slow.rewrites.size()) {
        out.push_back("the lines changed differ in number");
        return out;
    }
    for (size_t k = 0; k < fast.rewrites.size(); ++k) {
        const int line = slow.rewrites[k].line;
        if (fast.rewrites[k].line != line) out.push_back("line " + std::to_string(line) + " is not rewritten");
        else if (fast.text_of(fast.rewrites[k]) != slow.text_of(slow.rewrites[k]))
            out.push_back("line " + std::to_string(line) + ": \"" + std::string(fast.text_of(fast.rewrites[k])) +
                          "\", not \"" + std::string(slow.text_of(slow.rewrites[k])) + "\"");
    }
    return out;
}

} // namespace morvex::test
