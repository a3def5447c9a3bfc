#include "cli_support.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <vector>

#include "level.h"
#include "level_walk.h"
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

// A row of the listing, "KEYWORD INDEX LINE X Y", written straight into the output.
struct Row {
    char* at;  // where it starts
    char* end; // where it goes on
};

// The row up to its co-ordinates, with room for `room` bytes more.
Row start_object_row(std::string_view keyword, int index, int line, std::size_t room) {
    Row row{output_room(keyword.size() + 2 * 12 + room), nullptr};
    row.end = std::copy(keyword.begin(), keyword.end(), row.at);
    for (const int n : {index, line}) {
        *row.end++ = ' ';
        row.end = std::to_chars(row.end, row.end + 11, n).ptr;
    }
    return row;
}

void end_object_row(Row row) {
    *row.end++ = '\n';
    output_used(static_cast<std::size_t>(row.end - row.at));
}

void print_object_row(std::string_view keyword, int index, int line, int x, int y) {
    Row row = start_object_row(keyword, index, line, 2 * 12 + 1);
    for (const int n : {x, y}) {
        *row.end++ = ' ';
        row.end = std::to_chars(row.end, row.end + 11, n).ptr;
    }
    end_object_row(row);
}

// A co-ordinate as write_number writes it; a whole block from 0 to 999
// (nearly every object's) digit by digit.
char* write_block(char* out, double value) {
    if (!(value >= 0 && value < 1000)) return write_number(out, value);
    const int whole = static_cast<int>(value);
    if (static_cast<double>(whole) != value) return write_number(out, value);
    if (whole >= 100) *out++ = static_cast<char>('0' + whole / 100);
    if (whole >= 10) *out++ = static_cast<char>('0' + whole / 10 % 10);
    *out++ = static_cast<char>('0' + whole % 10);
    return out;
}

void print_object_row(std::string_view keyword, int index, int line, double x, double y) {
    Row row = start_object_row(keyword, index, line, 2 * (number_text_room + 1) + 1);
    for (const double n : {x, y}) {
        *row.end++ = ' ';
        row.end = write_block(row.end, n);
    }
    end_object_row(row);
}

} // namespace

int cmd_objects(Args args) {
    const bool all = take_all_option(args);
    if (args.size() != 2 || !level_tag_argument(args[1])) return usage_error("objects FILE TAG");
    MissionDocument doc;
    if (!read_or_report(doc, args[0])) return exit_failure;
    std::vector<OtherObject> others;
    if (all) others = other_objects(doc, ScriptModel::build(doc, args[1]));
    // Both tables in file order, merged by line; each kind counted on its own.
    std::vector<int> counted(other_kinds().size(), 0);
    auto other = others.begin();
    auto print_others_before = [&](int line) {
        for (; other != others.end() && other->line < line; ++other)
            print_object_row(other->kind_info().keyword, ++counted[other->kind], other->line, other->x, other->y);
    };
    // The objects are written as the walk meets them, none of them kept.
    std::array<int, kind_count> indices{};
    const ObjectPartWalk walk = walk_object_part(doc, args[1], [&](ObjectKind kind, int line, std::string_view text) {
        print_others_before(line);
        const auto [x, y] = object_block(text);
        print_object_row(kind_keyword(kind), ++indices[kind_slot(kind)], line, x, y);
        return true;
    });
    if (!walk.level_line) return fail("Level " + args[1] + " not found");
    print_others_before(std::numeric_limits<int>::max());
    return exit_ok;
}

int cmd_program(Args args) {
    if (args.size() != 2 || !level_tag_argument(args[1])) return usage_error("program FILE TAG");
    MissionDocument doc;
    auto level = header_or_report(doc, args[0], args[1]);
    if (!level) return exit_failure;
    for (int line : program_listing(doc, level->level_line)) print_line(doc.line(line));
    return exit_ok;
}

int cmd_resave(Args args) {
    if (args.size() != 2) return usage_error("resave FILE OUT");
    MissionDocument doc;
    if (!read_or_report(doc, args[0])) return exit_failure;
    return emit_document(doc, args[1]);
}

} // namespace morvex::cli
