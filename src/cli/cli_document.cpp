#include "cli_support.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <tuple>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// An object line's kind and block, read as object_kind_of and object_block
// read them, from one look at its bytes (up to 64 of them) for blanks,
// brackets and commas, sixteen at a time: listing a big level reads every
// line of it, and the two rules walked each line byte by byte.
// The slot of no kind: the line is no object's.
constexpr std::size_t no_kind = kind_count;

struct ObjectLine {
    std::size_t slot = no_kind; // the kind's kind_slot
    double x = 0, y = 0;
};

constexpr std::size_t mask_bytes = 64;

struct LineMasks {
    std::uint64_t blanks = 0, opens = 0, commas = 0;
};

LineMasks masks_of(std::string_view line) {
    LineMasks masks;
    const char* p = line.data();
    const std::size_t n = line.size();
    std::size_t at = 0;
#if defined(__SSE2__)
    if (n >= 16) {
        const __m128i blank = _mm_set1_epi8(' '), open = _mm_set1_epi8('('), comma = _mm_set1_epi8(',');
        // The bits of the sixteen bytes from `from` on, those below `skip` left
        // out, put in place.
        const auto add = [&](std::size_t from, unsigned skip) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from));
            const auto bits = [&](__m128i c) {
                const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, c))) >> skip;
                return static_cast<std::uint64_t>(hits) << (from + skip);
            };
            masks.blanks |= bits(blank);
            masks.opens |= bits(open);
            masks.commas |= bits(comma);
        };
        for (; at + 16 <= n; at += 16) add(at, 0);
        // The last bytes: the sixteen that end with the line, those seen already left out.
        if (at < n) add(n - 16, static_cast<unsigned>(at - (n - 16)));
        return masks;
    }
#endif
    for (; at < n; ++at) {
        const std::uint64_t bit = std::uint64_t{1} << at;
        if (p[at] == ' ') masks.blanks |= bit;
        else if (p[at] == '(') masks.opens |= bit;
        else if (p[at] == ',') masks.commas |= bit;
    }
    return masks;
}

// object_kind_of's rule over the blanks: the word between two neighbouring
// blanks names a kind, the first kind in object_kinds' order winning. The
// kind's slot, or no_kind.
std::size_t kind_between_blanks(std::string_view line, std::uint64_t blanks) {
    std::size_t found = no_kind;
    if (!blanks) return found;
    std::size_t space = static_cast<std::size_t>(std::countr_zero(blanks));
    for (blanks &= blanks - 1; blanks; blanks &= blanks - 1) {
        const std::size_t at = static_cast<std::size_t>(std::countr_zero(blanks));
        const std::size_t length = at - space - 1;
        const char first = length ? line[space + 1] : 0;
        if ((length == 6 || length == 7 || length == 9) && (first == 'P' || first == 'T' || first == 'F')) {
            const std::string_view word = line.substr(space + 1, length);
            for (std::size_t slot = 0; slot < found; ++slot)
                if (word == kind_keywords[slot]) {
                    found = slot;
                    break;
                }
            if (found == 0) return found;
        }
        space = at;
    }
    return found;
}

ObjectLine read_object_line(std::string_view line) {
    ObjectLine object;
    if (line.size() > mask_bytes) {
        const std::optional<ObjectKind> kind = object_kind_of(line);
        if (!kind) return object;
        object.slot = kind_slot(*kind);
        std::tie(object.x, object.y) = object_block(line);
        return object;
    }
    const LineMasks masks = masks_of(line);
    object.slot = kind_between_blanks(line, masks.blanks);
    if (object.slot == no_kind) return object;
    // object_block's rule: x between the first "(" before the second comma
    // and the first comma, y between the first two commas.
    constexpr std::size_t none = std::string_view::npos;
    const auto lowest = [](std::uint64_t bits) {
        return bits ? static_cast<std::size_t>(std::countr_zero(bits)) : none;
    };
    const std::size_t first = lowest(masks.commas);
    const std::size_t second = first == none ? none : lowest(masks.commas & (masks.commas - 1));
    const std::uint64_t before_second = second == none ? ~std::uint64_t{0} : (std::uint64_t{1} << second) - 1;
    const std::size_t open = lowest(masks.opens & before_second);
    if (open != none && first != none && first > open) object.x = plain_number(line.substr(open + 1, first - open - 1));
    if (second != none) object.y = plain_number(line.substr(first + 1, second - first - 1));
    return object;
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
    const ObjectPartWalk walk = detail::walk_level_lines(doc, args[1], [&](int line, std::string_view text) {
        const ObjectLine object = read_object_line(text);
        if (object.slot == no_kind) return true;
        print_others_before(line);
        print_object_row(kind_keywords[object.slot], ++indices[object.slot], line, object.x, object.y);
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
