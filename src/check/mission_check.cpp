#include "mission_check.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <deque>
#include <iterator>
#include <optional>
#include <span>
#include <tuple>

#include "number_holders.h"
#include "quick_look.h"
#include "numbering.h"
#include "script_format.h"
#include "script_model.h"

namespace morvex {

namespace {

struct CodeInfo {
    CheckCode code;
    std::string_view name;
    Severity severity;
};

constexpr std::array<CodeInfo, check_code_count> code_infos = {{
    {CheckCode::no_objects_end, "no-objects-end", Severity::error},
    {CheckCode::no_program_end, "no-program-end", Severity::error},
    {CheckCode::no_map_line, "no-map-line", Severity::error},
    {CheckCode::bad_settings_line, "bad-settings-line", Severity::error},
    {CheckCode::duplicate_number, "duplicate-number", Severity::error}, // a warning where nothing refers to it
    {CheckCode::bad_coordinates, "bad-coordinates", Severity::error},
    {CheckCode::missing_statement, "missing-statement", Severity::error},
    {CheckCode::missing_object, "missing-object", Severity::error},
    {CheckCode::off_map, "off-map", Severity::warning},
    {CheckCode::tag_repeated, "tag-repeated", Severity::warning},
    {CheckCode::unknown_map, "unknown-map", Severity::warning},
    {CheckCode::odd_number, "odd-number", Severity::warning},
    {CheckCode::lone_lf, "lone-lf", Severity::warning},
    {CheckCode::forward_reference, "forward-reference", Severity::warning},
    {CheckCode::unknown_keyword, "unknown-keyword", Severity::warning},
    {CheckCode::value_count, "value-count", Severity::error},
    {CheckCode::unclosed_comment, "unclosed-comment", Severity::error},
    {CheckCode::tag_twice, "tag-twice", Severity::error},
}};

constexpr bool table_in_code_order() {
    for (size_t i = 0; i < code_infos.size(); ++i)
        if (static_cast<size_t>(code_infos[i].code) != i) return false;
    return true;
}
static_assert(table_in_code_order(), "code_infos lists every CheckCode once, in the enum's order");
static_assert(static_cast<int>(CheckCode::tag_twice) + 1 == check_code_count, "check_code_count is the enum's size");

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

std::string_view ordinal(int field) {
    static constexpr std::array<std::string_view, 6> names = {"", "first", "second", "third", "fourth", "fifth"};
    return field >= 1 && field <= 5 ? names[static_cast<size_t>(field)] : "";
}

std::string line_list(std::span<const int> lines) {
    std::string text;
    for (size_t n = 0; n < lines.size(); ++n) {
        if (n) text += n + 1 == lines.size() ? " and " : ", ";
        text += std::to_string(lines[n]);
    }
    return text;
}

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

// The tables of the numbers' first lines for the objects and the statements,
// used by one level after the other.
struct HolderRoom {
    check_detail::FirstLines objects, program;
};

// One level, checked as the reference model's reading hands its lines on
// (ScriptModel::read_lines): each line is cut once, its own rules run on the
// spot, and only what a later rule needs is kept (the lines' numbers and the
// references that name lines), so that a big level is checked without a
// record of every line. Findings carry the step of the check that made them,
// so that sorting them by line and step gives each line's findings in the
// order the rules run.
class LevelCheck final : public LevelLines {
public:
    LevelCheck(const MissionDocument& doc, const FileOutline& outline, std::string_view tag, HolderRoom& room)
        : doc_(doc), outline_(outline), tag_(tag), own_bit_(level_tag_mask(tag_)), objects_(room.objects),
          program_(room.program) {}

    std::vector<Finding> run() {
        bounds_ = ScriptModel::read_lines(doc_, outline_, tag_, *this);
        if (!bounds_.header) return {};
        const int header = bounds_.header;
        check_headers();
        if (!map_line_)
            add(header, Step::after_lines, CheckCode::no_map_line,
                "no line of the level's object part holds a comma, so it has no map line");
        else if (!settings_line_)
            add(*map_line_, Step::after_lines, CheckCode::bad_settings_line, "no level settings line follows the map line");
        check_ends();
        objects_.index();
        program_.index();
        check_references();
        check_duplicates(ScriptPart::objects);
        check_duplicates(ScriptPart::program);
        check_second_sections();
        std::stable_sort(found_.begin(), found_.end(), [](const Keyed& a, const Keyed& b) {
            return std::tie(a.finding.line, a.step, a.field) < std::tie(b.finding.line, b.step, b.field);
        });
        std::vector<Finding> findings;
        findings.reserve(found_.size());
        for (Keyed& keyed : found_) findings.push_back(std::move(keyed.finding));
        return findings;
    }

