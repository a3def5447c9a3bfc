#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keyword_tables.h"
#include "mission_document.h"
#include "object_kind.h"

// A level's lines as the game reads them: which part each line is in, its
// number, its keyword, and what each value after the keyword names. Built
// once per level in one pass over its lines; an edit is taken in by
// update(), which reads again only the lines the edit touched (and those whose
// meaning it changed: after a "{" or "}", an end marker or a header went in or
// out), so that the model follows every edit of a big level within a frame.
//
// Comments: a "{" opens a comment that the first "}" after it closes, on the
// same line or a later one; comments do not nest. Only the text outside
// comments counts; a line that is all comment is no object, no statement and
// no marker.
//
// The level: from the first line holding its tag outside comments (a later
// line of the header or object part holding it again moves the header there,
// as the level loader does) through its second end marker, or up to the next
// line holding another level's tag, or the file's end.
namespace morvex {

enum class ScriptPart : std::uint8_t { outside, header, objects, program };

enum class LineForm : std::uint8_t {
    blank,      // nothing but blanks
    comment,    // nothing but comments and blanks
    header,     // the tag line, or a line after it before the map line
    map_line,   // the header part's first line with a comma outside comments
    settings,   // the line after the map line (comment lines skipped)
    object,     // a line of the object part
    statement,  // a line of the program part
    end_marker, // "-1" at the start, outside comments
};

// Bytes [begin, end) of a line.
struct ByteSpan {
    std::uint32_t begin = 0, end = 0;
    bool empty() const { return begin == end; }
    // line.substr(begin, end - begin), written out so that it is inlined
    // where the reading takes a line's words apart.
    std::string_view of(std::string_view line) const {
        if (begin > line.size()) [[unlikely]]
            past_the_line();
        const std::uint32_t count = end - begin;
        return {line.data() + begin, std::min<std::size_t>(count, line.size() - begin)};
    }

private:
    [[noreturn]] static void past_the_line();
};

// What a value after a keyword names.
enum class Names : std::uint8_t { object, statement, message, value, unknown };

// How a value of a field that names lines is taken.
enum class Link : std::uint8_t {
    line,      // the line(s) of the part holding `number`
    next_line, // a jump of 0: the next line in the file
    stop,      // a jump of -1: the thread stops
    none,      // names no line: a plain value, a message, an unknown role,
               // or a "none" the keyword allows (0, -1 or -2 where the tables say so)
};

struct Reference {
    double number = std::numeric_limits<double>::quiet_NaN(); // NaN: no number
    ByteSpan span;          // the value's bytes in the line
    std::uint8_t field = 0; // 1 for the first value after the keyword ... 5
    Names names = Names::value;
    Link link = Link::none;
    bool computed = false;  // the game adds an index of its own (MPHONE's success jump)
    FieldRule rule = FieldRule::value;

    bool names_line() const { return link == Link::line; }
    // The part whose lines a reference names: objects or program.
    ScriptPart target_part() const { return names == Names::object ? ScriptPart::objects : ScriptPart::program; }
};

// What the model keeps of one line: 48 bytes, with no storage of its own.
// Its values after the keyword lie in the model's one array of references
// (ScriptModel::references), from `first_field` on.
struct ScriptLine {
    static constexpr std::uint8_t no_rule = 0xFF;

