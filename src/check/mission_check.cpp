#include "mission_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "numbering.h"
#include "script_format.h"

namespace morvex {

namespace {

struct CodeInfo {
    std::string_view name;
    Severity severity;
};

constexpr std::array<CodeInfo, check_code_count> code_infos = {{
    {"no-objects-end", Severity::error},
    {"no-program-end", Severity::error},
    {"no-map-line", Severity::error},
    {"bad-settings-line", Severity::error},
    {"duplicate-number", Severity::error},
    {"bad-coordinates", Severity::error},
    {"missing-statement", Severity::error},
    {"missing-object", Severity::error},
    {"off-map", Severity::warning},
    {"tag-repeated", Severity::warning},
    {"unknown-map", Severity::warning},
    {"odd-number", Severity::warning},
    {"lone-lf", Severity::warning},
}};

const CodeInfo& info(CheckCode code) { return code_infos[static_cast<size_t>(code)]; }

// The game numbers a level's lines from 0 to 32767.
constexpr double highest_line_number = 32767;

// A message quotes at most this many bytes of a line's text and ends the
// quote with "..." past them: a line may be megabytes long, and its findings,
// one per level whose tag it holds, must not each carry a copy of it.
constexpr size_t quoted_text_limit = 80;

// Text of the line as a message shows it, and the same in double quotes. Control characters are written as
// escapes (\n, \t, \r, \xNN) so that a message stays on one line wherever it
// is shown; other bytes stay as they are.
std::string escaped(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    const bool cut = text.size() > quoted_text_limit;
    if (cut) text = text.substr(0, quoted_text_limit);
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (byte < 0x20 || byte == 0x7F) (out += "\\x") += {hex[byte >> 4], hex[byte & 15]};
        else out += c;
    }
    if (cut) out += "...";
    return out;
}

std::string quoted(std::string_view text) {
    std::string out(1, '"');
    out.append(escaped(text)).append(1, '"');
    return out;
}

bool is_blank_char(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// A line of blanks means nothing, like an empty one.
bool is_blank(std::string_view line) { return std::all_of(line.begin(), line.end(), is_blank_char); }

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_blank_char(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank_char(text.back())) text.remove_suffix(1);
    return text;
}

// Whether numeric_value finds a number at the text's front, rather than giving
// 0 for a text without one.
bool reads_as_number(std::string_view text) {
    bool kept = false, point = false;
    for (char c : text) {
        if (is_blank_char(c)) continue;
        if (c >= '0' && c <= '9') return true;
        if (!kept && (c == '+' || c == '-')) {
            kept = true;
            continue;
        }
        if (c == '.' && !point) {
            kept = point = true;
            continue;
        }
        return false;
    }
    return false;
}

bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// z: the text between the second "," and the first ")" of the line.
std::optional<std::string_view> z_text(std::string_view line) {
    const size_t first = line.find(',');
    if (first == std::string_view::npos) return std::nullopt;
    const size_t second = line.find(',', first + 1);
    const size_t close = line.find(')');
    if (second == std::string_view::npos || close == std::string_view::npos || close < second)
        return std::nullopt;
    return line.substr(second + 1, close - second - 1);
}

// The keywords the checker looks for, each standing with one space on either
// side. The first five are the object kinds in the order object_kind_of tests them.
enum Word { parked, powerup, player, trigger, futurecar, cartrigger, powerup_on, word_count };

constexpr std::array<std::string_view, word_count> words = {
    "PARKED", "POWERUP", "PLAYER", "TRIGGER", "FUTURECAR", "CARTRIGGER", "POWERUP_ON"};

// Where each keyword first stands in a line as " WORD ". Such a keyword is
// exactly the text between two neighbouring spaces, so one walk over the
// line's spaces finds them all, where a search per keyword would read the line
// seven times.
struct LineWords {
    std::array<size_t, word_count> after{}; // just past the keyword's trailing space; 0 when absent
    bool has(Word word) const { return after[word] != 0; }
    // As object_kind_of: the first kind, in its order, whose keyword the line holds.
    int kind() const {
        for (int k = 0; k < 5; ++k)
            if (after[static_cast<size_t>(k)]) return k + 1;
        return 0;
    }
};

LineWords find_words(std::string_view line) {
    LineWords found;
    size_t space = line.find(' ');
    if (space == std::string_view::npos) return found;
    for (size_t at = space + 1; at < line.size(); ++at) {
        if (line[at] != ' ') continue;
        const size_t length = at - space - 1;
        // Every keyword is 6 to 10 letters and starts with P, T, F or C.
        const char first = line[space + 1];
        if (length >= 6 && length <= 10 && (first == 'P' || first == 'T' || first == 'F' || first == 'C')) {
            const std::string_view word = line.substr(space + 1, length);
            for (size_t w = 0; w < word_count; ++w)
                if (!found.after[w] && word == words[w]) found.after[w] = at + 1;
        }
        space = at;
    }
    return found;
}

// The n-th (1-based) space-separated field from `start` on.
std::optional<std::string_view> field_from(std::string_view line, size_t start, size_t n) {
    std::string_view rest = line.substr(start);
    while (!rest.empty()) {
        const size_t space = rest.find(' ');
        const std::string_view field = rest.substr(0, space);
        if (!field.empty() && --n == 0) return field;
        if (space == std::string_view::npos) break;
        rest.remove_prefix(space + 1);
    }
    return std::nullopt;
}

// numeric_value of a text of digits alone. Up to 15 digits the sum is exact, as
// numeric_value's result is; longer ones go to numeric_value itself.
double digits_value(std::string_view digits) {
    if (digits.size() > 15) return numeric_value(digits);
    double value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

// numeric_value, with plain digits (nearly every number of a level) read
// without the copy it makes.
double number_of(std::string_view text) { return all_digits(text) ? digits_value(text) : numeric_value(text); }

// Why a level settings line is not six whole numbers separated by single
// spaces (trailing spaces allowed); nothing when it is.
std::optional<std::string> settings_fault(std::string_view line) {
    std::string_view text = line;
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty()) return std::string("is empty");
    std::vector<std::string_view> fields;
    for (size_t start = 0;;) {
        const size_t space = text.find(' ', start);
        fields.push_back(text.substr(start, space == std::string_view::npos ? space : space - start));
        if (space == std::string_view::npos) break;
        start = space + 1;
    }
    for (size_t n = 0; n < fields.size(); ++n) {
        if (fields[n].empty())
            return std::string(n == 0 ? "begins with a space" : "has two spaces in a row");
        std::string_view digits = fields[n];
        if (digits.front() == '-') digits.remove_prefix(1);
        if (!all_digits(digits))
            return "has " + quoted(fields[n]) + " as number " + std::to_string(n + 1) + ", not a whole number";
    }
    if (fields.size() != 6) return "has " + std::to_string(fields.size()) + " numbers, not six";
    return std::nullopt;
}

bool is_known_map(std::string_view name) {
    static constexpr std::array<std::string_view, 3> maps = {"nyc.cmp", "sanb.cmp", "miami.cmp"};
    return std::any_of(maps.begin(), maps.end(), [&](std::string_view known) {
        return known.size() == name.size() &&
               std::equal(known.begin(), known.end(), name.begin(), [](char a, char b) {
                   return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
               });
    });
}

// Lines by their number: the first line that carried each. Numbers 0..32767,
// the usual ones, sit in a table; others in a map.
class NumberLines {
public:
    // The earlier line with the same number, if any; the line is recorded otherwise.
    std::optional<int> add(double number, int line) {
        int& slot = slot_of(number);
        if (slot) return slot;
        slot = line;
        return std::nullopt;
    }
    bool has(double number) const {
        if (is_small(number)) {
            const auto at = static_cast<size_t>(number);
            return at < small_.size() && small_[at] != 0;
        }
        return other_.contains(number);
    }

private:
    static bool is_small(double number) { return number >= 0 && number <= highest_line_number && number == static_cast<int>(number); }
    int& slot_of(double number) {
        if (!is_small(number)) return other_[number];
        const auto at = static_cast<size_t>(number);
        if (at >= small_.size()) small_.resize(std::min(std::max(at + 1, small_.size() * 2), size_t{32768}), 0);
        return small_[at];
    }
    std::vector<int> small_;
    std::unordered_map<double, int> other_;
};

// The 18 tags each line holds, as bits in level_tags order. Only lines with a
// "[" can hold one, and few lines have one, so the file is indexed once for
// all levels.
class TagIndex {
public:
    explicit TagIndex(const MissionDocument& doc) {
        for (int i = 1; i <= doc.line_count; ++i) {
            const std::string_view line = doc.line(i);
            if (line.find('[') == std::string::npos) continue;
            std::uint32_t mask = 0;
            for (size_t t = 0; t < level_tags.size(); ++t)
                if (contains(line, level_tags[t])) mask |= std::uint32_t{1} << t;
            if (mask) lines_.emplace_back(i, mask);
        }
    }
    std::optional<int> first_line(size_t tag) const {
        for (const auto& [line, mask] : lines_)
            if (mask & (std::uint32_t{1} << tag)) return line;
        return std::nullopt;
    }
    // Walks forward with the level pass: the tags of line i, for rising i.
    class Cursor {
    public:
        explicit Cursor(const TagIndex& index) : index_(index) {}
        std::uint32_t tags_of(int line) {
            const auto& lines = index_.lines_;
            while (at_ < lines.size() && lines[at_].first < line) ++at_;
            return at_ < lines.size() && lines[at_].first == line ? lines[at_].second : 0;
        }