    void line(int i, const ScriptLine& l, std::span<const Reference> references) override {
        if (!header_) header_ = i;
        if (!usual_line(i, l, references)) any_line(i, l, references);
    }

    void restart() override {
        found_.clear();
        objects_.clear();
        program_.clear();
        named_.clear();
        pending_missing_.clear();
        map_line_.reset();
        settings_line_.reset();
        objects_end_.reset();
        program_end_.reset();
        header_ = 0;
    }

private:
    // Every rule of a line (kept apart from the usual line's few tests).
    [[gnu::noinline]] void any_line(int i, const ScriptLine& l, std::span<const Reference> references) {
        if (l.has_line_feed)
            add(i, Step::line_feed, CheckCode::lone_lf,
                "the line holds a line feed without a carriage return, which other tools read as two lines");
        switch (l.form) {
        case LineForm::map_line:
            map_line_ = i;
            check_map_file(i, text_of(i, l));
            break;
        case LineForm::settings:
            settings_line_ = i;
            check_settings(i, text_of(i, l));
            break;
        case LineForm::object:
        case LineForm::statement:
            check_numbered(i, l, references);
            break;
        case LineForm::end_marker:
            (objects_end_ ? program_end_ : objects_end_) = i;
            break;
        default:
            break;
        }
    }

    // The steps of the check, in the order they run for a line.
    enum class Step : std::uint8_t {
        headers,
        line_feed,
        form,       // the map or settings line, an object's co-ordinates, a statement's tag
        number,
        keyword,
        references,
        missing_values,
        after_lines,
        ends,
        object_duplicates,
        statement_duplicates,
        second_sections,
    };

    struct Keyed {
        Finding finding;
        Step step;
        std::uint8_t field;
    };

    // A reference that names a line, kept until every number of the level is known.
    struct Named {
        Reference ref;
        ByteSpan keyword;
        int line;
        bool from_object; // the line naming it is an object line
    };

    using Holders = check_detail::NumberHolders;
    Holders& holders(ScriptPart part) { return part == ScriptPart::objects ? objects_ : program_; }

    // The line's text outside comments.
    std::string_view text_of(int i, const ScriptLine& l) {
        if (!l.has_comment) return doc_.line(i);
        return cut_comments(doc_.line(i), l.comment_open_before, scratch_).text;
    }

    void add(int line, Step step, CheckCode code, std::string message, std::optional<Severity> severity = std::nullopt) {
        add(line, step, 0, code, std::move(message), severity);
    }
    // `field`: the missing values of a line are reported in the order of their fields.
    void add(int line, Step step, int field, CheckCode code, std::string message,
             std::optional<Severity> severity = std::nullopt) {
        found_.push_back({{severity.value_or(code_severity(code)), tag_, line, code, std::move(message)}, step,
                          static_cast<std::uint8_t>(field)});
    }

    void check_headers() {
        const auto& moved = bounds_.moved_headers;
        if (moved.empty()) return;
        std::vector<int> later(moved.begin() + 1, moved.end());
        later.push_back(bounds_.header);
        for (int h : later)
            add(h, Step::headers, CheckCode::tag_repeated,
                "the line also holds the level's tag " + tag_ + ", first on line " + std::to_string(moved.front()) +
                    ": the editor takes this later line as the level's header");
    }

    void check_settings(int i, std::string_view line) {
        if (auto fault = settings_fault(line))
            add(i, Step::form, CheckCode::bad_settings_line,
                "the level settings line " + quoted(line) + " " + *fault +
                    " (six whole numbers separated by single spaces are expected)");
    }

    void check_map_file(int i, std::string_view line) {
        const auto name = map_file_name(line);
        if (!name)
            add(i, Step::form, CheckCode::unknown_map,
                "the map line " + quoted(line) + " has no map file between its second and third commas");
        else if (!is_known_map(trim_blanks(*name)))
            add(i, Step::form, CheckCode::unknown_map,
                "the map file " + quoted(trim_blanks(*name)) + " is not nyc.cmp, sanb.cmp or miami.cmp");
    }

