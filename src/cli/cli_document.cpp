#include "cli_support.h"

#include "level.h"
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

int cmd_objects(Args args) {
    if (args.size() != 2 || !level_tag_argument(args[1])) return usage_error("objects FILE TAG");
    MissionDocument doc;
    auto scan = scan_or_report(doc, args[0], args[1]);
    if (!scan) return exit_failure;
    for (const ScannedObject& object : scan->objects)
        print_line(std::string(kind_keyword(object.kind)) + " " + std::to_string(object.index) + " " +
                   std::to_string(object.line) + " " + format_number(object.x) + " " +
                   format_number(object.y));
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
