#include "script_model.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "byte_scan.h"
#include "line_cut.h"
#include "script_format.h"

namespace morvex {

namespace {

// Where the reading of a level stands as a line begins.
enum Stage : std::uint8_t { at_header, want_map, want_settings, in_objects, in_program, ended };

constexpr int small_numbers = 32768; // 0..32767, the numbers the game can hold

// Plain digits, up to 15 (a double holds them exactly), read as the number
// rule reads them: nearly every value of a level.
bool plain_digits(std::string_view text, double& value) {
    if (text.empty() || text.size() > 15) return false;
    // Every byte is read: one test at the end, not one for each digit.
    std::uint64_t whole = 0;
    bool other = false;
    for (const char c : text) {
        const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
        other |= digit > 9;
        whole = whole * 10 + digit;
    }
    if (other) return false;
    value = static_cast<double>(whole);
    return true;
}

double number_in(std::string_view text) {
    double value;
    if (plain_digits(text, value)) return value;
    return reads_as_number(text) ? plain_number(text) : std::numeric_limits<double>::quiet_NaN();
}

Reference reference_of(FieldRule rule, std::uint8_t field, ByteSpan span, std::string_view text) {
    Reference ref;
    ref.field = field;
    ref.rule = rule;
    ref.span = span;
    ref.number = number_in(span.of(text));
    const double n = ref.number;
    switch (rule) {
    case FieldRule::value: ref.names = Names::value; break;
    case FieldRule::message: ref.names = Names::message; break;
    case FieldRule::unknown: ref.names = Names::unknown; break;
    case FieldRule::object:
    case FieldRule::object_or_zero:
    case FieldRule::object_or_minus1:
    case FieldRule::object_if_positive:
    case FieldRule::object_or_random: {
        ref.names = Names::object;
        const bool none = (rule == FieldRule::object_or_zero && n == 0) ||
                          (rule == FieldRule::object_or_minus1 && n == -1) ||
                          (rule == FieldRule::object_if_positive && !(n > 0)) ||
                          (rule == FieldRule::object_or_random && n == -2);
        ref.link = none ? Link::none : Link::line;
        break;
    }
    case FieldRule::statement:
        ref.names = Names::statement;
        ref.link = Link::line;
        break;
    case FieldRule::jump:
    case FieldRule::computed_jump:
        ref.names = Names::statement;
        ref.computed = rule == FieldRule::computed_jump;
        ref.link = n == 0 ? Link::next_line : n == -1 ? Link::stop : Link::line;
        break;
    }
    return ref;
}

using script_cut::LineCut;
using script_cut::Words;

// The keyword, word `keyword` of `words`, and the values after it, the
// first five kept in `fields`.
void read_keyword(ScriptLine& out, std::vector<Reference>& fields, std::string_view text, const Words& words,
                  int keyword, TablePart table, bool references = true) {
    if (keyword >= words.count) return;
    const ByteSpan k = words.spans[static_cast<size_t>(keyword)];
    out.keyword_span = k;
    const std::string_view name = k.of(text);
    const KeywordRule* rule = keyword_rule(table, name);
    if (rule) {
        out.rule_index = static_cast<std::uint8_t>(rule - keyword_rules(table).first);
    } else {
        const TablePart other = table == TablePart::objects ? TablePart::program : TablePart::objects;
        out.keyword_in_other_table = keyword_rule(other, name) != nullptr;
    }
    const int values = words.count - keyword - 1;
    out.value_count = static_cast<std::uint16_t>(std::min(values, 65535));
    if (!references) return;
    out.field_count = static_cast<std::uint8_t>(std::min(values, most_fields));
    out.first_field = static_cast<std::uint32_t>(fields.size());
    for (int f = 0; f < out.field_count; ++f) {
        const FieldRule field_rule = rule ? rule->fields[static_cast<size_t>(f)] : FieldRule::unknown;
        fields.push_back(reference_of(field_rule, static_cast<std::uint8_t>(f + 1),
                                      words.spans[static_cast<size_t>(keyword + 1 + f)], text));
    }
}

void read_number(ScriptLine& out, std::string_view text, const Words& words) {
    if (words.count == 0) return;
    const ByteSpan first = words.spans[0];
    const std::string_view word = first.of(text);
    double value;
    if (plain_digits(word, value)) {
        out.number = value;
    } else {
        if (!reads_as_number(word)) return;
        out.number = number_in(word);
    }
    out.has_number = true;
    out.number_span = first;
}

// N [1] (x,y,z) KEYWORD values. A light reading keeps no references and
// reads no more of a line one of the five kinds takes.
void read_object(ScriptLine& out, std::vector<Reference>& fields, std::string_view text, const LineCut& cut,
                 bool light) {
    // The kinds' slots are in the loader's order: the lowest bit is the first kind.
    out.kinds = static_cast<std::uint8_t>(cut.kinds & -cut.kinds);
    if (light && out.kinds) return;
    read_number(out, text, cut.head);
    if (cut.open != script_cut::none) {
        const std::uint32_t end = cut.close == script_cut::none ? static_cast<std::uint32_t>(text.size()) : cut.close + 1;
        out.coordinates_span = {cut.open, end};
        out.plain_coordinates = cut.plain_coordinates;
        // The keyword and values come from the words after the co-ordinates.
        if (cut.close != script_cut::none) read_keyword(out, fields, text, cut.tail, 0, TablePart::objects, !light);
        return;
    }
    // No co-ordinates: the keyword is the first of the first ten words after
    // the number that is no number.
    const Words& words = cut.head;
    for (int w = out.has_number ? 1 : 0; w < std::min(words.count, 10); ++w)
        if (!reads_as_number(words.spans[static_cast<size_t>(w)].of(text))) {
            read_keyword(out, fields, text, words, w, TablePart::objects, !light);
            return;
        }
}

// [N] KEYWORD values
void read_statement(ScriptLine& out, std::vector<Reference>& fields, std::string_view text, const LineCut& cut) {
    read_number(out, text, cut.head);
    read_keyword(out, fields, text, cut.head, out.has_number ? 1 : 0, TablePart::program);
}

enum class Outcome { line, ends_before, restart };

// A record before the reading writes into it, copied from memory: a record
// built in place on the stack and copied out made the processor wait for the
// stores it had just made.
constexpr ScriptLine blank_record{};

struct Reader {
    std::uint32_t own_tag;
    std::vector<Reference>& fields;
    std::string scratch;
    LineCut cut;
    bool light = false; // see read_object