    // An object line or a statement with nothing to report, as nearly every
    // line of a level is: a number of a few plain digits from 0 to 32767 at
    // its start, a keyword of the part's table with as many values as it
    // takes, co-ordinates on the map, no comment, tag or lone line feed. Its
    // number is held and its references kept as check_numbered would, and
    // true returned; false, with nothing done, for any other line.
    bool usual_line(int i, const ScriptLine& l, std::span<const Reference> references) {
        const bool object = l.form == LineForm::object;
        if (!(object || l.form == LineForm::statement) || !l.has_number || l.has_comment || l.has_line_feed ||
            l.holds_tag)
            return false;
        const std::string_view text = doc_.line(i);
        const ByteSpan n = l.number_span;
        if (n.begin != 0 || (n.end != text.size() && text[n.end] != ' ') || !check_detail::few_digits(text, 0, n.end) ||
            l.number > highest_line_number)
            return false;
        const KeywordRule* rule = rule_of(l);
        if (!rule || (rule->count_known() && (l.value_count < rule->fewest || l.value_count > rule->most ||
                                              l.field_count < std::min(int{rule->fewest}, most_fields))))
            return false;
        if (object && l.kinds) {
            const std::size_t from = l.plain_coordinates ? l.coordinates_span.begin : 0;
            if (!check_detail::coordinates_on_map({text.data() + from, text.size() - from})) return false;
        }
        holders(object ? ScriptPart::objects : ScriptPart::program)
            .hold_small(static_cast<std::size_t>(l.number), i, true);
        for (const Reference& ref : references)
            if (ref.names_line()) named_.push_back({ref, l.keyword_span, i, object});
        return true;
    }

    // An object line or a statement: its own rules now, its references kept.
    // Most lines have nothing to report: the messages are made apart, only
    // for a line that has something.
    void check_numbered(int i, const ScriptLine& l, std::span<const Reference> references) {
        const std::string_view text = text_of(i, l);
        const bool object = l.is_object();
        // The line's number is a few plain digits (nearly every line): the
        // model's number is then their value.
        const ByteSpan n = l.number_span;
        const bool plain = l.has_number && check_detail::few_digits(text, n.begin, n.end);
        if (l.has_number)
            holders(object ? ScriptPart::objects : ScriptPart::program)
                .hold(l.number, i, l.number <= largest_exact_number && (plain || all_digits(n.of(text))));
        if (object) {
            // Cut from the "(" on when nothing before it could count.
            const std::size_t from = l.plain_coordinates ? l.coordinates_span.begin : 0;
            const std::string_view coordinates(text.data() + from, text.size() - from);
            if (l.kinds && !check_detail::coordinates_on_map(coordinates))
                if (const auto kind = l.object_kind()) check_coordinates(i, coordinates, *kind);
            // The usual case: the number the model cut starts the line, and is a few plain digits.
            const bool at_start = l.has_number && n.begin == 0 && (n.end == text.size() || text[n.end] == ' ');
            if (!(at_start && plain && l.number <= highest_line_number)) check_object_number(i, l, text);
        } else {
            if (l.holds_tag) check_statement_tag(i, text);
            // Statements without a number are run in file order like the others.
            if (l.has_number && (!plain || l.number > highest_line_number)) check_statement_number(i, l, text);
        }
        const KeywordRule* rule = rule_of(l);
        if (!l.keyword_span.empty() &&
            ((!rule && !l.keyword_in_other_table) ||
             (rule && rule->count_known() && (l.value_count < rule->fewest || l.value_count > rule->most))))
            check_keyword(i, l, rule, text);
        if (!rule) return;
        for (const Reference& ref : references)
            if (ref.names_line()) named_.push_back({ref, l.keyword_span, i, object});
        if (l.field_count < std::min(rule->count_known() ? int{rule->fewest} : 0, most_fields))
            check_missing_values(i, l, *rule, text);
    }

    // The line's rule, as ScriptLine::rule() finds it, from the tables' starts found once.
    const KeywordRule* rule_of(const ScriptLine& l) const {
        if (l.rule_index == ScriptLine::no_rule) return nullptr;
        return (l.is_object() ? object_rules_ : program_rules_) + l.rule_index;
    }