    private:
        const TagIndex& index_;
        size_t at_ = 0;
    };

private:
    std::vector<std::pair<int, std::uint32_t>> lines_;
};

// A value that names another line by its number, resolved once the level's
// numbers are all known.
struct Reference {
    int line;
    std::string_view owner; // "TRIGGER", "CARTRIGGER", "POWERUP_ON"
    size_t which;           // 1 for the first value after the keyword, 2 for the second
    std::optional<std::string_view> value;
    bool names_statement() const { return which == 1 && owner != "POWERUP_ON"; }
};

// One pass over a level, from the first line holding its tag through its
// second end marker. A later line of the object part that holds the tag again
// becomes the header, as in the level loader, and the object part starts over
// there.
class LevelCheck {
public:
    LevelCheck(const MissionDocument& doc, const TagIndex& tags, size_t tag, int first)
        : doc_(doc), tags_(tags), tag_(tag), tag_text_(level_tags[tag]), first_(first), header_(first) {}

    std::vector<Finding> run() {
        TagIndex::Cursor cursor(tags_);
        for (int i = first_; i <= doc_.line_count; ++i) {
            const std::string_view line = doc_.line(i);
            const std::uint32_t tags = cursor.tags_of(i);
            const bool own = tags & (std::uint32_t{1} << tag_);
            // An end marker ends its part even when it holds a tag.
            if (i != first_ && is_end_marker(line)) {
                check_line_end(i, line);
                if (objects_end_) {
                    program_end_ = i;
                    break;
                }
                if (settings_line_due(i)) check_settings(i, line);
                objects_end_ = i;
                continue;
            }
            if (tags && !own) {
                next_header_ = i;
                break;
            }
            check_line_end(i, line);
            if (!objects_end_) {
                if (settings_line_due(i)) check_settings(i, line);
                if (own && i != first_) restart_objects(i);
                object_part_line(i, line);
            } else if (own) {
                add_kept(i, CheckCode::tag_repeated,
                         "the line also holds the level's tag " + std::string(tag_text_) +
                             ", whose header is line " + std::to_string(header_));
            } else {
                program_part_line(i, line);
            }
        }
        finish();
        std::vector<Finding> all = std::move(kept_);
        all.insert(all.end(), std::make_move_iterator(part_.begin()), std::make_move_iterator(part_.end()));
        std::stable_sort(all.begin(), all.end(), [](const Finding& a, const Finding& b) { return a.line < b.line; });
        return all;
    }

private:
    void check_line_end(int i, std::string_view line) {
        if (line.find('\n') != std::string_view::npos)
            add_kept(i, CheckCode::lone_lf,
                     "the line holds a line feed without a carriage return, which other tools read as two lines");
    }

