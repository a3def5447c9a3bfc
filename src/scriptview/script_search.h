#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "mission_document.h"

// What the script window finds in the document: text for Find, and the line a
// Go to Line entry names. No Qt: the lines are bytes, and the window shows
// them as Latin-1, so a search that ignores case folds Latin-1 letters too.
namespace morvex {

// A place in the file: a line (1-based index into mission_lines) and a byte
// offset within it.
struct TextPlace {
    int line = 0;
    int column = 0;
    friend bool operator==(const TextPlace&, const TextPlace&) = default;
};

struct TextMatch {
    TextPlace at;
    int length = 0;
    friend bool operator==(const TextMatch&, const TextMatch&) = default;
};

struct FindRequest {
    std::string text;          // bytes, as the lines hold them
    bool match_case = false;
    bool backwards = false;
    int first_line = 1;        // the lines searched, first_line..last_line
    int last_line = 0;
};

// The next match after `from` (or, backwards, the last one that starts before
// it), wrapping round the searched lines once. A match never spans lines.
// Nothing when the text is empty or no line holds it.
std::optional<TextMatch> find_text(const MissionDocument& doc, const FindRequest& request, TextPlace from);

// Whether `line` holds `text` at byte `at`, by the same rule as find_text.
bool text_at(std::string_view line, size_t at, std::string_view text, bool match_case);

// What a Go to Line entry asks for: a line of the file ("57"), or the lines
// that carry number 123 in the level ("#123").
struct FileLineTarget {
    int line;
};
struct NumberTarget {
    long long number;
};
using GotoTarget = std::variant<FileLineTarget, NumberTarget>;

// Blanks around the entry are ignored. Nothing for anything but digits, with
// one leading '#' for a number; a file line past what an int holds is nothing too.
std::optional<GotoTarget> parse_goto(std::string_view entry);

// The places a user came from as they follow links, for Back and Forward.
// Going somewhere new drops whatever lay ahead.
class JumpHistory {
public:
    // Before a jump from `from`: it becomes the place Back returns to.
    void leave(int from);
    bool can_back() const { return !back_.empty(); }
    bool can_forward() const { return !forward_.empty(); }
    // The place to go back to, given where the user is now (which Forward
    // then returns to); nothing when there is none.
    std::optional<int> back(int now);
    std::optional<int> forward(int now);
    void clear();
    // Lines moved: every kept place from `from` on moves by `delta`, and a
    // place inside lines that were removed goes to the first line after them.
    void shift(int from, int delta);

private:
    std::vector<int> back_;
    std::vector<int> forward_;
};

} // namespace morvex
