#include "renumber_plan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "renumber_bytes.h"

namespace morvex::renumbering {

namespace {

// The game numbers a level's lines from 0 to 32767.
constexpr long long highest_number = 32767;
// A refusal lists this many cases of one kind and counts the rest.
constexpr size_t listed_cases = 10;
// Up to 15 digits a number reads exactly; a longer one is no plain number here.
constexpr size_t longest_plain = 15;

std::string line_text(int line) { return "line " + std::to_string(line); }

void add_counted(std::vector<std::string>& refusals, const std::vector<std::string>& cases, const std::string& head) {
    if (cases.empty()) return;
    std::string text = head;
    for (size_t i = 0; i < std::min(cases.size(), listed_cases); ++i) text.append(i ? "; " : ": ").append(cases[i]);
    if (cases.size() > listed_cases) text += "; and " + std::to_string(cases.size() - listed_cases) + " more";
    refusals.push_back(std::move(text));
}

bool plain_digits(std::string_view text) {
    return !text.empty() && text.size() <= longest_plain &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A line's number written in plain digits: up to five read as one word (the
// line table's texts can be read past their end), longer ones a byte at a time.
bool plain_number(std::string_view text, ByteSpan span) {
    const size_t size = span.end - span.begin;
    if (size == 0 || size > 5) return plain_digits(span.of(text));
    std::uint64_t x;
    std::memcpy(&x, text.data() + span.begin, 8);
    const std::uint64_t mask = (std::uint64_t{1} << (8 * size)) - 1;
    constexpr std::uint64_t zeros = 0x3030303030303030, high = 0xF0F0F0F0F0F0F0F0;
    // Each byte 0x30..0x39: its high half 3, and still 3 with 6 added (a
    // byte that is no digit fails one of the two before any carry it makes).
    return (x & high & mask) == (zeros & mask) && ((x + 0x0606060606060606) & high & mask) == (zeros & mask);
}

// A whole number the field or line holds, when it holds one.
std::optional<long long> whole(double number) {
    // NaN fails both comparisons.
    if (!(number >= -1e15 && number <= 1e15)) return std::nullopt;
    const auto value = static_cast<long long>(number);
    if (static_cast<double>(value) != number) return std::nullopt;
    return value;
}

bool small(long long n) { return n >= 0 && n < small_numbers; }

bool in_range(int line, const std::optional<std::pair<int, int>>& lines) {
    return !lines || (line >= lines->first && line <= lines->second);
}

enum Space { objects_space, statements_space };

std::string_view space_name(int space) { return space == objects_space ? "object" : "statement"; }

// The part a numbered line of the level belongs to, if it is one.
std::optional<int> space_of(const ScriptLine& line) {
    if (!line.has_number) return std::nullopt;
    if (line.is_object()) return objects_space;
    if (line.is_statement()) return statements_space;
    return std::nullopt;
}

std::string keyword_of(const ScriptLine& line, std::string_view text) { return std::string(line.keyword_span.of(text)); }

// One part being renumbered: its lines in the range take start, start + step, ...
struct Part {
    bool on = false;
    long long start = 0, step = 1;
    std::vector<int> lines;                        // renumbered, in file order
    std::vector<std::pair<long long, int>> kept;   // numbers held outside the range, with their line
    bool any_changed = false;

    long long number_at(size_t index) const { return start + step * static_cast<long long>(index); }
    long long last() const { return lines.empty() ? start : number_at(lines.size() - 1); }
    // The line that takes `n`, if any.
    std::optional<int> taker_of(long long n) const {
        if (lines.empty() || n < start || (n - start) % step != 0) return std::nullopt;
        const long long index = (n - start) / step;
        if (index >= static_cast<long long>(lines.size())) return std::nullopt;
        return lines[static_cast<size_t>(index)];
    }
};

struct Edit {
    std::uint32_t begin, end;
    std::uint32_t number;
};

// A line's own number and its five fields: the most a line has rewritten.
constexpr size_t most_edits = 6;
// The most bytes a line grows by: each edit writes at most five digits over one.
constexpr size_t most_growth = 4 * most_edits;

// What a field holding a small number of a part leads to: the new number of
// the one line holding it (its own number when that line keeps it), or one
// of these.
constexpr std::int32_t held_by_none = -1, held_by_more = -2;

struct Planner {
    Planner(const MissionDocument& d, const ScriptModel& m, const RenumberRequest& r, PlanPath p)
        : doc(d), model(m), request(r), path(p), first(m.header_line()) {}

    const MissionDocument& doc;
    const ScriptModel& model;
    const RenumberRequest& request;
    PlanPath path;
    RenumberPlan plan;
    int first;
    // line - first -> its new number, -1 for none. A number past 32767
    // refuses the renumbering, so the numbers kept here fit.
    std::vector<std::int32_t> renumbered;
    // Per part being renumbered, small number -> what a field holding it
    // leads to (see held_by_none): a field of the common kind is rewritten
    // from one look here; the others ask the model.
    std::vector<std::int32_t> named[2];
    // The same for the fast reading: the new number as written (see
    // shown_number) where one line holds the number, else 0.
    std::vector<std::uint64_t> shown[2];
    Part parts[2];
    bool active[2] = {false, false}; // the part is renumbered and has lines in the range
    std::vector<std::string> odd[2], past[2];
    size_t text_bytes = 0; // of the lines renumbered, with room for longer numbers: the room to keep

    long long new_number(int line) const { return renumbered[static_cast<size_t>(line - first)]; }

    // A line of the part holds `number`, and leads there as `now`.
    void hold(int space, std::optional<long long> number, std::int32_t now) {
        if (!number || !small(*number)) return;
        std::int32_t& slot = named[space][static_cast<size_t>(*number)];
        slot = slot == held_by_none ? now : held_by_more;
    }

    // The lines of the range get their numbers, in file order.
    void number_lines() {
        const auto count = static_cast<size_t>(model.last_line() - first + 1);
        renumbered.assign(count, -1);
        for (int space : {objects_space, statements_space}) {
            if (!parts[space].on) continue;
            parts[space].lines.reserve(count);
            named[space].assign(static_cast<size_t>(small_numbers), held_by_none);
        }
        const ScriptLine* const lines = &model.line(first);
        for (int i = first; i <= model.last_line(); ++i) {
            const ScriptLine& line = lines[i - first];
            const auto space = space_of(line);
            if (!space || !parts[*space].on) continue;
            Part& part = parts[*space];
            const auto number = whole(line.number);
            const auto kept = [&] { hold(*space, number, static_cast<std::int32_t>(*number)); };
            // Statement 0 runs every time the level does, and a 0 in a field
            // means "none" or "the next line": a line numbered 0 keeps it.
            const bool inside = in_range(i, request.lines);
            if (!inside || (number && *number == 0)) {
                if (number) {
                    part.kept.push_back({*number, i});
                    kept();
                }
                if (inside) plan.kept_zero.push_back(i);
                continue;
            }
            const std::string_view text = doc.line(i);
            text_bytes += text.size() + 4;
            if (!number || !plain_number(text, line.number_span)) {
                odd[*space].push_back(line_text(i));
                if (number) kept();
                continue;
            }
            if (part.lines.empty()) part.start = request.start.value_or(*number);
            const long long now = part.number_at(part.lines.size());
            if (now > highest_number && past[*space].empty())
                past[*space].push_back(line_text(i) + " would get " + std::to_string(now));
            part.lines.push_back(i);
            const auto given = static_cast<std::int32_t>(std::min(now, highest_number + 1));
            renumbered[static_cast<size_t>(i - first)] = given;
            hold(*space, number, given);
            if (now != *number) {
                part.any_changed = true;
                ++plan.lines_renumbered;
            }
        }
    }

    void check_numbers() {
        for (int space : {objects_space, statements_space}) {
            const Part& part = parts[space];
            const std::string name(space_name(space));
            add_counted(plan.refusals, odd[space],
                        "Some " + name + " numbers are not written as plain whole numbers; mend them first");
            if (!past[space].empty())
                plan.refusals.push_back("The new " + name + " numbers would pass " + std::to_string(highest_number) +
                                        ", the highest the game holds: " + std::to_string(part.lines.size()) +
                                        " lines from " + std::to_string(part.start) + " in steps of " +
                                        std::to_string(part.step) + " end at " + std::to_string(part.last()) + " (" +
                                        past[space].front() + ")");
            std::vector<std::string> collisions;
            for (const auto& [number, line] : part.kept)
                if (const auto taker = part.taker_of(number))
                    collisions.push_back(line_text(*taker) + " would get " + std::to_string(number) + ", which " +
                                         line_text(line) + " holds");
            std::sort(collisions.begin(), collisions.end());
            add_counted(plan.refusals, collisions,
                        "New " + name + " numbers would be the same as numbers outside the range");
        }
    }

    // MPHONE goes on at its jump's number plus the index of the phone
    // answered: the statements from that number on must stay in a run.
    void check_run(int i, const ScriptLine& line, const Reference& ref, long long from,
                   std::vector<std::string>& broken) {
        const auto count = line.field_count >= 3 ? whole(model.references(line)[2].number) : std::nullopt;
        if (!count || *count < 2 || *count > highest_number) return;
        std::optional<long long> shift;
        bool kept = true;
        for (long long n = from; n < from + *count; ++n)
            for (int holder : model.lines_holding(ref.target_part(), static_cast<double>(n))) {
                const long long now = new_number(holder) >= 0 ? new_number(holder) : n;
                if (!shift) shift = now - n;
                kept = kept && now - n == *shift;
            }
        if (!kept)
            broken.push_back(line_text(i) + " (" + keyword_of(line, doc.line(i)) + " counts " +
                             std::to_string(*count) + " statements on from " + std::to_string(from) + ")");
    }

    ListedField listed(int i, const ScriptLine& line, const Reference& ref, long long number,
                       std::vector<int> holders) const {
        return {i, keyword_of(line, doc.line(i)), ref.field, number, std::move(holders)};
    }

    struct Edits {
        std::array<Edit, most_edits> at;
        size_t count = 0;
        void add(Edit edit) { at[count++] = edit; }
    };
    struct Troubles {
        std::vector<std::string> filled, broken, unplain;
    };

    // A field of unknown role: listed when a renumbered line that changes
    // holds its number.
    void read_unknown(int i, const ScriptLine& line, const Reference& ref, long long number) {
        bool quiet = small(number);
        for (int space : {objects_space, statements_space}) {
            if (!parts[space].any_changed || !quiet) continue;
            const std::int32_t leads = named[space][static_cast<size_t>(number)];
            quiet = leads == held_by_none || leads == number;
        }
        if (quiet) return;
        std::vector<int> holders;
        for (int space : {objects_space, statements_space})
            if (parts[space].any_changed)
                for (int holder : model.lines_holding(space == objects_space ? ScriptPart::objects : ScriptPart::program,
                                                      static_cast<double>(number)))
                    if (new_number(holder) >= 0 && new_number(holder) != number) holders.push_back(holder);
        if (!holders.empty()) plan.unknown.push_back(listed(i, line, ref, number, std::move(holders)));
    }

    // The new number a field naming a line of `part` leads to, or nothing
    // when it stays as it is (or cannot follow, noted in `troubles`).
    std::optional<long long> lead(int i, const ScriptLine& line, const Reference& ref, const Part& part,
                                  const std::vector<std::int32_t>& held, long long number, Troubles& troubles) {
        const std::int32_t leads = small(number) ? held[static_cast<size_t>(number)] : held_by_more;
        if (leads >= 0) return leads;
        const auto targets = leads == held_by_none ? std::span<const int>() : model.targets(ref);
        if (targets.empty()) {
            // A field naming no line must go on naming none.
            if (const auto taker = part.taker_of(number))
                troubles.filled.push_back(line_text(i) + " names " + std::to_string(number) +
                                          ", which no line holds now (" + line_text(*taker) + " would take it)");
            return std::nullopt;
        }
        if (targets.size() > 1) {
            const bool touched = std::any_of(targets.begin(), targets.end(), [&](int t) {
                return new_number(t) >= 0 && new_number(t) != number;
            });
            if (touched) plan.ambiguous.push_back(listed(i, line, ref, number, {targets.begin(), targets.end()}));
            return std::nullopt;
        }
        const long long now = new_number(targets.front());
        if (now < 0) return std::nullopt;
        return now;
    }

    // A field naming line `number` of `space`: its new number, looked up in
    // the part's table where one line holds the number (nearly every field),
    // else worked out from the lines it leads to. Nothing when it stays.
    std::optional<long long> follow(int i, const ScriptLine& line, const Reference& ref, int space,
                                    Troubles& troubles) {
        const double n = ref.number;
        if (n >= 0 && n < static_cast<double>(small_numbers)) {
            const auto k = static_cast<std::int32_t>(n);
            if (static_cast<double>(k) != n) return std::nullopt;
            const std::int32_t leads = named[space][static_cast<size_t>(k)];
            if (leads >= 0 && !ref.computed) return leads;
        }
        const auto number = whole(n);
        if (!number) return std::nullopt;
        if (ref.computed) check_run(i, line, ref, *number, troubles.broken);
        return lead(i, line, ref, parts[space], named[space], *number, troubles);
    }

    // The fields of line i that name renumbered lines, or why they cannot
    // follow, added to `edits` after the line's own number.
    void read_fields(int i, const ScriptLine& line, std::string_view text, Edits& edits, Troubles& troubles) {
        for (const Reference& ref : model.references(line)) {
            if (ref.names == Names::unknown) {
                if (const auto number = whole(ref.number)) read_unknown(i, line, ref, *number);
                continue;
            }
            if (ref.link != Link::line || (ref.names != Names::object && ref.names != Names::statement)) continue;
            const int space = ref.names == Names::object ? objects_space : statements_space;
            if (!active[space]) continue;
            const auto now = follow(i, line, ref, space, troubles);
            if (!now || static_cast<double>(*now) == ref.number) continue;
            // The game reads a number from a field such as "115M" too; writing
            // the new number over such a field would change more than the number.
            if (!plain_digits(ref.span.of(text))) {
                troubles.unplain.push_back(line_text(i) + " (" + keyword_of(line, text) + " value " +
                                           std::to_string(ref.field) + ")");
                continue;
            }
            edits.add({ref.span.begin, ref.span.end, static_cast<std::uint32_t>(*now)});
            ++plan.references_rewritten;
        }
    }

    // Line i's new text, written after the first `used` bytes of the plan's
    // text; returns the bytes used after it.
    size_t rewrite(int i, std::string_view old, Edits& edits, size_t used) {
        // In the order of the bytes (the fields come in that order as a rule).
        for (size_t k = 1; k < edits.count; ++k)
            for (size_t j = k; j > 0 && edits.at[j].begin < edits.at[j - 1].begin; --j) std::swap(edits.at[j], edits.at[j - 1]);
        const auto end = edits.at.begin() + edits.count;
        char* const start = plan.text.extend(old.size() + most_growth + piece);
        char* out = start;
        size_t at = 0;
        // A short piece with a piece's worth of the line from its start is
        // copied as one piece whatever its length (the bytes past it are
        // written over next); the others as they are.
        const auto copy = [&](size_t n) {
            if (n <= piece && at + piece <= old.size()) std::memcpy(out, old.data() + at, piece);
            else copy_bytes(out, old.data() + at, n);
            out += n;
        };
        for (auto e = edits.at.begin(); e != end; ++e) {
            copy(e->begin - at);
            out = write_number(out, e->number);
            at = e->end;
        }
        copy(old.size() - at);
        const auto length = static_cast<size_t>(out - start);
        plan.text.shrink(used + length);
        plan.rewrites.push_back({i, static_cast<std::uint32_t>(used), static_cast<std::uint32_t>(length)});
        return used + length;
    }

    // What the fast reading does with a value of a statement line, worked
    // out once for each keyword of the program part's table.
    enum class Look : std::uint8_t {
        skip,          // names no renumbered line: a plain value, a message, a part not renumbered
        unknown,       // of unknown role: quiet unless a line that changes holds its number
        line,          // a line's number; 0 too
        line_not_zero, // a line's number; 0 names none (object_or_zero)
        jump,          // a statement's number; 0 is the next line, -1 stops
        line_or_minus1, // a line's number, 0 too; -1 names none
        object_if_positive, // an object's number above 0; 0 and -1 name none
        computed,      // a jump the game adds to: 0 and -1 as a jump, anything else unsure
    };
    struct Looks {
        std::array<Look, most_fields> at{};
        std::array<std::uint8_t, most_fields> space{};
        std::uint8_t count = 0; // the fields after the last one looked at are skipped
    };
    // Per rule of the program part's table, and one past them for a keyword
    // no table holds (every value of unknown role).
    std::vector<Looks> looks;

    Look look_of(FieldRule rule, int& space) const {
        space = statements_space;
        switch (rule) {
        case FieldRule::value:
        case FieldRule::message: return Look::skip;
        case FieldRule::unknown:
            return parts[objects_space].any_changed || parts[statements_space].any_changed ? Look::unknown : Look::skip;
        case FieldRule::statement: return active[statements_space] ? Look::line : Look::skip;
        case FieldRule::jump: return active[statements_space] ? Look::jump : Look::skip;
        case FieldRule::computed_jump: return active[statements_space] ? Look::computed : Look::skip;
        default: break;
        }
        space = objects_space;
        if (!active[objects_space]) return Look::skip;
        switch (rule) {
        case FieldRule::object_or_zero: return Look::line_not_zero;
        case FieldRule::object_or_minus1: return Look::line_or_minus1;
        case FieldRule::object_if_positive: return Look::object_if_positive;
        default: return Look::line; // object, object_or_random (-2 is unsure)
        }
    }

    void make_shown() {
        for (int space : {objects_space, statements_space}) {
            if (!active[space]) continue;
            shown[space].assign(static_cast<size_t>(small_numbers), 0);
            for (size_t n = 0; n < static_cast<size_t>(small_numbers); ++n) {
                const std::int32_t leads = named[space][n];
                if (leads >= 0)
                    shown[space][n] = shown_number(static_cast<std::uint32_t>(leads), leads == static_cast<std::int32_t>(n));
            }
        }
    }

    void make_looks() {
        const RuleList rules = keyword_rules(TablePart::program);
        looks.assign(rules.count + 1, Looks{});
        for (size_t r = 0; r <= rules.count; ++r) {
            Looks& l = looks[r];
            for (size_t f = 0; f < most_fields; ++f) {
                int space = 0;
                l.at[f] = look_of(r < rules.count ? rules.first[r].fields[f] : FieldRule::unknown, space);
                l.space[f] = static_cast<std::uint8_t>(space);
                if (l.at[f] != Look::skip) l.count = static_cast<std::uint8_t>(f + 1);
            }
        }
    }

    // What the fast reading makes of one value of a line.
    enum class Take { keep, rewrite, unsure };

    // A value after the keyword, the bytes `run` marks of the line, `size`
    // of them from `word` on (8 bytes readable there), as the look of its
    // field takes it: kept, rewritten to `now` (a shown number), or unsure
    // (anything but the common forms), which the model's reading of the
    // line then decides.
    Take take(Look look, int space, const MarkedLine& marked, std::uint64_t run, const char* word, size_t size,
              std::uint64_t& now) const {
        if (look == Look::skip) return Take::keep;
        if ((run & ~marked.digits) != 0) {
            if (size == 2 && word[0] == '-' && word[1] == '1')
                return look == Look::jump || look == Look::computed || look == Look::object_if_positive ||
                               look == Look::line_or_minus1
                           ? Take::keep
                           : Take::unsure;
            return Take::unsure;
        }
        // One to five digits: a number the part's table holds, or none below 32768 is.
        if (size > 5) return Take::unsure;
        std::uint64_t x;
        std::memcpy(&x, word, 8);
        const std::uint32_t n = digits_value(x, size);
        if (n >= small_numbers) return Take::unsure;
        if (look == Look::unknown) {
            for (int part : {objects_space, statements_space}) {
                if (!parts[part].any_changed) continue;
                const std::int32_t leads = named[part][n];
                if (leads != held_by_none && leads != static_cast<std::int32_t>(n)) return Take::unsure;
            }
            return Take::keep;
        }
        if (n == 0 && look != Look::line && look != Look::line_or_minus1) return Take::keep;
        if (look == Look::computed) return Take::unsure;
        now = shown[space][n];
        if (now == 0) return Take::unsure;
        return now & shown_same ? Take::keep : Take::rewrite;
    }

    // A statement line without comments or line feeds, its values read from
    // its bytes (the words between spaces, as the model cuts them) and its
    // new text written as they are read, after the first `used` bytes of the
    // plan's text. False, with nothing written or counted, where the line
    // holds a byte or a value the reading is not sure of.
    bool fast_line(int i, const ScriptLine& line, std::string_view old, std::int32_t own, size_t& used) {
        if (!line.is_statement() || line.has_comment || line.has_line_feed) return false;
        MarkedLine marked;
        if (!marked.read(old)) return false;
        const Looks& look = looks[std::min<size_t>(line.rule_index, looks.size() - 1)];
        const char* const s = old.data();
        char* const start = plan.text.extend(old.size() + most_growth + piece);
        char* out = start;
        size_t at = 0;
        int rewritten = 0;
        const auto copy = [&](size_t to) {
            copy_piece(out, s, at, to);
            out += to - at;
        };
        bool edited = false;
        if (own >= 0 && static_cast<double>(own) != line.number) {
            copy(line.number_span.begin);
            // Its number's entry shows its new number unless another line holds the number too.
            const auto held = static_cast<size_t>(line.number);
            out = held < static_cast<size_t>(small_numbers) && named[statements_space][held] == own
                      ? write_shown(out, shown[statements_space][held])
                      : write_number(out, static_cast<std::uint32_t>(own));
            at = line.number_span.end;
            edited = true;
        }
        // The words after the keyword, one a turn: the lowest run of bits.
        std::uint64_t ink = line.keyword_span.end >= 64 ? 0 : marked.ink & (~std::uint64_t{0} << line.keyword_span.end);
        const int fields = std::min<int>(line.field_count, look.count);
        for (int f = 0; f < fields; ++f) {
            if (!ink) {
                plan.text.shrink(used);
                return false;
            }
            // Adding the lowest bit carries through the run: the bit past it is its end.
            const std::uint64_t carried = ink + (ink & (~ink + 1));
            const auto k = static_cast<size_t>(f);
            if (look.at[k] == Look::skip) {
                ink &= carried;
                continue;
            }
            const auto begin = static_cast<size_t>(std::countr_zero(ink));
            const std::uint64_t run = ink & ~carried;
            ink &= carried;
            const auto end = static_cast<size_t>(std::countr_zero(carried)); // 64 when the run ends the line's 64 bits
            std::uint64_t now = 0;
            const Take taken = take(look.at[k], look.space[k], marked, run, s + begin, end - begin, now);
            if (taken == Take::unsure) {
                plan.text.shrink(used);
                return false;
            }
            if (taken == Take::keep) continue;
            copy(begin);
            out = write_shown(out, now);
            at = end;
            edited = true;
            ++rewritten;
        }
        if (!edited) {
            plan.text.shrink(used);
            return true;
        }
        copy(old.size());
        const auto length = static_cast<size_t>(out - start);
        plan.text.shrink(used + length);
        plan.rewrites.push_back({i, static_cast<std::uint32_t>(used), static_cast<std::uint32_t>(length)});
        plan.references_rewritten += rewritten;
        used += length;
        return true;
    }

    void rewrite_lines() {
        Troubles troubles;
        for (int space : {objects_space, statements_space})
            active[space] = parts[space].on && !parts[space].lines.empty();
        if (path == PlanPath::fast) make_looks();
        if (path == PlanPath::fast) make_shown();
        plan.rewrites.reserve(static_cast<size_t>(plan.lines_renumbered));
        plan.text.reserve(text_bytes + most_growth + piece);
        size_t used = 0;
        // The level's records lie one after another from its header on.
        const ScriptLine* const lines = &model.line(first);
        const int count = model.last_line() - first + 1;
        for (int k = 0; k < count; ++k) {
            const ScriptLine& line = lines[k];
            if (!line.is_object() && !line.is_statement()) continue;
            const int i = first + k;
            const std::string_view text = doc.line(i);
            // A renumbered line's number is plain digits; it stands before every field.
            const std::int32_t own = renumbered[static_cast<size_t>(k)];
            if (path == PlanPath::fast && fast_line(i, line, text, own, used)) continue;
            Edits edits;
            if (own >= 0 && static_cast<double>(own) != line.number)
                edits.add({line.number_span.begin, line.number_span.end, static_cast<std::uint32_t>(own)});
            read_fields(i, line, text, edits, troubles);
            if (edits.count > 0) used = rewrite(i, text, edits, used);
        }
        add_counted(plan.refusals, troubles.broken, "Lines that name a run of consecutive numbers would lose the run");
        add_counted(plan.refusals, troubles.filled, "Fields that name no line would come to name one");
        add_counted(plan.refusals, troubles.unplain,
                    "Fields that name a renumbered line are not written as plain whole numbers; mend them first");
        if (!plan.ambiguous.empty())
            plan.refusals.push_back("Some references name a number that two or more lines hold, so which "
                                    "line they mean is unclear (" +
                                    std::to_string(plan.ambiguous.size()) + " of them)");
        if (!plan.unknown.empty() && !request.leave_unknown)
            plan.refusals.push_back("Some fields of unknown role hold a number being renumbered (" +
                                    std::to_string(plan.unknown.size()) + " of them)");
    }

    void run() {
        if (request.step < 1) plan.refusals.push_back("The step must be 1 or more");
        if (request.step > highest_number) plan.refusals.push_back("The step must be 32767 or less");
        if (request.start && *request.start > highest_number)
            plan.refusals.push_back("The start must be 32767 or less, the highest number the game holds");
        if (request.start && *request.start < 1)
            plan.refusals.push_back("The start must be 1 or more: a 0 in a field means \"none\" or \"the next "
                                    "line\", so no line is given the number 0");
        if (plan.refused() || !model.found()) return;
        for (int space : {objects_space, statements_space}) {
            parts[space].on = request.part == RenumberPart::all ||
                              (request.part == RenumberPart::objects) == (space == objects_space);
            parts[space].step = request.step;
        }
        number_lines();
        check_numbers();
        if (plan.refused()) return;
        rewrite_lines();
        plan.lines_changed = static_cast<int>(plan.rewrites.size());
        if (plan.refused()) {
            plan.rewrites.clear();
            plan.text = ByteStore();
            plan.lines_renumbered = plan.references_rewritten = plan.lines_changed = 0;
        }
    }
};

} // namespace

RenumberPlan make_plan(const MissionDocument& doc, const ScriptModel& model, const RenumberRequest& request,
                       PlanPath path) {
    Planner planner(doc, model, request, path);
    planner.run();
    return std::move(planner.plan);
}

std::optional<long long> first_number(const ScriptModel& model, const MissionDocument& doc, RenumberPart part,
                                      std::optional<std::pair<int, int>> lines) {
    if (part == RenumberPart::all || !model.found()) return std::nullopt;
    for (int i = model.header_line(); i <= model.last_line(); ++i) {
        const ScriptLine& line = model.line(i);
        const auto space = space_of(line);
        if (!space || (*space == objects_space) != (part == RenumberPart::objects) || !in_range(i, lines)) continue;
        const auto number = whole(line.number);
        if (number && *number != 0 && plain_digits(line.number_span.of(doc.line(i)))) return number;
    }
    return std::nullopt;
}

} // namespace morvex::renumbering