    // Findings that stay when the object part starts over, and those that go.
    void add_kept(int line, CheckCode code, std::string message) { add_to(kept_, line, code, std::move(message)); }
    void add(int line, CheckCode code, std::string message) { add_to(part_, line, code, std::move(message)); }
    void add_to(std::vector<Finding>& to, int line, CheckCode code, std::string message) {
        to.push_back({code_severity(code), std::string(tag_text_), line, code, std::move(message)});
    }

    void restart_objects(int line) {
        add_kept(line, CheckCode::tag_repeated,
                 "the line also holds the level's tag " + std::string(tag_text_) + ", first on line " +
                     std::to_string(first_) + ": the editor takes this later line as the level's header");
        header_ = line;
        part_.clear();
        map_line_.reset();
        settings_checked_ = false;
        numbers_ = NumberLines();
        objects_ = NumberLines();
        powerups_ = NumberLines();
        references_.clear();
    }

    bool settings_line_due(int i) const { return map_line_ && *map_line_ + 1 == i && !settings_checked_; }

    void check_settings(int i, std::string_view line) {
        settings_checked_ = true;
        if (auto fault = settings_fault(line))
            add(i, CheckCode::bad_settings_line,
                "the level settings line " + quoted(line) + " " + *fault +
                    " (six whole numbers separated by single spaces are expected)");
    }