    // Reads line `text` with the reading at `stage`, `open` telling whether
    // a comment is open as it starts; both move on past it. The line's
    // references go to the end of `fields`.
    Outcome read(std::string_view line, bool first, std::uint8_t& stage, bool& open, ScriptLine& out) {
        script_cut::cut_line(line, open, stage == in_objects, cut);
        std::uint32_t tags = 0;
        if (cut.has_bracket)
            tags = level_tag_mask(cut.has_comment ? cut_comments(line, open, scratch).text : line);
        out = blank_record;
        out.stage_before = stage;
        // Every flag at once, so that they go out in one store.
        out.has_comment = cut.has_comment;
        out.comment_open_before = open;
        out.comment_open_after = cut.open_after;
        out.holds_tag = tags != 0;
        out.has_number = false;
        out.keyword_in_other_table = false;
        out.has_line_feed = cut.has_line_feed;
        out.plain_coordinates = false;
        // The text outside comments starts with "-1" only where the line does
        // and no comment is open before it.
        const bool marker = !first && !open && is_end_marker(line);
        if (!first && !marker) {
            if (tags & ~own_tag) return Outcome::ends_before;
            if ((tags & own_tag) && stage <= in_objects) return Outcome::restart;
        }
        open = cut.open_after;
        if (marker) {
            out.form = LineForm::end_marker;
            out.part = stage == in_program ? ScriptPart::program : ScriptPart::objects;
            stage = stage == in_program ? ended : in_program;
            return Outcome::line;
        }
        out.part = stage <= want_settings ? ScriptPart::header : stage == in_objects ? ScriptPart::objects : ScriptPart::program;
        if (first) {
            out.form = LineForm::header;
            // A tag line with a comma is the map line too.
            stage = cut.has_comma ? want_settings : want_map;
            if (stage == want_settings) out.form = LineForm::map_line;
            return Outcome::line;
        }
        if (!cut.has_ink) {
            out.form = cut.has_comment ? LineForm::comment : LineForm::blank;
            if (stage == want_settings && !cut.has_comment) {
                // A blank line after the map line is the settings line, an empty one.
                out.form = LineForm::settings;
                stage = in_objects;
            }
            return Outcome::line;
        }
        switch (stage) {
        case want_map:
            out.form = cut.has_comma ? LineForm::map_line : LineForm::header;
            if (out.form == LineForm::map_line) stage = want_settings;
            break;
        case want_settings:
            out.form = LineForm::settings;
            stage = in_objects;
            break;
        case in_objects:
            out.form = LineForm::object;
            if (cut.kinds_unsure) {
                const auto kind = object_kind_of(cut.has_comment ? cut_comments(line, out.comment_open_before, scratch).text : line);
                cut.kinds = kind ? static_cast<std::uint8_t>(1u << kind_slot(*kind)) : 0;
            }
            read_object(out, fields, line, cut, light);
            break;
        default:
            out.form = LineForm::statement;
            read_statement(out, fields, line, cut);
            break;
        }
        return Outcome::line;
    }
};

const ScriptLine outside_line{};

std::uint32_t tag_bit(std::string_view tag) {
    const auto index = level_tag_index(tag);
    return index ? std::uint32_t{1} << *index : 0;
}

} // namespace

void ByteSpan::past_the_line() { throw std::out_of_range("a span begins past the end of its line"); }

const KeywordRule* ScriptLine::rule() const {
    if (rule_index == no_rule) return nullptr;
    return keyword_rules(form == LineForm::object ? TablePart::objects : TablePart::program).first + rule_index;
}

std::uint32_t level_tag_mask(std::string_view text) {
    std::uint32_t mask = 0;
    for (size_t at = text.find('['); at != std::string_view::npos; at = text.find('[', at + 1)) {
        const std::string_view rest = text.substr(at);
        for (size_t t = 0; t < level_tags.size(); ++t)
            if (rest.starts_with(level_tags[t])) mask |= std::uint32_t{1} << t;
    }
    return mask;
}

namespace {

// The last line of the run of lines from `first` on whose texts follow one
// another in memory (at most two bytes, a line end, between one and the
// next: the lines of the file as read, or texts added one after the other),
// up to `most` bytes; `bytes` is set to all of them, the bytes between too.
int run_from(const MissionDocument& doc, int first, std::size_t most, std::string_view& bytes) {
    const std::string_view start = doc.line(first);
    const auto begin = reinterpret_cast<std::uintptr_t>(start.data());
    std::uintptr_t end = begin + start.size();
    int last = first;
    while (last < doc.line_count) {
        const std::string_view next = doc.line(last + 1);
        const auto at = reinterpret_cast<std::uintptr_t>(next.data());
        if (at < end || at - end > 2 || at + next.size() - begin > most) break;
        end = at + next.size();
        ++last;
    }
    bytes = std::string_view(start.data(), static_cast<std::size_t>(end - begin));
    return last;
}

// Bytes of a run looked at in one search: lines holding a "[" or a "{" are
// few, and those of a run holding one are looked at again one by one.
constexpr std::size_t run_bytes = 2048;

} // namespace

FileOutline FileOutline::read(const MissionDocument& doc) {
    FileOutline outline;
    outline.open_before.assign(static_cast<size_t>(doc.line_count) + 2, 0);
    std::string scratch;
    bool open = false;
    int marked_until = 0; // the lines up to here are looked at one by one
    for (int i = 1; i <= doc.line_count; ++i) {
        outline.open_before[static_cast<size_t>(i)] = open;
        // Most lines hold neither a tag nor a comment: a run of them is
        // passed over in one search of its bytes.
        if (!open && i > marked_until) {
            std::string_view bytes;
            const int last = run_from(doc, i, run_bytes, bytes);
            if (!byte_scan::holds_either(bytes, '[', '{')) {
                i = last; // open_before stays 0 for them
                continue;
            }
            marked_until = last;
        }
        const std::string_view line = doc.line(i);
        if (!open && !byte_scan::holds_either(line, '[', '{')) continue;
        if (line.find('[') != std::string_view::npos) {
            const CommentCut cut = cut_comments(line, open, scratch);
            if (const std::uint32_t mask = level_tag_mask(cut.text)) outline.tag_lines.emplace_back(i, mask);
            open = cut.open_after;
        } else if (open || line.find('{') != std::string_view::npos) {
            open = comment_open_after(line, open);
        }
    }
    outline.open_before[static_cast<size_t>(doc.line_count) + 1] = open;
    return outline;
}

std::optional<int> FileOutline::first_line_of(std::uint32_t bit) const {
    for (const auto& [line, mask] : tag_lines)
        if (mask & bit) return line;
    return std::nullopt;
}

namespace {

// The level's header: the first line holding its tag outside comments, and
// whether a comment is open as it starts. Read from the file's first line on
// only as far as the header.
struct HeaderLine {
    int line;
    bool open_before;
};

std::optional<HeaderLine> find_header(const MissionDocument& doc, std::uint32_t bit) {
    bool open = false;
    std::string scratch;
    for (int i = 1; i <= doc.line_count; ++i) {
        const std::string_view line = doc.line(i);
        // Most lines hold neither a tag nor a comment.
        if (!open && !byte_scan::holds_either(line, '[', '{')) continue;
        if (line.find('[') != std::string_view::npos) {
            const CommentCut cut = cut_comments(line, open, scratch);
            if (level_tag_mask(cut.text) & bit) return HeaderLine{i, open};
            open = cut.open_after;
        } else if (open || line.find('{') != std::string_view::npos) {
            open = comment_open_after(line, open);
        }
    }
    return std::nullopt;
}

} // namespace

ScriptModel ScriptModel::build(const MissionDocument& doc, std::string_view tag) {
    // No outline of the whole file: the header is found by reading up to it,
    // and the level's reading ends where the level does.
    ScriptModel model;
    model.tag_ = std::string(tag);
    model.tag_bit_ = tag_bit(tag);
    if (!model.tag_bit_) return model;
    if (const auto header = find_header(doc, model.tag_bit_))
        model.read_level(doc, header->line, header->open_before, doc.line_count + 1 - header->line);
    return model;
}

ScriptModel ScriptModel::build(const MissionDocument& doc, const FileOutline& outline, std::string_view tag) {
    ScriptModel model;
    model.tag_ = std::string(tag);
    model.tag_bit_ = tag_bit(tag);
    if (!model.tag_bit_) return model;
    if (const auto first = outline.first_line_of(model.tag_bit_)) {
        // Room for the lines up to the next tagged line, where the level ends at the latest.
        int until = doc.line_count + 1;
        for (const auto& [line, mask] : outline.tag_lines)
            if (line > *first && (mask & ~model.tag_bit_)) {
                until = line;
                break;
            }
        model.read_level(doc, *first, outline.open_before[static_cast<size_t>(*first)] != 0, until - *first);
    }
    return model;
}

namespace {

// Where a reading of a level ended.
struct Reading {
    int header = 0;
    std::vector<int> moved_headers;
    std::optional<int> next_header;
    bool ended = false;
    std::uint8_t stage = at_header;
    bool open = false;
};

// Reads the level from line `header` on, each line's references going to the
// end of `fields` (emptied before each line unless `keep_fields`): `seen(i,
// record)` gets each line of the level in turn, `restart()` is told that the
// header moved to a later line, so that the lines seen so far are the level's
// no more and the reading starts again there.
template <class Seen, class Restart>
Reading read_from(const MissionDocument& doc, std::uint32_t own_tag, int header, bool open_before,
                  std::vector<Reference>& fields, bool keep_fields, Seen&& seen, Restart&& restart) {
    Reader reader{own_tag, fields, {}, {}};
    Reading reading;
    reading.header = header;
    reading.open = open_before;
    ScriptLine line;
    for (int i = header; i <= doc.line_count; ++i) {
        if (!keep_fields) fields.clear();
        const Outcome outcome = reader.read(doc.line(i), i == reading.header, reading.stage, reading.open, line);
        if (outcome == Outcome::ends_before) {
            reading.next_header = i;
            reading.ended = true;
            break;
        }
        if (outcome == Outcome::restart) {
            // The header moves to this line; the object part starts over.
            reading.moved_headers.push_back(reading.header);
            fields.clear();
            restart();
            reading.header = i;
            reading.stage = at_header;
            --i;
            continue;
        }
        seen(i, line);
        if (reading.stage == ended) {
            reading.ended = true;
            break;
        }
    }
    return reading;
}

} // namespace

void ScriptModel::walk_objects(const MissionDocument& doc, std::string_view tag,
                               const std::function<void(int, const ScriptLine&)>& visit,
                               const std::function<void()>& restart) {
    const std::uint32_t bit = tag_bit(tag);
    const auto first = bit ? find_header(doc, bit) : std::nullopt;
    if (!first) return;
    int header = first->line;
    bool open = first->open_before;
    std::vector<Reference> fields;
    Reader reader{bit, fields, {}, {}, true};
    std::uint8_t stage = at_header;
    ScriptLine line;
    for (int i = header; i <= doc.line_count; ++i) {
        const Outcome outcome = reader.read(doc.line(i), i == header, stage, open, line);
        if (outcome == Outcome::ends_before) return;
        if (outcome == Outcome::restart) {
            restart();
            header = i;
            stage = at_header;
            --i;
            continue;
        }
        if (line.is_object() && !line.kinds) visit(i, line);
        // Past the object part no line is an object.
        if (stage > in_objects) return;
    }
}

void ScriptModel::read_level(const MissionDocument& doc, int header, bool open_before, int expected_lines) {
    lines_.clear();
    fields_.clear();
    // Room for the lines a few edits add, so that the first insert after a
    // build does not move every record.
    const auto expected = static_cast<size_t>(std::max(expected_lines, 1));
    lines_.reserve(expected + expected / 64 + 64);
    // As a rule two values a line or more: room for three.
    fields_.reserve(static_cast<size_t>(std::max(expected_lines, 1)) * 3);
    Reading reading = read_from(
        doc, tag_bit_, header, open_before, fields_, true, [this](int, const ScriptLine& line) { lines_.push_back(line); },
        [this] { lines_.clear(); });
    header_ = reading.header;
    moved_headers_ = std::move(reading.moved_headers);
    next_header_ = reading.next_header;
    ended_ = reading.ended;
    stage_after_ = reading.stage;
    open_after_ = reading.open;
    live_fields_ = fields_.size();
    index_.fresh = false;
}

LevelBounds ScriptModel::read_lines(const MissionDocument& doc, const FileOutline& outline, std::string_view tag,
                                    LevelLines& lines) {
    LevelBounds bounds;
    const std::uint32_t bit = tag_bit(tag);
    const auto first = bit ? outline.first_line_of(bit) : std::nullopt;
    if (!first) return bounds;
    std::vector<Reference> fields;
    int last = 0;
    Reading reading = read_from(
        doc, bit, *first, outline.open_before[static_cast<size_t>(*first)] != 0, fields, false,
        [&](int i, const ScriptLine& line) {
            last = i;
            lines.line(i, line, fields);
        },
        [&] { lines.restart(); });
    bounds.header = reading.header;
    bounds.last_line = last;
    bounds.next_header = reading.next_header;
    bounds.moved_headers = std::move(reading.moved_headers);
    return bounds;
}

Reread ScriptModel::update(const MissionDocument& doc, int first, int removed, int added) {
    const Reread none{first, 0, 0, false};
    const Reread whole{first, 0, 0, true};
    if (!tag_bit_) return none;
    // At or before the header, the header itself may have moved: read anew.
    if (!header_ || first <= header_) {
        *this = build(doc, tag_);
        return whole;
    }
    const int delta = added - removed;
    const bool at_marker = stage_after_ == ended;
    if (first > last_line() && (at_marker || (next_header_ && first > *next_header_))) {
        // After the level: at most the line of the next header moves.
        if (next_header_ && *next_header_ >= first + removed) {
            *next_header_ += delta;
        } else if (next_header_ && *next_header_ >= first) {
            *this = build(doc, tag_);
            return whole;
        }
        return none;
    }
    // The reading as it stood at the first changed line.
    const size_t at = std::min(static_cast<size_t>(first - header_), lines_.size());
    std::uint8_t stage = at < lines_.size() ? lines_[at].stage_before : stage_after_;
    bool open = at < lines_.size() ? lines_[at].comment_open_before : open_after_;
    Reader reader{tag_bit_, fields_, {}, {}};
    std::vector<ScriptLine> fresh;
    fresh.reserve(static_cast<size_t>(added) + 4);
    // Old records from `kept_from` on are the lines from `kept_from + delta` on.
    size_t kept_from = std::min(at + static_cast<size_t>(removed), lines_.size());
    enum class End { converged, marker, header, file } end = End::file;
    ScriptLine line;
    for (int i = first; i <= doc.line_count; ++i) {
        const bool changed = i < first + added;
        if (!changed && kept_from < lines_.size() && lines_[kept_from].stage_before == stage &&
            lines_[kept_from].comment_open_before == open) {
            end = End::converged; // from here on every line reads as it did
            break;
        }
        const Outcome outcome = reader.read(doc.line(i), false, stage, open, line);
        if (outcome == Outcome::restart) {
            *this = build(doc, tag_);
            return whole;
        }
        if (outcome == Outcome::ends_before) {
            next_header_ = i;
            end = End::header;
            break;
        }
        fresh.push_back(line);
        if (!changed && kept_from < lines_.size()) ++kept_from;
        if (stage == ended) {
            end = End::marker;
            break;
        }
    }
    const auto fields_of = [](auto from, auto to) {
        size_t count = 0;
        for (auto l = from; l != to; ++l) count += l->field_count;
        return count;
    };
    live_fields_ += fields_of(fresh.begin(), fresh.end());
    const int read_first = header_ + static_cast<int>(at);
    const size_t replaced_end = end == End::converged ? kept_from : lines_.size();
    const Reread reread{read_first, static_cast<int>(replaced_end - at), static_cast<int>(fresh.size()), false};
    live_fields_ -= fields_of(lines_.begin() + static_cast<std::ptrdiff_t>(at),
                              lines_.begin() + static_cast<std::ptrdiff_t>(replaced_end));
    // The records [at, replaced_end) give way to the fresh ones, with one
    // move of the records after them.
    const auto from = lines_.begin() + static_cast<std::ptrdiff_t>(at);
    const size_t replaced = replaced_end - at;
    if (fresh.size() < replaced) {
        lines_.erase(from + static_cast<std::ptrdiff_t>(fresh.size()), from + static_cast<std::ptrdiff_t>(replaced));
    } else if (fresh.size() > replaced) {
        lines_.insert(from + static_cast<std::ptrdiff_t>(replaced), fresh.begin() + static_cast<std::ptrdiff_t>(replaced),
                      fresh.end());
    }
    std::copy(fresh.begin(), fresh.begin() + static_cast<std::ptrdiff_t>(std::min(replaced, fresh.size())),
              lines_.begin() + static_cast<std::ptrdiff_t>(at));
    if (end == End::converged) {
        if (next_header_) *next_header_ += delta;
    } else {
        stage_after_ = stage;
        open_after_ = open;
        ended_ = end != End::file;
        if (end != End::header) next_header_.reset();
    }
    compact_fields();
    index_.fresh = false;
    return reread;
}

void ScriptModel::compact_fields() {
    // The references of the lines an update replaced stay behind in the array
    // until they are as many as the live ones (and more than a few).
    if (fields_.size() - live_fields_ <= std::max(live_fields_, size_t{4096})) return;
    std::vector<Reference> kept;
    kept.reserve(live_fields_ + live_fields_ / 4);
    for (ScriptLine& l : lines_) {
        const auto from = fields_.begin() + static_cast<std::ptrdiff_t>(l.first_field);
        l.first_field = static_cast<std::uint32_t>(kept.size());
        kept.insert(kept.end(), from, from + l.field_count);
    }
    fields_ = std::move(kept);
    live_fields_ = fields_.size();
}

const ScriptModel::Index& ScriptModel::indexed() const {
    if (!index_.fresh) index_numbers();
    return index_;
}

void ScriptModel::index_numbers() const {
    index_.fresh = true;
    std::optional<int>& objects_end = index_.objects_end;
    std::optional<int>& program_end = index_.program_end;
    objects_end.reset();
    program_end.reset();
    std::array<Holders*, 2> parts = {&index_.objects, &index_.program};
    auto small = [](double n) { return n >= 0 && n < small_numbers && n == std::floor(n); };
    // One pass over the records gathers each part's numbered lines; the rest
    // works on those alone.
    struct Held {
        double number;
        int line;
    };
    std::array<std::vector<Held>, 2> held;
    std::array<size_t, 2> top = {0, 0}; // the table of small numbers reaches as far as the highest held
    for (size_t j = 0; j < lines_.size(); ++j) {
        const ScriptLine& l = lines_[j];
        const int at = header_ + static_cast<int>(j);
        if (l.form == LineForm::end_marker) (objects_end ? program_end : objects_end) = at;
        if (!l.has_number || !(l.is_object() || l.is_statement())) continue;
        const size_t p = l.is_object() ? 0 : 1;
        held[p].push_back({l.number, at});
        if (small(l.number)) top[p] = std::max(top[p], static_cast<size_t>(l.number) + 1);
    }
    for (size_t p = 0; p < 2; ++p) {
        Holders& h = *parts[p];
        h.start.assign(top[p] + 1, 0);
        h.repeated.clear();
        std::vector<std::pair<double, int>> others;
        // Counted, then placed: the lines by number, in file order.
        for (const Held& x : held[p]) {
            if (small(x.number)) {
                if (++h.start[static_cast<size_t>(x.number) + 1] == 2) h.repeated.push_back(x.number);
            } else {
                others.emplace_back(x.number, x.line);
            }
        }
        for (size_t n = 1; n < h.start.size(); ++n) h.start[n] += h.start[n - 1];
        h.lines.resize(static_cast<size_t>(h.start.back()));
        std::vector<int> fill(h.start.begin(), h.start.end() - 1);
        for (const Held& x : held[p])
            if (small(x.number)) h.lines[static_cast<size_t>(fill[static_cast<size_t>(x.number)]++)] = x.line;
        std::sort(others.begin(), others.end());
        h.other_numbers.clear();
        h.other_lines.clear();
        for (const auto& [number, at] : others) {
            if (!h.other_numbers.empty() && h.other_numbers.back() == number &&
                (h.repeated.empty() || h.repeated.back() != number))
                h.repeated.push_back(number);
            h.other_numbers.push_back(number);
            h.other_lines.push_back(at);
        }
        std::sort(h.repeated.begin(), h.repeated.end());
    }
}

std::span<const int> ScriptModel::Holders::of(double number) const {
    if (start.empty() || std::isnan(number)) return {};
    if (number >= 0 && number < small_numbers && number == std::floor(number)) {
        const auto n = static_cast<size_t>(number);
        if (n + 1 >= start.size()) return {};
        return std::span<const int>(lines).subspan(static_cast<size_t>(start[n]),
                                                   static_cast<size_t>(start[n + 1] - start[n]));
    }
    const auto lower = std::lower_bound(other_numbers.begin(), other_numbers.end(), number);
    const auto upper = std::upper_bound(lower, other_numbers.end(), number);
    return std::span<const int>(other_lines).subspan(static_cast<size_t>(lower - other_numbers.begin()),
                                                     static_cast<size_t>(upper - lower));
}

std::span<const int> ScriptModel::lines_holding(ScriptPart part, double number) const {
    const Index& index = indexed();
    return (part == ScriptPart::objects ? index.objects : index.program).of(number);
}

std::span<const int> ScriptModel::targets(const Reference& ref) const {
    if (!ref.names_line()) return {};
    return lines_holding(ref.target_part(), ref.number);
}

std::vector<Use> ScriptModel::uses_of(int i) const {
    std::vector<Use> uses;
    if (!in_level(i)) return uses;
    const ScriptLine& target = line(i);
    if (!target.has_number || !(target.is_object() || target.is_statement())) return uses;
    const Names names = target.is_object() ? Names::object : Names::statement;
    for (size_t j = 0; j < lines_.size(); ++j)
        for (const Reference& ref : references(lines_[j]))
            if (ref.names_line() && ref.names == names && ref.number == target.number)
                uses.push_back({header_ + static_cast<int>(j), ref.field});
    return uses;
}

const ScriptLine& ScriptModel::line(int i) const {
    if (!in_level(i)) return outside_line;
    return lines_[static_cast<size_t>(i - header_)];
}

std::optional<int> FileOutline::unclosed_comment() const {
    if (open_before.size() < 2 || !open_before.back()) return std::nullopt;
    // The line where the comment still open at the end began.
    for (size_t i = open_before.size() - 1; i-- > 1;)
        if (!open_before[i]) return static_cast<int>(i);
    return 1;
}

} // namespace morvex
