#include "script_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace morvex {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// What the number rule took from the front of a text.
struct NumberShape {
    size_t taken = 0;          // characters taken, blanks not counted
    size_t exponent_at = 0;    // how many had been taken when the exponent's E came
    size_t first = 0;          // index in the text of the first character taken
    bool blank_between = false; // a blank lies among the characters taken
    bool seen_digit = false, seen_point = false, in_exponent = false, exponent_digit = false;

    // Characters of the number proper: an exponent without digits ("5E", "5E-") is not part of it.
    size_t length() const { return in_exponent && !exponent_digit ? exponent_at : taken; }
};

// The rule itself: blanks, tabs and line feeds anywhere are skipped; then a
// sign, digits with at most one point and an exponent are taken from the front.
// `take(i)` is called with the index of each character taken, in order.
template <class Take>
NumberShape walk_number(std::string_view text, Take&& take) {
    NumberShape shape;
    bool blank_pending = false;
    char previous = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (is_blank(c)) {
            blank_pending = shape.taken > 0;
            continue;
        }
        bool accept = false;
        if (shape.taken == 0 && (c == '+' || c == '-')) {
            accept = true;
        } else if (c >= '0' && c <= '9') {
            (shape.in_exponent ? shape.exponent_digit : shape.seen_digit) = true;
            accept = true;
        } else if (c == '.' && !shape.seen_point && !shape.in_exponent) {
            shape.seen_point = true;
            accept = true;
        } else if (c == 'E' && shape.seen_digit && !shape.in_exponent) {
            // Only a capital E starts an exponent: "1e3" reads as 1.
            shape.in_exponent = true;
            shape.exponent_at = shape.taken;
            accept = true;
        } else if ((c == '+' || c == '-') && shape.in_exponent && previous == 'E') {
            accept = true;
        }
        if (!accept) break;
        if (shape.taken == 0) shape.first = i;
        if (blank_pending) shape.blank_between = true;
        blank_pending = false;
        previous = c;
        ++shape.taken;
        take(i);
    }
    return shape;
}

// The value of a number the rule took, with its blanks already gone.
double number_of(std::string_view number, const NumberShape& shape) {
    bool negative = false;
    if (number.front() == '+' || number.front() == '-') {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    double value = 0.0;
    if (!shape.seen_point && !shape.in_exponent && number.size() <= 15) {
        // Up to 15 digits a double holds the whole number exactly, as
        // from_chars would give it.
        long long whole = 0;
        for (char c : number) whole = whole * 10 + (c - '0');
        value = static_cast<double>(whole);
    } else {
        auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (ec == std::errc::result_out_of_range) {
            // Too large or too small for a double: keep the sign of the overflow.
            const bool huge = number.find("E-") == std::string_view::npos;
            value = huge ? std::numeric_limits<double>::infinity() : 0.0;
        }
        (void)ptr;
    }
    return negative ? -value : value;
}

} // namespace

double numeric_value(std::string_view text) {
    const NumberShape shape = walk_number(text, [](size_t) {});
    if (!shape.seen_digit) return 0.0;
    // As a rule the number stands in the text as it is, and is read in place.
    if (!shape.blank_between) return number_of(text.substr(shape.first, shape.length()), shape);
    std::string gathered;
    gathered.reserve(shape.taken);
    walk_number(text, [&](size_t i) { gathered += text[i]; });
    gathered.resize(shape.length());
    return number_of(gathered, shape);
}

long long whole_value(double value) {
    if (std::isnan(value)) return 0;
    double floored = std::floor(value);
    constexpr double top = 9.2e18;
    if (floored >= top) return std::numeric_limits<long long>::max();
    if (floored <= -top) return std::numeric_limits<long long>::min();
    return static_cast<long long>(floored);
}

long long floor_whole(std::string_view text) { return whole_value(numeric_value(text)); }

char* write_number(char* out, double value) {
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e18)
        return std::to_chars(out, out + number_text_room, static_cast<long long>(value)).ptr;
    // Every other number in plain decimal too, never with an exponent: the
    // shortest fixed form that reads back to the same value (0.0001, and a
    // huge whole number with all its digits). The largest double has 309
    // digits before the point, the smallest 324 after it.
    auto [end, ec] = std::to_chars(out, out + number_text_room, value, std::chars_format::fixed);
    (void)ec;
    return end;
}

std::string format_number(double value) {
    std::array<char, number_text_room> buffer;
    return std::string(buffer.data(), write_number(buffer.data(), value));
}


bool contains(std::string_view line, std::string_view text) {
    return line.find(text) != std::string_view::npos;
}