    void object_part_line(int i, std::string_view line) {
        if (!map_line_ && line.find(',') != std::string::npos) {
            map_line_ = i;
            check_map_file(i, line);
        }
        const LineWords found = find_words(line);
        const int kind = found.kind();
        if (kind) check_coordinates(i, line, kind);
        if (kind == 4) reference(i, line, found, trigger, 1);
        if (found.has(cartrigger)) {
            reference(i, line, found, cartrigger, 1);
            reference(i, line, found, cartrigger, 2);
        }
        if (i == header_ || i == map_line_ || (map_line_ && i == *map_line_ + 1)) return;
        if (auto number = numbered(i, line)) {
            objects_.add(*number, i);
            if (kind == 2) powerups_.add(*number, i);
        }
    }

    void program_part_line(int i, std::string_view line) {
        if (auto number = numbered(i, line)) statements_.add(*number, i);
        const LineWords found = find_words(line);
        if (found.has(powerup_on)) reference(i, line, found, powerup_on, 1);
    }

    // The line's number as the editor reads it, after the number checks;
    // nothing for a blank line or one whose number is no number at all.
    std::optional<double> numbered(int i, std::string_view line) {
        if (is_blank(line)) return std::nullopt;
        const std::string_view text = number_text(line);
        const bool whole = all_digits(text);
        const double value = whole ? digits_value(text) : numeric_value(text);
        if (!whole || value > highest_line_number)
            add(i, CheckCode::odd_number,
                "the line's number " + quoted(text) + " is not a whole number from 0 to 32767");
        // Two lines share a number only when both are plain digits the game
        // reads exactly; "7.0" or "x" get odd-number instead.
        if (whole && value <= largest_exact_number) {
            if (auto earlier = numbers_.add(value, i))
                add(i, CheckCode::duplicate_number,
                    "number " + std::string(text) + " is also on line " + std::to_string(*earlier));
        }
        if (!reads_as_number(text)) return std::nullopt;
        return value;
    }

    void check_map_file(int i, std::string_view line) {
        const auto name = map_file_name(line);
        if (!name)
            add(i, CheckCode::unknown_map,
                "the map line " + quoted(line) + " has no map file between its second and third commas");
        else if (!is_known_map(trim(*name)))
            add(i, CheckCode::unknown_map,
                "the map file " + quoted(trim(*name)) + " is not nyc.cmp, sanb.cmp or miami.cmp");
    }

    void check_coordinates(int i, std::string_view line, int kind) {
        static constexpr std::array<std::string_view, 3> axes = {"x", "y", "z"};
        const std::array<std::optional<std::string_view>, 3> texts = {x_text(line), y_text(line), z_text(line)};
        // Messages are made only for a line that has something to report.
        std::string faults, off;
        auto append = [](std::string& to, std::string_view separator, const std::string& text) {
            if (!to.empty()) to += separator;
            to += text;
        };
        for (size_t a = 0; a < axes.size(); ++a) {
            const std::string axis(axes[a]);
            if (!texts[a]) {
                append(faults, "; ", axis + " cannot be cut from the line");
            } else if (!reads_as_number(*texts[a])) {
                append(faults, "; ", axis + " " + quoted(*texts[a]) + " is not a number");
            } else if (a < 2) {
                const double value = number_of(*texts[a]);
                if (!(value >= 0 && value <= 255)) append(off, " and ", axis + " " + format_number(value));
            }
        }
        const std::string keyword(kind_keyword(static_cast<ObjectKind>(kind)));
        if (!faults.empty())
            add(i, CheckCode::bad_coordinates, keyword + ": " + faults + " (the editor reads such a co-ordinate as 0)");
        if (!off.empty())
            add(i, CheckCode::off_map, keyword + " at " + off + " lies off the map (blocks 0 to 255)");
    }

