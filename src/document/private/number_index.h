#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level.h"
#include "script_format.h"

// The numbers of one level kept line by line, so that an edit inside the level
// updates them instead of the next insert walking the level again. For the
// document's own edit functions; nothing outside src/document includes it.
namespace morvex {

// The walk of one part of a level as find_highest_number makes it: lines
// first..line_limit-1, each line's number outside comments (NaN for a line
// without one) handed to `seen`, until the next line is an end marker outside
// comments, whose index is returned. `commented` is set when a line of the
// part holds a comment.
template <class Seen>
std::optional<int> walk_part(const MissionDocument& doc, int first, Seen&& seen, bool* commented = nullptr) {
    bool open = false;
    std::string scratch;
    // Past the last line in use every line is empty: no number, no marker.
    const int last = std::min(doc.last_used_line(), line_limit - 1);
    for (int i = first; i <= last; ++i) {
        const std::string_view entry = doc.line(i);
        double number = std::numeric_limits<double>::quiet_NaN();
        if (open || entry.find('{') != std::string_view::npos) {
            if (commented) *commented = true;
            const CommentCut cut = cut_comments(entry, open, scratch);
            open = cut.open_after;
            if (is_numbered_line(cut.text)) number = object_number(cut.text);
        } else if (is_numbered_line(entry)) {
            number = object_number(entry);
        }
        seen(i, number);
        if (!open && is_end_marker(doc.line(i + 1))) return i + 1;
    }
    return std::nullopt;
}

// Keeps the first line carrying the highest number, as the walk meets them;
// NaN never counts.
inline void keep_highest(HighestNumber& highest, int line, double number) {
    if (number > highest.highest) {
        highest.highest = number;
        highest.holder = line;
    }
}

// A part's numbers line by line (NaN: a line without one). A level's object
// lines carry whole numbers the game can hold, so while every number is a whole
// one from 0 to 65534 a line takes two bytes; the first that is not (a
// fraction, a negative, a huge one) turns the column into doubles for good.
// What it gives back is the double it was given, or NaN.
class NumberColumn {
public:
    std::size_t size() const { return wide_ ? doubles_.size() : codes_.size(); }
    double operator[](std::size_t i) const { return wide_ ? doubles_[i] : value_of(codes_[i]); }
    void clear() {
        codes_.clear();
        doubles_.clear();
        wide_ = false;
    }
    void push_back(double value) { insert(size(), 1, value); }
    // `count` lines carrying `value` come in before line `at`.
    void insert(std::size_t at, std::size_t count, double value) {
        if (!wide_ && !fits(value)) widen();
        if (wide_) doubles_.insert(doubles_.begin() + static_cast<std::ptrdiff_t>(at), count, value);
        else codes_.insert(codes_.begin() + static_cast<std::ptrdiff_t>(at), count, code_of(value));
    }
    void erase(std::size_t at) {
        if (wide_) doubles_.erase(doubles_.begin() + static_cast<std::ptrdiff_t>(at));
        else codes_.erase(codes_.begin() + static_cast<std::ptrdiff_t>(at));
    }
    void set(std::size_t at, double value) {
        if (!wide_ && !fits(value)) widen();
        if (wide_) doubles_[at] = value;
        else codes_[at] = code_of(value);
    }

private:
    static constexpr std::uint16_t no_code = 0xFFFF;
    static bool fits(double value) {
        return std::isnan(value) || (value >= 0 && value < no_code && value == std::floor(value) && !std::signbit(value));
    }
    static std::uint16_t code_of(double value) {
        return std::isnan(value) ? no_code : static_cast<std::uint16_t>(value);
    }
    static double value_of(std::uint16_t code) {
        return code == no_code ? std::numeric_limits<double>::quiet_NaN() : code;
    }
    void widen() {
        doubles_.reserve(codes_.capacity());
        for (const std::uint16_t code : codes_) doubles_.push_back(value_of(code));
        codes_ = {};
        wide_ = true;
    }

    std::vector<std::uint16_t> codes_;
    std::vector<double> doubles_;
    bool wide_ = false;
};

struct LevelNumberIndex {
    int level_line = 0;
    LevelNumbers numbers;
    // Lines level_line .. the object part's marker - 1 (NaN: no number), while
    // objects_listed; without them a lost highest means building anew.
    NumberColumn object_numbers;
    bool objects_listed = true;
    // Both end markers lie within the document, so an edit can say how the
    // numbers change. Otherwise the index holds only until the next edit.
    bool whole = false;
    // A line of the level holds a comment: what an edit changes then depends
    // on the lines around it, so every edit builds the index anew.
    bool commented = false;

    static std::unique_ptr<LevelNumberIndex> build(const MissionDocument& doc, int level_line);

    // Whether no line from `from` up to the one before `line` opens a comment,
    // known without a walk: the index is whole (so no line of the level holds
    // a brace) and the lines lie in the level, the program part's marker included.
    bool uncommented_before(int from, int line) const {
        return whole && from == level_line && line <= *numbers.program->marker;
    }

    // The document changed so; each answers false when the index no longer
    // holds and has to be built again.
    bool inserted(int p, std::string_view text);   // insert_line_at
    bool opened(int p, int k);                      // open_lines_at
    bool removed(int p);                            // remove_line_at
    bool replaced(int i, std::string_view before, std::string_view after);

private:
    bool grew(int p, int k, double value, bool marker);
    NumberColumn* listed_objects() {
        if (!objects_listed) object_numbers.clear();
        return objects_listed ? &object_numbers : nullptr;
    }
};

} // namespace morvex
