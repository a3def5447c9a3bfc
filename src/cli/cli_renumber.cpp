/*
 * Renumbers a level in two stages: plan_renumber works out the changes, and apply_renumber carries
 * them out once the plan is known not to be refused. Between the two the plan's report is printed,
 * so the user sees it for a refused plan as well. The options are parsed strictly beforehand, and
 * a malformed one ends in the usage message without the file being read.
 */
#include <charconv>

#include "cli_support.h"
#include "renumber.h"

namespace morvex::cli {

namespace {

std::optional<long long> whole_number(std::string_view text) {
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters, an empty text and overflow all give nothing; a minus sign is accepted.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "A-B", two line numbers of the file with A <= B.
std::optional<std::pair<int, int>> line_range(std::string_view text) {
    // Splits at the first dash: "10-20" gives 10 and 20, and "7-7" is a single line. "-5-9" has an
    // empty first half and fails, while "5--9" reads its end as -9 and fails the order check.
    const size_t dash = text.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const auto first = whole_number(text.substr(0, dash));
    const auto last = whole_number(text.substr(dash + 1));
    if (!first || !last || *first < 1 || *last < *first || *last > line_limit) return std::nullopt;
    return std::pair<int, int>{static_cast<int>(*first), static_cast<int>(*last)};
}

// The options after FILE TAG; nothing when one is unknown, repeated or lacks its value.
std::optional<RenumberRequest> request_of(const Args& options) {
    RenumberRequest request;
    bool part = false, lines = false, step = false;
    for (size_t i = 0; i < options.size(); ++i) {
        const std::string& option = options[i];
        // An option without its value, or one already seen, matches no branch below and ends in
        // the final else.
        const bool has_value = i + 1 < options.size();
        if (option == "--statements" || option == "--objects" || option == "--all") {
            if (part) return std::nullopt;
            part = true;
            request.part = option == "--statements" ? RenumberPart::statements
                           : option == "--objects"  ? RenumberPart::objects
                                                    : RenumberPart::all;
        } else if (option == "--lines" && has_value && !lines) {
            // A flag of its own marks the option as seen; --start needs none because request.start
            // is empty until it is set.
            lines = true;
            // The increment consumes the value, so the loop goes on with the next option.
            request.lines = line_range(options[++i]);
            if (!request.lines) return std::nullopt;
        } else if (option == "--start" && has_value && !request.start) {
            request.start = whole_number(options[++i]);
            if (!request.start) return std::nullopt;
        } else if (option == "--step" && has_value && !step) {
            step = true;
            const auto value = whole_number(options[++i]);
            if (!value) return std::nullopt;
            request.step = *value;
        } else if (option == "--leave-unknown" && !request.leave_unknown) {
            request.leave_unknown = true;
        } else {
            return std::nullopt;
        }
    }
    // One of --statements, --objects and --all is required; there is no default part.
    if (!part) return std::nullopt;
    return request;
}

} // namespace

int cmd_renumber(Args args) {
    const std::string usage = "renumber FILE TAG --statements|--objects|--all [--lines A-B] [--start N] "
                              "[--step K] [--leave-unknown] [-o OUT]";
    std::optional<std::string> out;
    if (!take_output_option(args, out) || args.size() < 3 || !level_tag_argument(args[1]))
        return usage_error(usage);
    const auto request = request_of(Args(args.begin() + 2, args.end()));
    if (!request) return usage_error(usage);
    MissionDocument doc;
    if (!read_or_report(doc, args[0])) return exit_failure;
    auto plan = plan_renumber(doc, args[1], *request);
    if (!plan) return fail("Level " + args[1] + " not found");
    // The report goes to standard error: standard output may carry the file.
    for (const std::string& line : plan_report(*plan)) print_error(line);
    if (plan->refused()) {
        // The hint appears only where the option could matter: unknown fields exist and it was not
        // given.
        if (!plan->unknown.empty() && !request->leave_unknown)
            print_error("(--leave-unknown goes ahead and leaves those fields as they are)");
        return exit_failure;
    }
    // The plan is given away here, so its report and refusal have to be read before this.
    apply_renumber(doc, std::move(*plan));
    return emit_document(doc, out);
}

} // namespace morvex::cli
