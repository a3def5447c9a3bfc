#include "cli_support.h"

#include <limits>
#include <vector>

#include "level.h"
#include "other_objects.h"
#include "script_format.h"

namespace morvex::cli {

int cmd_levels(Args args) {
    if (args.size() != 1) return usage_error("levels FILE");
    MissionDocument doc;
    auto levels = read_or_report(doc, args[0]);
    if (!levels) return exit_failure;
    for (int t = 0; t < level_count; ++t)
        if ((*levels)[static_cast<size_t>(t)]) print_line(std::string(level_tags[static_cast<size_t>(t)]));
    return exit_ok;
}

namespace {

// Takes "--all" out of the arguments; whether it was there.
bool take_all_option(Args& args) {
    const auto before = args.size();
    std::erase(args, std::string("--all"));
    return args.size() != before;
}

std::string object_row(std::string_view keyword, int index, int line, const std::string& x, const std::string& y) {
    std::string row(keyword);
    row.append(" ").append(std::to_string(index)).append(" ").append(std::to_string(line));
    row.append(" ").append(x).append(" ").append(y);
    return row;
}

} // namespace

int cmd_objects(Args args) {
    const bool all = take_all_option(args);
    if (args.size() != 2 || !level_tag_argument(args[1])) return usage_error("objects FILE TAG");
    MissionDocument doc;
    auto scan = scan_or_report(doc, args[0], args[1]);
    if (!scan) return exit_failure;
    std::vector<OtherObject> others;
    if (all) others = other_objects(doc, ScriptModel::build(doc, args[1]));
    // Both tables in file order, merged by line; each other kind counted on its own.
    std::vector<int> counted(other_kinds().size(), 0);
    auto other = others.begin();
    auto print_others_before = [&](int line) {
        for (; other != others.end() && other->line < line; ++other)
            print_line(object_row(other->kind_info().keyword, ++counted[other->kind], other->line,
                                  std::to_string(other->x), std::to_string(other->y)));
    };
    for (const ScannedObject& object : scan->objects) {
        print_others_before(object.line);
        print_line(object_row(kind_keyword(object.kind), object.index, object.line, format_number(object.x),
                              format_number(object.y)));
    }
    print_others_before(std::numeric_limits<int>::max());
    return exit_ok;
}

int cmd_program(Args args) {
    if (args.size() != 2 || !level_tag_argument(args[1])) return usage_error("program FILE TAG");
    MissionDocument doc;
    auto scan = scan_or_report(doc, args[0], args[1]);
    if (!scan) return exit_failure;
    for (int line : program_listing(doc, *scan->level_line)) print_line(doc.line(line));
    return exit_ok;
}

int cmd_resave(Args args) {
    if (args.size() != 2) return usage_error("resave FILE OUT");
    MissionDocument doc;
    if (!read_or_report(doc, args[0])) return exit_failure;
    return emit_document(doc, args[1]);
}

} // namespace morvex::cli
