#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "script_model.h"

// One line of a level cut in one pass over its bytes, as the text outside its
// comments: its words, where its co-ordinates stand, and the marks the level
// reading asks about (a comma, a "[", anything but blanks). A byte inside a
// comment counts as a space, as in the text cut_comments gives, so that the
// words are those of that text at the same places; a word never holds a
// comment byte, and its bytes in the line are its bytes in that text.
namespace morvex::script_cut {

constexpr std::uint32_t none = 0xFFFFFFFF;

struct Words {
    // An object line without co-ordinates takes its keyword from its first ten
    // words and five values after it: sixteen are enough.
    static constexpr int kept = 16;
    std::array<ByteSpan, kept> spans{};
    int count = 0; // every word, kept or not
    void add(std::uint32_t begin, std::uint32_t end) {
        if (count < kept) spans[static_cast<std::size_t>(count)] = {begin, end};
        ++count;
    }
};

struct LineCut {
    bool has_comment = false;   // some byte lies inside a comment
    bool open_after = false;    // a comment is still open at the line's end
    bool has_ink = false;       // something but blanks lies outside comments
    bool has_comma = false;     // a "," outside comments
    bool has_bracket = false;   // a "[" outside comments
    bool has_line_feed = false; // a line feed anywhere
    // Object lines: the first "(" outside comments and the first ")" after it.
    std::uint32_t open = none, close = none;
    bool plain_coordinates = false; // no "," or ")" before `open`
    // Object lines: bit kind_slot(k) for each of the five kinds whose keyword
    // stands between two spaces. When spaces stand inside the co-ordinates,
    // `kinds_unsure` asks the caller to look for them in the whole text.
    std::uint8_t kinds = 0;
    bool kinds_unsure = false;
    // Words: of a statement line all; of an object line those before its
    // "(" (all when it has none), and those after the ")" in `tail`.
    Words head, tail;

    void reset() {
        has_comment = open_after = has_ink = has_comma = has_bracket = has_line_feed = false;
        open = close = none;
        plain_coordinates = kinds_unsure = false;
        kinds = 0;
        head.count = tail.count = 0;
    }
};

// `objects`: the line is read as an object line, its co-ordinates apart.
// Where the processor allows, a line of 16 to 64 bytes without comments is
// cut from bit marks of its bytes, sixteen bytes at a time.
void cut_line(std::string_view line, bool open_before, bool objects, LineCut& cut);
// The same cut a byte at a time, as every other line is cut: what the marks'
// cut must give.
void cut_line_by_bytes(std::string_view line, bool open_before, bool objects, LineCut& cut);

} // namespace morvex::script_cut
