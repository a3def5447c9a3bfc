#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "object_kind.h"

// The line forms of the mission file, as far as the editor reads and writes them.
// The editor never parses the file as a whole: it finds a line by a marker and
// cuts it at its punctuation, leaving every other character as it was.
namespace morvex {

// The game's and the editor's one text-to-number rule: blanks, tabs and line
// feeds anywhere are ignored; then a sign, digits with at most one point and an
// exponent are read from the front. No number at the front gives 0.
double numeric_value(std::string_view text);

// floor(numeric_value) as a whole number, saturated to the range of long long,
// so that "1E400" or "-1E400" never overflow a conversion.
long long whole_value(double value);
long long floor_whole(std::string_view text);

// A number in plain decimal: whole numbers without a point, however large
// (1e20 is written with all its 21 digits), others in the shortest form that
// reads back to the same value (10.5, 0.0001), never with an exponent.
std::string format_number(double value);
// The same text written at `out`, which has room for number_text_room bytes;
// returns the end of it.
constexpr std::size_t number_text_room = 400;
char* write_number(char* out, double value);

// The game ends a part at any line whose first two characters are "-1", so a
// marker with a comment after it still counts; " -1" does not.
inline bool is_end_marker(std::string_view line) { return line.starts_with("-1"); }

bool contains(std::string_view line, std::string_view text);

// Kind of an object line: PARKED, POWERUP, PLAYER, TRIGGER, FUTURECAR, tested
// in that order on the keyword with one space each side; nothing for none.
std::optional<ObjectKind> object_kind_of(std::string_view line);
inline constexpr std::array<std::string_view, kind_count> kind_keywords = {"PARKED", "POWERUP", "PLAYER", "TRIGGER",
                                                                        "FUTURECAR"};
inline std::string_view kind_keyword(ObjectKind kind) { return kind_keywords[kind_slot(kind)]; } // "PARKED" ...
std::string_view kind_search_text(ObjectKind kind);    // " PARKED " ...

// Co-ordinate texts as the level loader cuts them: x between the first "(" and
// the first ",", y between that comma and the next. Nothing when the line
// cannot be cut that way.
std::optional<std::string_view> x_text(std::string_view line);
std::optional<std::string_view> y_text(std::string_view line);

// x_text and y_text, and z as the checker cuts it (between the second "," and
// the first ")"), found in one walk of the line.
struct CoordinateTexts {
    std::optional<std::string_view> x, y, z;
};
CoordinateTexts coordinate_texts(std::string_view line);

// Properties rule: the co-ordinate texts the Properties dialog shows and edits.
// x lies between the first "(" and the first ","; y between that comma and the
// first "," from the second character after it on; z between that one and the
// first ")". A text the line cannot be cut for is empty.
struct PropertiesTexts {
    std::string_view x, y, z;
};
PropertiesTexts properties_texts(std::string_view line);

// Rewrite rule: the co-ordinates a move or the Properties dialog writes are the
// text between the line's first " (" and the next ")" after it, both outside
// comments. replace_coordinates gives the line with that text replaced by
// `triple`, the comments as they were; nothing when the line lacks either.
// `comment_open_before`: the line starts inside a comment.
std::optional<std::string> replace_coordinates(std::string_view line, std::string_view triple,
                                               bool comment_open_before = false);
// Whether replace_coordinates can write into the line, and what it lacks when not.
enum class CoordinateField { rewritable, no_open, no_close };
CoordinateField coordinate_field(std::string_view line, bool comment_open_before = false);

// A line is numbered when its first character is 1..9; headers, markers, blanks
// and lines starting with 0 never are.
inline bool is_numbered_line(std::string_view line) { return !line.empty() && line[0] >= '1' && line[0] <= '9'; }
// The text before the first space (the whole line without one).
std::string_view number_text(std::string_view line);
// numeric_value of number_text.
double object_number(std::string_view line);

// -- The fields of the map line, the level settings line and a counter line,
// as Map Properties reads and rewrites them.

// A field of a line as [begin, end): the characters an edit may replace.
struct Span {
    size_t begin;
    size_t end;
};
inline std::string_view text_of(std::string_view line, Span span) {
    return line.substr(span.begin, span.end - span.begin);
}

// Description rule: the map line's text before its first comma; the whole line
// once an edit of a counter on the same line took its commas away.
Span description_span(std::string_view map_line);
// Map file rule: between the map line's second and third comma, the leading
// space belonging to the field. Nothing without a third comma.
std::optional<Span> map_file_span(std::string_view map_line);
// The map file field's text, by the same rule.
inline std::optional<std::string_view> map_file_name(std::string_view map_line) {
    const auto span = map_file_span(map_line);
    if (!span) return std::nullopt;
    return text_of(map_line, *span);
}
// Cars to track rule: the settings line's text before its first space.
Span cars_span(std::string_view settings_line);
// Cops rule: the settings line's fifth number, after the fourth space up to the
// fifth space or the line's end. Nothing with fewer than four spaces.
std::optional<Span> cops_span(std::string_view settings_line);
// Counter rule: the value after " KEYWORD " up to the next space or the line's
// end; a line that ends with " KEYWORD" has an empty value at its end.
std::optional<Span> counter_span(std::string_view line, std::string_view keyword);
// A counter line that ends with " KEYWORD": its value is written after a space.
bool counter_ends_line(std::string_view line, std::string_view keyword);

} // namespace morvex

// -- Comments, as the game reads them: a "{" opens a comment that the first
// "}" after it closes, on the same line or a later one; comments do not nest.
// Everything that reads a level looks only at the text outside comments.
namespace morvex {

// A line as the text outside its comments: `text` has the line's length, every
// byte inside a comment (its braces too) a space, so that a position in it is
// the same position in the line. It is the line itself when the line has no
// comment; otherwise it lies in the scratch string given to cut_comments.
struct CommentCut {
    std::string_view text;
    bool open_after = false;  // a comment is still open at the line's end
    bool has_comment = false; // some byte of the line lies inside a comment
    // Nothing but blanks lies outside the line's comments, and a comment is there.
    bool all_comment() const;
};

// `open_before`: whether a comment is open where the line starts.
CommentCut cut_comments(std::string_view line, bool open_before, std::string& scratch);
// Only whether a comment is open at the line's end.
bool comment_open_after(std::string_view line, bool open_before);

// An end marker outside comments: the line starts outside a comment with "-1".
inline bool is_end_marker(const CommentCut& cut) { return cut.text.starts_with("-1"); }

// Blanks (spaces, tabs, line feeds) off both ends.
std::string_view trim_blanks(std::string_view text);
// One or more digits and nothing else.
bool all_digits(std::string_view text);
// Whether numeric_value finds a number at the text's front, rather than
// giving 0 for a text without one.
bool reads_as_number(std::string_view text);
// numeric_value, with plain digits (nearly every number of a level) read
// without the copy the full rule may make; exact up to 15 digits, as the rule.
double plain_number(std::string_view text);

} // namespace morvex
