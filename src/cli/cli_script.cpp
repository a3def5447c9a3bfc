/*
 * Answers two questions about a level's script without changing it: uses lists the fields that
 * refer to a number, and refs lists where the fields of one line lead. Both load the file and
 * build a ScriptModel through model_or_report, then print one line of text per result, starting
 * with the place that where() formats. The model supplies lines, references and spans, while the
 * document supplies the text those spans cut from, so the two are passed around together.
 */
#include <algorithm>
#include <charconv>
#include <tuple>

#include "cli_support.h"
#include "script_format.h"
#include "script_model.h"

namespace morvex::cli {

namespace {

constexpr const char* uses_usage = "uses FILE TAG NUMBER [--object|--statement]";
constexpr const char* refs_usage = "refs FILE TAG LINE";

// A whole number argument, as plain decimal digits with an optional sign.
std::optional<long long> whole_argument(const std::string& text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// Reads FILE and builds the model of level TAG; prints why not on failure.
std::optional<ScriptModel> model_or_report(MissionDocument& doc, const std::string& path, const std::string& tag) {
    // The levels themselves are not used; an empty result means the read failed and has already
    // been reported.
    const auto levels = read_or_report(doc, path);
    if (!levels) return std::nullopt;
    ScriptModel model = ScriptModel::build(doc, tag);
    if (!model.found()) {
        fail("Level " + tag + " not found");
        return std::nullopt;
    }
    return model;
}

// Anything but Names::object reads as a statement, so cmd_refs filters out other values before
// calling this.
std::string names_text(Names names) { return names == Names::object ? "object" : "statement"; }

// "FILE:LINE: KEYWORD field N"
std::string where(const std::string& path, const MissionDocument& doc, const ScriptModel& model, int line,
                  const Reference& ref) {
    // The keyword is cut from the document's line by the model's span, so doc must be the document
    // the model was built from.
    return path + ":" + std::to_string(line) + ": " + std::string(model.line(line).keyword_span.of(doc.line(line))) +
           " field " + std::to_string(ref.field);
}

std::string lines_text(std::span<const int> lines) {
    std::string text = lines.size() == 1 ? "line " : "lines ";
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? ", " : "") + std::to_string(lines[i]);
    return text;
}

} // namespace

int cmd_uses(Args args) {
    std::optional<ScriptPart> only;
    Args rest;
    for (std::string& arg : args) {
        if (arg == "--object" || arg == "--statement") {
            const ScriptPart part = arg == "--object" ? ScriptPart::objects : ScriptPart::program;
            // The flags may stand anywhere among the arguments. Repeating one is harmless, but
            // giving both is a usage error; leaving both out searches both parts.
            if (only && *only != part) return usage_error(uses_usage);
            only = part;
        } else {
            rest.push_back(std::move(arg));
        }
    }
    if (rest.size() != 3 || !level_tag_argument(rest[1])) return usage_error(uses_usage);
    const std::optional<long long> number = whole_argument(rest[2]);
    if (!number) return usage_error(uses_usage);
    MissionDocument doc;
    const auto model = model_or_report(doc, rest[0], rest[1]);
    if (!model) return exit_failure;

    // Each use once per line that holds the number: a number held twice
    // is named ambiguously, and each line it may lead to is shown.
    std::vector<std::tuple<int, int, int>> found; // user line, field, target line
    // Tells a number that no line holds from one that is held but never used: the first is an
    // error, the second prints nothing and succeeds.
    bool held = false;
    for (const ScriptPart part : {ScriptPart::objects, ScriptPart::program}) {
        if (only && *only != part) continue;
        for (const int target : model->lines_holding(part, static_cast<double>(*number))) {
            held = true;
            for (const Use& use : model->uses_of(target)) found.emplace_back(use.line, use.field, target);
        }
    }
    if (!held) {
        const std::string what = !only ? "line" : *only == ScriptPart::objects ? "object line" : "statement line";
        return fail("No " + what + " of level " + rest[1] + " holds " + rest[2]);
    }
    // Orders by using line, then field, then target, so output follows the file even though the
    // uses were gathered target by target.
    std::sort(found.begin(), found.end());
    for (const auto& [line, field, target] : found) {
        // Fields count from 1 and the references from 0: field 3 is element 2.
        const Reference& ref = model->references(line)[static_cast<size_t>(field - 1)];
        print_line(where(rest[0], doc, *model, line, ref) + " -> line " + std::to_string(target));
    }
    return exit_ok;
}

int cmd_refs(Args args) {
    if (args.size() != 3 || !level_tag_argument(args[1])) return usage_error(refs_usage);
    const std::optional<long long> line_argument = whole_argument(args[2]);
    if (!line_argument) return usage_error(refs_usage);
    MissionDocument doc;
    const auto model = model_or_report(doc, args[0], args[1]);
    if (!model) return exit_failure;
    // Clamping comes before the cast so that a huge argument cannot wrap round to a line number
    // that exists: 4294967297 would otherwise become 1 in a 32-bit int. Out-of-range values end up
    // at 0 or line_limit + 1.
    if (!model->in_level(static_cast<int>(std::clamp<long long>(*line_argument, 0, line_limit + 1))))
        return fail("Line " + args[2] + " is not in level " + args[1] + ", which runs from line " +
                    std::to_string(model->header_line()) + " to line " + std::to_string(model->last_line()));
    const int line = static_cast<int>(*line_argument);
    for (const Reference& ref : model->references(line)) {
        // References that name neither an object nor a statement are passed over, so a line may
        // print nothing and still succeed.
        if (ref.names != Names::object && ref.names != Names::statement) continue;
        std::string leads;
        switch (ref.link) {
        case Link::line: {
            // Several lines can hold the same number, and all the targets are listed; with none,
            // the number itself is shown.
            const auto targets = model->targets(ref);
            leads = targets.empty() ? "no line holds " + format_number(ref.number) : lines_text(targets);
            break;
        }
        case Link::next_line: leads = "the next line"; break;
        case Link::stop: leads = "stop"; break;
        case Link::none: leads = "none"; break;
        }
        // Shows the field as it is written in the file, followed by where it leads.
        print_line(where(args[0], doc, *model, line, ref) + ": " + names_text(ref.names) + " " +
                   std::string(ref.span.of(doc.line(line))) + (ref.computed ? " (plus the phone's index)" : "") +
                   " -> " + leads);
    }
    return exit_ok;
}

} // namespace morvex::cli