namespace {
constexpr std::array<std::string_view, kind_count> search_texts = {" PARKED ", " POWERUP ", " PLAYER ",
                                                          " TRIGGER ", " FUTURECAR "};
} // namespace

std::optional<ObjectKind> object_kind_of(std::string_view line) {
    // A keyword standing as " WORD " is exactly the text between two
    // neighbouring spaces, so one walk over the line's bytes finds every
    // kind, where a search per kind would read the line five times. The
    // first kind in object_kinds' order wins.
    std::optional<ObjectKind> found;
    size_t space = std::string_view::npos;
    for (size_t at = 0; at < line.size(); ++at) {
        if (line[at] != ' ') continue;
        if (space != std::string_view::npos) {
            const size_t length = at - space - 1;
            // PARKED, PLAYER (6), POWERUP, TRIGGER (7), FUTURECAR (9).
            const char first = length ? line[space + 1] : 0;
            if ((length == 6 || length == 7 || length == 9) && (first == 'P' || first == 'T' || first == 'F')) {
                const std::string_view word = line.substr(space + 1, length);
                for (ObjectKind kind : object_kinds) {
                    if (found && kind_slot(kind) >= kind_slot(*found)) break;
                    if (word == kind_keywords[kind_slot(kind)]) found = kind;
                }
                if (found == object_kinds.front()) return found;
            }
        }
        space = at;
    }
    return found;
}

std::string_view kind_search_text(ObjectKind kind) { return search_texts[kind_slot(kind)]; }

std::optional<std::string_view> x_text(std::string_view line) {
    size_t open = line.find('(');
    size_t comma = line.find(',');
    if (open == std::string_view::npos || comma == std::string_view::npos || comma < open)
        return std::nullopt;
    return line.substr(open + 1, comma - open - 1);
}

std::optional<std::string_view> y_text(std::string_view line) {
    size_t comma = line.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    size_t next = line.find(',', comma + 1);
    if (next == std::string_view::npos) return std::nullopt;
    return line.substr(comma + 1, next - comma - 1);
}

CoordinateTexts coordinate_texts(std::string_view line) {
    constexpr size_t none = std::string_view::npos;
    size_t open = none, first = none, second = none, close = none;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '(' && open == none) open = i;
        else if (c == ')' && close == none) close = i;
        else if (c == ',') {
            if (first == none) first = i;
            else if (second == none) second = i;
        }
        if (close != none && second != none && open != none) break;
    }
    CoordinateTexts texts;
    if (open != none && first != none && first > open) texts.x = line.substr(open + 1, first - open - 1);
    if (first != none && second != none) texts.y = line.substr(first + 1, second - first - 1);
    if (second != none && close != none && close >= second) texts.z = line.substr(second + 1, close - second - 1);
    return texts;
}

PropertiesTexts properties_texts(std::string_view line) {
    constexpr size_t none = std::string_view::npos;
    // The text strictly between two cut positions; empty when the line cannot be cut there.
    auto between = [line](size_t open, size_t close) {
        if (open == none || close == none || close <= open) return std::string_view();
        return line.substr(open + 1, close - open - 1);
    };
    const size_t open = line.find('(');
    const size_t comma = line.find(',');
    const size_t second = comma == none ? comma : line.find(',', comma + 2);
    const size_t close = line.find(')');
    return {between(open, comma), between(comma, second), between(second, close)};
}

namespace {

// Where the rewrite rule finds the co-ordinates: the positions of " (" and of
// the ")" after it in the text outside comments, whose positions are the line's.
struct FieldCut {
    size_t open = std::string_view::npos;
    size_t close = std::string_view::npos;
};
FieldCut cut_coordinate_field(std::string_view line, bool comment_open_before) {
    std::string scratch;
    const std::string_view text = cut_comments(line, comment_open_before, scratch).text;
    FieldCut cut;
    cut.open = text.find(" (");
    // The closing parenthesis is looked for after the opening one: a ")" earlier
    // in the line (in a field before the co-ordinates) would otherwise make the
    // rewrite repeat half the line.
    if (cut.open != std::string_view::npos) cut.close = text.find(')', cut.open + 2);
    return cut;
}

} // namespace

std::optional<std::string> replace_coordinates(std::string_view line, std::string_view triple, bool comment_open_before) {
    const FieldCut cut = cut_coordinate_field(line, comment_open_before);
    if (cut.open == std::string_view::npos || cut.close == std::string_view::npos) return std::nullopt;
    std::string result(line.substr(0, cut.open + 2));
    result += triple;
    result += line.substr(cut.close);
    return result;
}