    double number = 0;
    ByteSpan number_span, keyword_span, coordinates_span; // coordinates: "(" through ")"
    std::uint32_t first_field = 0;   // where the line's references start in the model's array
    std::uint16_t value_count = 0;   // values after the keyword (saturates)
    std::uint8_t rule_index = no_rule; // in the table of the line's part; no_rule when neither table holds it
    std::uint8_t field_count = 0;    // references kept: min(value_count, 5)
    ScriptPart part = ScriptPart::outside;
    LineForm form = LineForm::blank;
    std::uint8_t stage_before = 0;   // where the reading stood as the line began
    // Object lines: 1 << kind_slot(k) for the kind the loader takes the line
    // for (the first of the five whose keyword stands between two spaces
    // outside comments); 0 for none.
    std::uint8_t kinds = 0;
    bool has_comment : 1 = false;        // some byte of the line is inside a comment
    bool comment_open_before : 1 = false;
    bool comment_open_after : 1 = false;
    bool holds_tag : 1 = false;          // a level tag outside comments
    bool has_number : 1 = false;
    bool keyword_in_other_table : 1 = false; // the keyword is only in the other part's table
    bool has_line_feed : 1 = false;      // a line feed anywhere in the line, comments too
    // Object lines: no "," or ")" outside comments before the first "(", so
    // that the co-ordinates cut from the "(" on are those of the whole line.
    bool plain_coordinates : 1 = false;

    bool all_comment() const { return form == LineForm::comment; }
    bool is_object() const { return form == LineForm::object; }
    bool is_statement() const { return form == LineForm::statement; }
    // The keyword's rule; nothing when the table of the line's part does not hold it.
    const KeywordRule* rule() const;
    // The first of the five kinds (in the loader's order) the line names.
    std::optional<ObjectKind> object_kind() const {
        const auto slot = static_cast<std::size_t>(std::countr_zero(kinds));
        if (slot >= object_kinds.size()) return std::nullopt;
        return object_kinds[slot];
    }
};

// A line whose reference names some line, and which of its fields does.
struct Use {
    int line;
    std::uint8_t field;
};

// The comment state at the start of every line of the file and the lines
// holding level tags outside comments, from one pass over the file: what the
// models of several levels are built from.
struct FileOutline {
    std::vector<std::uint8_t> open_before;              // [i]: a comment is open as line i starts
    std::vector<std::pair<int, std::uint32_t>> tag_lines; // line, level_tag_mask of its text
    static FileOutline read(const MissionDocument& doc);
    // The first line holding tag `bit` (1 << index in level_tags).
    std::optional<int> first_line_of(std::uint32_t bit) const;
    // The line whose "{" no "}" closes before the file's end, if any.
    std::optional<int> unclosed_comment() const;
};

// A reader of a level's lines that keeps no model of its own (the checker
// over a big level): ScriptModel::read_lines hands it each line as build()
// reads it.
class LevelLines {
public:
    virtual ~LevelLines() = default;
    // Line i of the level, its record and the values after its keyword (the
    // record's first_field is 0: `references` holds them). Both are good until
    // the next call.
    virtual void line(int i, const ScriptLine& line, std::span<const Reference> references) = 0;
    // A later line of the header or object part holds the level's tag: the
    // lines handed on so far are the level's no more, and the reading starts
    // again at the new header.
    virtual void restart() = 0;
};

// Where read_lines found the level, as the model of it would hold it.
struct LevelBounds {
    int header = 0; // 0: no line holds the tag
    int last_line = 0;
    std::optional<int> next_header;
    std::vector<int> moved_headers;
};

// The lines an update read again: lines [first, first + removed) as they
// were are now lines [first, first + added), and every later line of the
// level reads as it did, `added - removed` lines on. `whole`: the model was
// built anew, any line may read otherwise.
struct Reread {
    int first = 0;
    int removed = 0;
    int added = 0;
    bool whole = false;
};

// The lines holding each number are indexed when first asked for after a
// build or an update, so that an edit nobody asks about costs no pass over
// the level's records. The index lives in the model, so one model is not
// read from two threads at once.
class ScriptModel {
public:
    ScriptModel() = default;

    // Reads the level of `tag` as build() does, handing each line to `lines`
    // as it is read instead of keeping it.
    static LevelBounds read_lines(const MissionDocument& doc, const FileOutline& outline, std::string_view tag,
                                  LevelLines& lines);

    // The level of `tag` in the document as it stands.
    static ScriptModel build(const MissionDocument& doc, std::string_view tag);
    static ScriptModel build(const MissionDocument& doc, const FileOutline& outline, std::string_view tag);