    // An object line's number: the text before the first space after the
    // leading blanks, a whole number from 0 to 32767.
    [[gnu::noinline]] void check_object_number(int i, const ScriptLine& l, std::string_view text) {
        const std::string_view number = number_of(l, text);
        if (!all_digits(number) || plain_number(number) > highest_line_number) odd_number(i, number);
    }

    [[gnu::noinline]] void check_statement_number(int i, const ScriptLine& l, std::string_view text) {
        const std::string_view number = l.number_span.of(text);
        if (!all_digits(number) || l.number > highest_line_number) odd_number(i, number);
    }

    void odd_number(int i, std::string_view number) {
        add(i, Step::number, CheckCode::odd_number,
            "the line's number " + quoted(number) + " is not a whole number from 0 to 32767");
    }

    [[gnu::noinline]] void check_statement_tag(int i, std::string_view text) {
        if (level_tag_mask(text) & own_bit_)
            add(i, Step::form, CheckCode::tag_repeated,
                "the line also holds the level's tag " + tag_ + ", whose header is line " + std::to_string(header_));
    }

    // The text before the first space after the leading blanks: as a rule the
    // number the model cut.
    static std::string_view number_of(const ScriptLine& l, std::string_view text) {
        const ByteSpan n = l.number_span;
        if (l.has_number && n.begin == 0 && (n.end == text.size() || text[n.end] == ' ')) return n.of(text);
        return number_text(trim_front(text));
    }

    static std::string_view trim_front(std::string_view text) {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
        return text;
    }

    [[gnu::noinline]] void check_keyword(int i, const ScriptLine& l, const KeywordRule* rule, std::string_view text) {
        if (l.keyword_span.empty()) return;
        const std::string_view keyword = l.keyword_span.of(text);
        if (!rule && !l.keyword_in_other_table) {
            add(i, Step::keyword, CheckCode::unknown_keyword,
                quoted(keyword) + " is no keyword the game knows, so what its values mean is not known");
            return;
        }
        if (rule && rule->count_known() && (l.value_count < rule->fewest || l.value_count > rule->most)) {
            const std::string wanted = rule->fewest == rule->most
                                           ? std::to_string(rule->fewest)
                                           : std::to_string(rule->fewest) + " or " + std::to_string(rule->most);
            add(i, Step::keyword, CheckCode::value_count,
                std::string(keyword) + " takes " + wanted + " values and the line has " + std::to_string(l.value_count) +
                    ": the game stops loading the level on such a line");
        }
    }

    // A value the table names as a reference that the line lacks.
    [[gnu::noinline]] void check_missing_values(int i, const ScriptLine& l, const KeywordRule& rule,
                                                std::string_view text) {
        const int wanted = rule.count_known() ? rule.fewest : 0;
        for (int f = l.field_count; f < std::min(wanted, most_fields); ++f) {
            const FieldRule field_rule = rule.fields[static_cast<size_t>(f)];
            const bool statement = field_rule == FieldRule::statement || field_rule == FieldRule::jump;
            const bool object = field_rule == FieldRule::object;
            if (!statement && !object) continue;
            // Without a first end marker there is no program part to look in:
            // an object line's missing statement waits for the marker.
            if (statement && !objects_end_) {
                pending_missing_.push_back({i, f, l.keyword_span});
                continue;
            }
            add(i, Step::missing_values, f, statement ? CheckCode::missing_statement : CheckCode::missing_object,
                std::string(l.keyword_span.of(text)) + "'s " + std::string(ordinal(f + 1)) +
                    " value is missing, so it names no " + (statement ? "statement" : "object line"));
        }
    }

