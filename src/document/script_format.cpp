#include "script_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace morvex {

double numeric_value(std::string_view text) {
    // Gather the characters that may form a number, skipping blanks as the game does.
    std::string number;
    number.reserve(text.size());
    bool seen_digit = false, seen_point = false, in_exponent = false, exponent_digit = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n') continue;
        if (number.empty() && (c == '+' || c == '-')) {
            number += c;
            continue;
        }
        if (c >= '0' && c <= '9') {
            number += c;
            (in_exponent ? exponent_digit : seen_digit) = true;
            continue;
        }
        if (c == '.' && !seen_point && !in_exponent) {
            number += c;
            seen_point = true;
            continue;
        }
        // Only a capital E starts an exponent: "1e3" reads as 1.
        if (c == 'E' && seen_digit && !in_exponent) {
            number += 'e';
            in_exponent = true;
            continue;
        }
        if ((c == '+' || c == '-') && in_exponent && number.back() == 'e') {
            number += c;
            continue;
        }
        break;
    }
    if (!seen_digit) return 0.0;
    // An exponent without digits ("5E", "5E-") is not part of the number.
    if (in_exponent && !exponent_digit) number.erase(number.find('e'));
    const char* first = number.data();
    const char* last = number.data() + number.size();
    bool negative = false;
    if (*first == '+' || *first == '-') {
        negative = *first == '-';
        ++first;
    }
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: keep the sign of the overflow.
        bool huge = number.find("e-") == std::string::npos;
        value = huge ? std::numeric_limits<double>::infinity() : 0.0;
    }
    (void)ptr;
    return negative ? -value : value;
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

std::string format_number(double value) {
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e18)
        return std::to_string(static_cast<long long>(value));
    // Every other number in plain decimal too, never with an exponent: the
    // shortest fixed form that reads back to the same value (0.0001, and a
    // huge whole number with all its digits). The largest double has 309
    // digits before the point, the smallest 324 after it.
    std::array<char, 400> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                   std::chars_format::fixed);
    (void)ec;
    return std::string(buffer.data(), end);
}

bool is_end_marker(std::string_view line) { return line.starts_with("-1"); }

bool contains(std::string_view line, std::string_view text) {
    return line.find(text) != std::string_view::npos;
}

namespace {
constexpr std::array<std::string_view, 5> keywords = {"PARKED", "POWERUP", "PLAYER", "TRIGGER",
                                                      "FUTURECAR"};
constexpr std::array<std::string_view, 5> search_texts = {" PARKED ", " POWERUP ", " PLAYER ",
                                                          " TRIGGER ", " FUTURECAR "};
} // namespace

int object_kind_of(std::string_view line) {
    for (int k = 1; k <= 5; ++k)
        if (contains(line, search_texts[static_cast<size_t>(k - 1)])) return k;
    return 0;
}

std::string_view kind_keyword(int kind) {
    return kind >= 1 && kind <= 5 ? keywords[static_cast<size_t>(kind - 1)] : std::string_view();
}

std::string_view kind_search_text(int kind) {
    return kind >= 1 && kind <= 5 ? search_texts[static_cast<size_t>(kind - 1)] : std::string_view();
}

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

std::optional<std::string> replace_coordinates(std::string_view line, std::string_view triple) {
    size_t open = line.find(" (");
    // The closing parenthesis is looked for after the opening one: a ")" earlier
    // in the line (in a field before the co-ordinates) would otherwise make the
    // rewrite repeat half the line.
    size_t close = open == std::string_view::npos ? open : line.find(')', open + 2);
    if (open == std::string_view::npos || close == std::string_view::npos) return std::nullopt;
    std::string result(line.substr(0, open + 2));
    result += triple;
    result += line.substr(close);
    return result;
}

bool is_numbered_line(std::string_view line) {
    return !line.empty() && line[0] >= '1' && line[0] <= '9';
}

std::string_view number_text(std::string_view line) { return line.substr(0, line.find(' ')); }

double object_number(std::string_view line) { return numeric_value(number_text(line)); }

std::string_view map_description(std::string_view map_line) {
    return map_line.substr(0, map_line.find(','));
}

std::optional<std::string_view> map_file_name(std::string_view map_line) {
    size_t first = map_line.find(',');
    if (first == std::string_view::npos) return std::nullopt;
    size_t second = map_line.find(',', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    size_t third = map_line.find(',', second + 1);
    if (third == std::string_view::npos) return std::nullopt;
    return map_line.substr(second + 1, third - second - 1);
}

std::string_view cars_to_track(std::string_view settings_line) {
    return settings_line.substr(0, settings_line.find(' '));
}

std::optional<std::string_view> cops_switch(std::string_view settings_line) {
    size_t at = std::string_view::npos;
    for (int n = 0; n < 4; ++n) {
        at = settings_line.find(' ', at == std::string_view::npos ? 0 : at + 1);
        if (at == std::string_view::npos) return std::nullopt;
    }
    size_t fifth = settings_line.find(' ', at + 1);
    if (fifth == std::string_view::npos) return settings_line.substr(at + 1);
    return settings_line.substr(at + 1, fifth - at);
}

std::optional<std::string_view> counter_value(std::string_view line, std::string_view keyword) {
    std::string search = " " + std::string(keyword) + " ";
    size_t at = line.find(search);
    if (at == std::string_view::npos) return std::nullopt;
    size_t start = at + search.size();
    size_t space = line.find(' ', start);
    if (space == std::string_view::npos) return line.substr(start);
    return line.substr(start, space - start + 1);
}

} // namespace morvex