    // The object part of the level of `tag` read as build() reads it, with
    // nothing kept: `visit(i, line)` gets each object line that no kind of
    // the five takes (line.kinds is 0), with its keyword's rule, its
    // co-ordinates and its comments but no references; `restart()` where a
    // later line holding the tag moves the header there and the object part
    // starts over.
    static void walk_objects(const MissionDocument& doc, std::string_view tag,
                             const std::function<void(int, const ScriptLine&)>& visit,
                             const std::function<void()>& restart);

    // The document changed: lines [first, first + removed) as they were are
    // now lines [first, first + added). Costs the lines read again plus one
    // pass over the model's own records (never over the level's text again).
    Reread update(const MissionDocument& doc, int first, int removed, int added);

    bool found() const { return header_ > 0; }
    const std::string& tag() const { return tag_; }
    int header_line() const { return header_; }
    // The level's last line (0 when not found).
    int last_line() const { return header_ ? header_ + static_cast<int>(lines_.size()) - 1 : 0; }
    std::optional<int> objects_end() const { return indexed().objects_end; }  // the first end marker
    std::optional<int> program_end() const { return indexed().program_end; }  // the second
    // The line after the level holding another level's tag, when that ended it.
    std::optional<int> next_header() const { return next_header_; }
    // Earlier lines that held the level's tag in its header or object part,
    // before the header moved to a later one.
    const std::vector<int>& moved_headers() const { return moved_headers_; }

    // Any line of the document: outside the level a blank line of part outside.
    const ScriptLine& line(int i) const;
    // The values after a line's keyword (the first five), as the model reads them.
    std::span<const Reference> references(const ScriptLine& l) const {
        return {fields_.data() + l.first_field, l.field_count};
    }
    std::span<const Reference> references(int i) const { return references(line(i)); }
    bool in_level(int i) const { return header_ && i >= header_ && i <= last_line(); }

    // The lines of a part (objects or program) holding `number`, in file
    // order. Good until the next call or change of the model.
    std::span<const int> lines_holding(ScriptPart part, double number) const;
    // The lines a reference leads to: none unless it names a line.
    std::span<const int> targets(const Reference& ref) const;
    // Every line of the level with a reference naming line `i`, in file order.
    std::vector<Use> uses_of(int i) const;
    // The numbers that two lines of a part or more hold, ascending.
    std::span<const double> repeated_numbers(ScriptPart part) const {
        const Index& index = indexed();
        return (part == ScriptPart::objects ? index.objects : index.program).repeated;
    }

private:
    void read_level(const MissionDocument& doc, int header, bool open_before, int expected_lines);
    // Drops the references of lines no longer in the model, once they are
    // as many as the live ones.
    void compact_fields();

    struct Holders {
        std::vector<int> start;                     // small numbers 0..32767: lines[start[n], start[n+1])
        std::vector<int> lines;
        std::vector<double> other_numbers;          // every other number, sorted,
        std::vector<int> other_lines;               // and the line of each
        std::vector<double> repeated;               // numbers two lines or more hold, ascending
        std::span<const int> of(double number) const;
    };
    struct Index {
        bool fresh = false;
        std::optional<int> objects_end, program_end;
        Holders objects, program;
    };
    // The index of the model as it stands, made now when it is not.
    const Index& indexed() const;
    void index_numbers() const;

    std::string tag_;
    std::uint32_t tag_bit_ = 0;
    int header_ = 0;
    std::vector<ScriptLine> lines_; // header_ .. last_line()
    std::vector<Reference> fields_; // every line's references; an update appends those of the lines it read
    std::size_t live_fields_ = 0;   // of them, those some line of lines_ holds
    std::optional<int> next_header_;
    std::vector<int> moved_headers_;
    bool ended_ = false; // the level ended at a marker or another header, not at the file's end
    std::uint8_t stage_after_ = 0;
    bool open_after_ = false;
    mutable Index index_;
};

// Which of the 18 level tags (bits in level_tags order) a text holds.
std::uint32_t level_tag_mask(std::string_view text);

} // namespace morvex