    // The references that name lines, now that every number is known.
    void check_references() {
        for (const Named& named : named_) {
            const Reference& ref = named.ref;
            if (ref.computed) continue;
            const bool statement = ref.names == Names::statement;
            // Without a first end marker there is no program part to look in.
            if (statement && !objects_end_) continue;
            const int i = named.line;
            const int target = holders(ref.target_part()).first(ref.number);
            // The usual case: the line it names comes before it, or it names a statement.
            if (target && (statement || !named.from_object || target < i)) continue;
            const std::string_view line = doc_.line(i);
            const std::string head =
                std::string(named.keyword.of(line)) + "'s " + std::string(ordinal(ref.field)) + " value";
            const CheckCode code = statement ? CheckCode::missing_statement : CheckCode::missing_object;
            const std::string what = statement ? "statement" : "object line";
            const std::string_view value = ref.span.of(line);
            if (std::isnan(ref.number))
                add(i, Step::references, code, head + " " + quoted(value) + " is not a number, so it names no " + what);
            else if (!target)
                add(i, Step::references, code,
                    head + " " + escaped(value) + " names no " + what +
                        (statement ? " of the level's program" : " of the level"));
            else if (target > i)
                // An object line must come after every object line it names.
                add(i, Step::references, CheckCode::forward_reference,
                    head + " " + escaped(value) + " names line " + std::to_string(target) +
                        ", which comes later: the game wants a line declared before anything that names it");
        }
        // Missing statement values of object lines, which count only once the
        // object part's end marker is known to be there.
        if (!objects_end_) return;
        for (const Pending& p : pending_missing_)
            add(p.line, Step::missing_values, p.field, CheckCode::missing_statement,
                std::string(p.keyword.of(doc_.line(p.line))) + "'s " + std::string(ordinal(p.field + 1)) +
                    " value is missing, so it names no statement");
    }

    [[gnu::noinline]] void check_coordinates(int i, std::string_view line, ObjectKind kind) {
        static constexpr std::array<std::string_view, 3> axes = {"x", "y", "z"};
        const CoordinateTexts cut = coordinate_texts(line);
        const std::array<std::optional<std::string_view>, 3> texts = {cut.x, cut.y, cut.z};
        // Messages are made only for a line that has something to report.
        std::string faults, off;
        auto append = [](std::string& to, std::string_view separator, const std::string& text) {
            if (!to.empty()) to += separator;
            to += text;
        };
        for (size_t a = 0; a < axes.size(); ++a) {
            const std::string_view axis = axes[a];
            if (!texts[a]) {
                append(faults, "; ", std::string(axis) + " cannot be cut from the line");
            } else if (!reads_as_number(*texts[a])) {
                append(faults, "; ", std::string(axis) + " " + quoted(*texts[a]) + " is not a number");
            } else if (a < 2) {
                const double value = plain_number(*texts[a]);
                if (!(value >= 0 && value <= 255)) append(off, " and ", std::string(axis) + " " + format_number(value));
            }
        }
        if (!faults.empty())
            add(i, Step::form, CheckCode::bad_coordinates,
                std::string(kind_keyword(kind)) + ": " + faults + " (the editor reads such a co-ordinate as 0)");
        if (!off.empty())
            add(i, Step::form, CheckCode::off_map,
                std::string(kind_keyword(kind)) + " at " + off + " lies off the map (blocks 0 to 255)");
    }

    void check_ends() {
        const auto next = bounds_.next_header;
        const std::string stop = next ? "before line " + std::to_string(*next) + ", the header of another level"
                                      : std::string("before the end of the file");
        if (!objects_end_)
            add(bounds_.header, Step::ends, CheckCode::no_objects_end,
                "no end marker (\"-1\" at a line's start) closes the level's objects " + stop);
        else if (!program_end_)
            add(*objects_end_, Step::ends, CheckCode::no_program_end,
                "no second end marker (\"-1\" at a line's start) closes the program begun after this line " + stop);
    }

    // Numbers held by two lines of one part: objects and statements are
    // counted apart. An error where a reference names the number, since it
    // cannot say which line it means; a warning otherwise.
    void check_duplicates(ScriptPart part) {
        const Holders& h = holders(part);
        const std::vector<double>& numbers = h.repeated();
        if (numbers.empty()) return;
        const bool objects = part == ScriptPart::objects;
        // Two lines share a number only when both are plain digits the game
        // reads exactly; "7.0" or "x" get odd-number instead.
        std::vector<std::vector<int>> held(numbers.size());
        bool any = false;
        for (size_t n = 0; n < numbers.size(); ++n) {
            h.of(numbers[n], [&](const Holders::Held& holder) {
                if (holder.counts) held[n].push_back(holder.line);
            });
            any = any || held[n].size() >= 2;
        }
        if (!any) return;
        // The first line naming each repeated number, found in one walk of the references.
        std::vector<int> first_user(numbers.size(), 0);
        for (const Named& named : named_) {
            if (named.ref.target_part() != part) continue;
            const auto at = std::lower_bound(numbers.begin(), numbers.end(), named.ref.number);
            if (at != numbers.end() && *at == named.ref.number && !first_user[static_cast<size_t>(at - numbers.begin())])
                first_user[static_cast<size_t>(at - numbers.begin())] = named.line;
        }
        const std::string kind = objects ? "object" : "statement";
        const Step step = objects ? Step::object_duplicates : Step::statement_duplicates;
        for (size_t n = 0; n < numbers.size(); ++n) {
            if (held[n].size() < 2) continue;
            const std::string message =
                kind + " number " + format_number(numbers[n]) + " is also on line " + std::to_string(held[n].front());
            for (size_t k = 1; k < held[n].size(); ++k) {
                if (first_user[n])
                    add(held[n][k], step, CheckCode::duplicate_number,
                        message + ", and line " + std::to_string(first_user[n]) +
                            " refers to it: the reference may mean line " + line_list(held[n]),
                        Severity::error);
                else
                    add(held[n][k], step, CheckCode::duplicate_number, message + " (no line refers to it)",
                        Severity::warning);
            }
        }
    }

