/*
 * Turns the kill-frenzy command line into a KillFrenzyRequest, has generate_kill_frenzy add it to
 * the loaded document and emits the result. The options are read in full before the file is
 * opened, and a refusal from the generator returns before the document is written. Options left
 * out keep the request's own defaults, apart from the co-ordinates, whose defaults are set in
 * read_options.
 */
#include <cstdint>
#include <limits>

#include "cli_support.h"
#include "kill_frenzy.h"
#include "level.h"

namespace morvex::cli {

namespace {

const std::string kill_frenzy_usage =
    "kill-frenzy FILE TAG [--style powerup|tank] [--weapon 2|3|4] [--x X] [--y Y] [--z Z]\n"
    "       [--start-message N] [--brief N] [--finished N] [--failed N] [--score N]\n"
    "       [--reward N] [--time N] [-o OUT]";

template <typename Field>
bool take_number(const std::string& text, Field& field) {
    // The limits come from the field's own type, so the cast below cannot lose digits: 256 is
    // turned down for a std::uint8_t field. On failure the field keeps its earlier value.
    auto value = parse_whole_number(text, std::numeric_limits<Field>::min(),
                                    std::numeric_limits<Field>::max());
    if (value) field = static_cast<Field>(*value);
    return value.has_value();
}

// Fills the request from the options; false on anything it does not know.
bool read_options(const Args& options, KillFrenzyRequest& request) {
    // Kept as text because the request wants one string; with none of the three given it becomes
    // "(0,0,4)".
    std::string x = "0", y = "0", z = "4";
    bool weapon_given = false;
    // Options come in name and value pairs, hence the step of two; a name at the end without a
    // value fails the whole read. When an option is repeated with valid values, the last one
    // counts.
    for (size_t i = 0; i < options.size(); i += 2) {
        if (i + 1 >= options.size()) return false;
        const std::string& name = options[i];
        const std::string& value = options[i + 1];
        bool ok = true;
        if (name == "--style") {
            ok = value == "powerup" || value == "tank";
            request.kf_type = value == "tank" ? 2 : 1;
        } else if (name == "--weapon") {
            ok = value == "2" || value == "3" || value == "4";
            // The check above leaves a single digit, so '3' - '0' gives 3.
            if (ok) request.weapon = static_cast<std::uint8_t>(value[0] - '0');
            weapon_given = true;
        } else if (name == "--x") x = value;
        else if (name == "--y") y = value;
        else if (name == "--z") z = value;
        else if (name == "--start-message") ok = take_number(value, request.frenzy_message);
        else if (name == "--brief") ok = take_number(value, request.frenzy_brief);
        else if (name == "--finished") ok = take_number(value, request.finished_frenzy);
        else if (name == "--failed") ok = take_number(value, request.failed_message);
        else if (name == "--score") ok = take_number(value, request.score_aim);
        else if (name == "--reward") ok = take_number(value, request.frenzy_score);
        else if (name == "--time") ok = take_number(value, request.time_fin);
        else ok = false;
        if (!ok) return false;
    }
    // The tank style has no weapon: the wizard files the tank's car code instead.
    if (request.style() == FrenzyStyle::tank) {
        // Checked after the loop so that --weapon and --style tank clash in whichever order they
        // are given.
        if (weapon_given) return false;
        request.weapon = 37;
    }
    request.xyz = "(" + x + "," + y + "," + z + ")";
    return true;
}

} // namespace

int cmd_kill_frenzy(Args args) {
    std::optional<std::string> out;
    if (!take_output_option(args, out) || args.size() < 2 || !level_tag_argument(args[1]))
        return usage_error(kill_frenzy_usage);
    KillFrenzyRequest request;
    // The size check above guarantees two arguments, so begin() + 2 is at most the end and an
    // empty option list is valid.
    if (!read_options(Args(args.begin() + 2, args.end()), request)) return usage_error(kill_frenzy_usage);

    MissionDocument doc;
    auto found = header_and_numbers_or_report(doc, args[0], args[1]);
    if (!found) return exit_failure;

    KillFrenzyResult result = found->uncommented_numbers
                                  ? generate_kill_frenzy(doc, found->level, request, *found->uncommented_numbers)
                                  : generate_kill_frenzy(doc, found->level, request);
    if (!result.ok()) return fail(*result.refusal);
    return emit_document(doc, out);
}

} // namespace morvex::cli