    void reference(int i, std::string_view line, const LineWords& found, Word owner, size_t which) {
        references_.push_back({i, words[owner], which, field_from(line, found.after[owner], which)});
    }

    void resolve(const Reference& ref) {
        const bool statement = ref.names_statement();
        const bool powerup = ref.owner == "POWERUP_ON";
        // Without a first end marker there is no program part to look in.
        if ((statement || powerup) && !objects_end_) return;
        const NumberLines& targets = statement ? statements_ : powerup ? powerups_ : objects_;
        const CheckCode code = statement ? CheckCode::missing_statement : CheckCode::missing_object;
        const std::string what = statement ? "statement" : powerup ? "POWERUP line" : "object line";
        const std::string head = std::string(ref.owner) + "'s " + (ref.which == 1 ? "first" : "second") + " value";
        if (!ref.value)
            add(ref.line, code, head + " is missing, so it names no " + what);
        else if (!reads_as_number(*ref.value))
            add(ref.line, code, head + " " + quoted(*ref.value) + " is not a number, so it names no " + what);
        else if (!targets.has(number_of(*ref.value)))
            add(ref.line, code, head + " " + escaped(*ref.value) + " names no " + what + (statement ? " of the level's program" : " of the level"));
    }

    void finish() {
        const std::string stop =
            next_header_ ? "before line " + std::to_string(*next_header_) + ", the header of another level"
                         : std::string("before the end of the file");
        if (!objects_end_)
            add(header_, CheckCode::no_objects_end,
                "no end marker (\"-1\" at a line's start) closes the level's objects " + stop);
        else if (!program_end_)
            add(*objects_end_, CheckCode::no_program_end,
                "no second end marker (\"-1\" at a line's start) closes the program begun after this line " + stop);
        if (!map_line_)
            add(header_, CheckCode::no_map_line, "no line of the level's object part holds a comma, so it has no map line");
        else if (!settings_checked_)
            add(*map_line_, CheckCode::bad_settings_line, "no level settings line follows the map line");
        for (const Reference& ref : references_) resolve(ref);
    }

    const MissionDocument& doc_;
    const TagIndex& tags_;
    size_t tag_;
    std::string_view tag_text_;
    int first_;
    int header_;
    std::optional<int> objects_end_, program_end_, next_header_, map_line_;
    bool settings_checked_ = false;
    NumberLines numbers_, objects_, powerups_, statements_;
    std::vector<Reference> references_;
    std::vector<Finding> kept_, part_;
};

std::vector<Finding> check_one(const MissionDocument& doc, const TagIndex& tags, size_t tag) {
    const auto first = tags.first_line(tag);
    if (!first) return {};
    return LevelCheck(doc, tags, tag, *first).run();
}

} // namespace

std::string_view code_name(CheckCode code) { return info(code).name; }
Severity code_severity(CheckCode code) { return info(code).severity; }
std::string_view severity_name(Severity severity) { return severity == Severity::error ? "error" : "warning"; }

std::vector<Finding> check_mission(const MissionDocument& doc) {
    const TagIndex tags(doc);
    std::vector<Finding> all;
    for (size_t t = 0; t < level_tags.size(); ++t) {
        auto level = check_one(doc, tags, t);
        all.insert(all.end(), std::make_move_iterator(level.begin()), std::make_move_iterator(level.end()));
    }
    std::stable_sort(all.begin(), all.end(), [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return all;
}

std::vector<Finding> check_level(const MissionDocument& doc, std::string_view tag) {
    const auto index = level_tag_index(tag);
    if (!index) return {};
    return check_one(doc, TagIndex(doc), static_cast<size_t>(*index));
}

FindingCounts count_findings(const std::vector<Finding>& findings) {
    FindingCounts counts;
    for (const Finding& finding : findings) (finding.severity == Severity::error ? counts.errors : counts.warnings) += 1;
    return counts;
}

std::string counts_text(FindingCounts counts) {
    return std::to_string(counts.errors) + " errors, " + std::to_string(counts.warnings) + " warnings";
}

} // namespace morvex