CoordinateField coordinate_field(std::string_view line, bool comment_open_before) {
    const FieldCut cut = cut_coordinate_field(line, comment_open_before);
    if (cut.open == std::string_view::npos) return CoordinateField::no_open;
    if (cut.close == std::string_view::npos) return CoordinateField::no_close;
    return CoordinateField::rewritable;
}


std::string_view number_text(std::string_view line) { return line.substr(0, line.find(' ')); }

double object_number(std::string_view line) {
    // As a rule a numbered line starts with a short whole number and a blank:
    // read that directly. Up to 15 digits it is exact, as the rule gives it.
    long long whole = 0;
    size_t i = 0;
    for (; i < line.size() && i < 15 && line[i] >= '0' && line[i] <= '9'; ++i) whole = whole * 10 + (line[i] - '0');
    if (i > 0 && (i == line.size() || line[i] == ' ')) return static_cast<double>(whole);
    return numeric_value(number_text(line));
}

namespace {

constexpr size_t npos = std::string_view::npos;

// The n-th (1-based) occurrence of `c`, or npos.
size_t nth(std::string_view line, char c, int n) {
    size_t at = npos;
    for (int i = 0; i < n; ++i) {
        at = line.find(c, at == npos ? 0 : at + 1);
        if (at == npos) return npos;
    }
    return at;
}

// " KEYWORD", or " KEYWORD " with the blank after it, as a line holds it.
std::string spaced(std::string_view keyword, bool blank_after) {
    std::string text(1, ' ');
    text.append(keyword);
    if (blank_after) text += ' ';
    return text;
}

} // namespace

bool counter_ends_line(std::string_view line, std::string_view keyword) {
    return line.ends_with(spaced(keyword, false)) && line.find(spaced(keyword, true)) == npos;
}

Span description_span(std::string_view map_line) { return {0, std::min(map_line.find(','), map_line.size())}; }

std::optional<Span> map_file_span(std::string_view map_line) {
    size_t second = nth(map_line, ',', 2);
    if (second == npos) return std::nullopt;
    size_t third = map_line.find(',', second + 1);
    if (third == npos) return std::nullopt;
    return Span{second + 1, third};
}

Span cars_span(std::string_view settings_line) {
    return {0, std::min(settings_line.find(' '), settings_line.size())};
}

std::optional<Span> cops_span(std::string_view settings_line) {
    size_t fourth = nth(settings_line, ' ', 4);
    if (fourth == npos) return std::nullopt;
    size_t fifth = settings_line.find(' ', fourth + 1);
    return Span{fourth + 1, fifth == npos ? settings_line.size() : fifth};
}

std::optional<Span> counter_span(std::string_view line, std::string_view keyword) {
    if (counter_ends_line(line, keyword)) return Span{line.size(), line.size()};
    const std::string search = spaced(keyword, true);
    size_t at = line.find(search);
    if (at == npos) return std::nullopt;
    size_t begin = at + search.size();
    return Span{begin, std::min(line.find(' ', begin), line.size())};
}

} // namespace morvex

namespace morvex {

bool CommentCut::all_comment() const {
    return has_comment && std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n'; });
}

CommentCut cut_comments(std::string_view line, bool open_before, std::string& scratch) {
    CommentCut cut;
    if (!open_before && line.find('{') == std::string_view::npos) {
        cut.text = line;
        return cut;
    }
    scratch.assign(line);
    bool open = open_before;
    for (char& c : scratch) {
        if (open) {
            if (c == '}') open = false;
            c = ' ';
            cut.has_comment = true;
        } else if (c == '{') {
            open = true;
            c = ' ';
            cut.has_comment = true;
        }
    }
    cut.text = scratch;
    cut.open_after = open;
    return cut;
}

bool comment_open_after(std::string_view line, bool open_before) {
    bool open = open_before;
    for (size_t at = 0;;) {
        at = line.find(open ? '}' : '{', at);
        if (at == std::string_view::npos) return open;
        open = !open;
        ++at;
    }
}

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool reads_as_number(std::string_view text) {
    bool sign = false, point = false;
    for (char c : text) {
        if (is_blank(c)) continue;
        if (c >= '0' && c <= '9') return true;
        if (!sign && !point && (c == '+' || c == '-')) {
            sign = true;
            continue;
        }
        if (c == '.' && !point) {
            sign = point = true;
            continue;
        }
        return false;
    }
    return false;
}

double plain_number(std::string_view text) {
    if (text.empty() || text.size() > 15) return numeric_value(text);
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return numeric_value(text);
        value = value * 10 + (c - '0');
    }
    return static_cast<double>(value);
}

} // namespace morvex
