/*
 * Searches the document's lines for text, reads Go to Line entries, and keeps the places Back and
 * Forward return to. find_text walks the requested lines in a circle from a starting place and
 * hands match_in a window of bytes for each; match_in tests positions with text_at, which holds
 * the rule for letter case. The jump history is two stacks: a step either way pops one and pushes
 * the present line on the other.
 */
#include "script_search.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace morvex {

namespace {

// Latin-1 lower case: A-Z and the accented capitals 0xC0..0xDE, less the
// multiplication sign 0xD7.
unsigned char folded(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 'A' && byte <= 'Z') return static_cast<unsigned char>(byte + 32);
    if (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7) return static_cast<unsigned char>(byte + 32);
    return byte;
}

// The first match in `line` starting at a byte in [from, to), or the last one
// when `last`.
std::optional<size_t> match_in(std::string_view line, std::string_view text, bool match_case, size_t from,
                               size_t to, bool last) {
    if (text.size() > line.size()) return std::nullopt;
    // One past the last place the text still fits: 3 bytes in a line of 10 give 8, so 7 is the
    // last start tried. The size test above keeps the subtraction from wrapping.
    to = std::min(to, line.size() - text.size() + 1);
    if (from >= to) return std::nullopt;
    if (last) {
        // Comparing before the decrement lets the loop reach byte 0 without an unsigned wrap.
        for (size_t at = to; at-- > from;)
            if (text_at(line, at, text, match_case)) return at;
        return std::nullopt;
    }
    for (size_t at = from; at < to; ++at)
        if (text_at(line, at, text, match_case)) return at;
    return std::nullopt;
}

constexpr size_t end_of_line = std::numeric_limits<size_t>::max();

} // namespace

bool text_at(std::string_view line, size_t at, std::string_view text, bool match_case) {
    if (at > line.size() || line.size() - at < text.size()) return false;
    if (match_case) return line.compare(at, text.size(), text) == 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (folded(line[at + i]) != folded(text[i])) return false;
    return true;
}

std::optional<TextMatch> find_text(const MissionDocument& doc, const FindRequest& request, TextPlace from) {
    const int first = std::max(1, request.first_line);
    const int last = std::min(request.last_line, static_cast<int>(doc.line_count));
    if (request.text.empty() || first > last) return std::nullopt;
    // Column -1 stands for no position yet: the first step then takes the whole line, and the last
    // step's window is empty.
    if (from.line < first || from.line > last) from = request.backwards ? TextPlace{last, -1} : TextPlace{first, -1};
    const int count = last - first + 1;
    const auto hit = [&](int line, size_t at) {
        return TextMatch{{line, static_cast<int>(at)}, static_cast<int>(request.text.size())};
    };
    // The start line is looked at twice: after `from`, and at the end of the
    // round before it.
    for (int step = 0; step <= count; ++step) {
        const int offset = request.backwards ? -step : step;
        const int line = first + ((from.line - first + offset) % count + count) % count;
        const std::string_view text = doc.line(line);
        // Forwards from column 7, the first step starts at byte 8 and the last one covers bytes 0
        // to 7, so a sole match is found again.
        size_t lo = 0, hi = end_of_line;
        if (step == 0) {
            if (request.backwards) hi = from.column < 0 ? end_of_line : static_cast<size_t>(from.column);
            else lo = from.column < 0 ? 0 : static_cast<size_t>(from.column) + 1;
        } else if (step == count) {
            if (request.backwards) lo = from.column < 0 ? end_of_line : static_cast<size_t>(from.column);
            else hi = from.column < 0 ? 0 : static_cast<size_t>(from.column) + 1;
        }
        if (const auto at = match_in(text, request.text, request.match_case, lo, hi, request.backwards))
            return hit(line, *at);
    }
    return std::nullopt;
}

std::optional<GotoTarget> parse_goto(std::string_view entry) {
    while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t')) entry.remove_prefix(1);
    while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t')) entry.remove_suffix(1);
    const bool number = entry.starts_with('#');
    if (number) entry.remove_prefix(1);
    if (entry.empty() || !std::all_of(entry.begin(), entry.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    long long value = 0;
    // Digits past the range of long long give an error here, and so no target.
    const auto [end, error] = std::from_chars(entry.data(), entry.data() + entry.size(), value);
    if (error != std::errc() || end != entry.data() + entry.size()) return std::nullopt;
    if (number) return NumberTarget{value};
    if (value > std::numeric_limits<int>::max()) return std::nullopt;
    return FileLineTarget{static_cast<int>(value)};
}

void JumpHistory::leave(int from) {
    back_.push_back(from);
    forward_.clear();
}

std::optional<int> JumpHistory::back(int now) {
    if (back_.empty()) return std::nullopt;
    const int to = back_.back();
    back_.pop_back();
    forward_.push_back(now);
    return to;
}

std::optional<int> JumpHistory::forward(int now) {
    if (forward_.empty()) return std::nullopt;
    const int to = forward_.back();
    forward_.pop_back();
    back_.push_back(now);
    return to;
}

void JumpHistory::clear() {
    back_.clear();
    forward_.clear();
}

void JumpHistory::shift(int from, int delta) {
    for (std::vector<int>* places : {&back_, &forward_})
        for (int& line : *places) {
            if (line < from) continue;
            if (delta < 0 && line < from - delta) line = from;
            else line += delta;
        }
}

} // namespace morvex