    // The tag again after the level: the game and the editor take the first.
    void check_second_sections() {
        for (const auto& [line, mask] : outline_.tag_lines)
            if ((mask & own_bit_) && line > bounds_.last_line)
                add(line, Step::second_sections, CheckCode::tag_twice,
                    "the level's tag " + tag_ + " heads a second section here; the game and the editor use the first, "
                    "on line " + std::to_string(bounds_.header));
    }

    struct Pending {
        int line;
        int field;
        ByteSpan keyword;
    };

    const MissionDocument& doc_;
    const FileOutline& outline_;
    std::string tag_;
    std::uint32_t own_bit_;
    LevelBounds bounds_;
    int header_ = 0;
    std::optional<int> map_line_, settings_line_, objects_end_, program_end_;
    Holders objects_, program_;
    // A deque: no copies as it grows, and no more pages than its entries fill.
    std::deque<Named> named_;
    std::vector<Pending> pending_missing_;
    std::string scratch_;
    std::vector<Keyed> found_;
    const KeywordRule* const object_rules_ = keyword_rules(TablePart::objects).first;
    const KeywordRule* const program_rules_ = keyword_rules(TablePart::program).first;
};

std::vector<Finding> check_one(const MissionDocument& doc, const FileOutline& outline, std::string_view tag,
                               HolderRoom& room) {
    return LevelCheck(doc, outline, tag, room).run();
}

// The "{" that no "}" closes, reported under the level whose header comes
// last before it (the file's first level when none does).
std::optional<Finding> unclosed_comment(const FileOutline& outline) {
    const auto line = outline.unclosed_comment();
    if (!line || outline.tag_lines.empty()) return std::nullopt;
    auto owner = outline.tag_lines.front();
    for (const auto& tagged : outline.tag_lines)
        if (tagged.first <= *line) owner = tagged;
    const auto first_tag = static_cast<size_t>(std::countr_zero(owner.second));
    return Finding{Severity::error, std::string(level_tags[first_tag]), *line, CheckCode::unclosed_comment,
                   "the \"{\" that opens a comment on this line is never closed, so the game reads the rest of the "
                   "file as a comment"};
}

void by_line(std::vector<Finding>& findings) {
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) { return a.line < b.line; });
}

} // namespace

std::string_view code_name(CheckCode code) { return info(code).name; }
Severity code_severity(CheckCode code) { return info(code).severity; }
std::string_view severity_name(Severity severity) { return severity == Severity::error ? "error" : "warning"; }

std::vector<Finding> check_mission(const MissionDocument& doc) {
    const FileOutline outline = FileOutline::read(doc);
    std::vector<Finding> all;
    HolderRoom room;
    for (std::string_view tag : level_tags) {
        auto level = check_one(doc, outline, tag, room);
        all.insert(all.end(), std::make_move_iterator(level.begin()), std::make_move_iterator(level.end()));
    }
    if (auto open = unclosed_comment(outline)) all.push_back(std::move(*open));
    by_line(all);
    return all;
}

std::vector<Finding> check_level(const MissionDocument& doc, std::string_view tag) {
    if (!level_tag_index(tag)) return {};
    const FileOutline outline = FileOutline::read(doc);
    HolderRoom room;
    auto found = check_one(doc, outline, tag, room);
    if (auto open = unclosed_comment(outline); open && open->level == tag) found.push_back(std::move(*open));
    by_line(found);
    return found;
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
