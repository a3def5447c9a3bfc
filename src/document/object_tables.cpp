/*
 * Turns an object's index into the line it names now, and a line into the objects on it, while
 * lines shift under the stored entries. Shifts are folded by compose into pieces_, a sorted step
 * function; line_of reads through it forwards, and entries_on and insert_entry read it backwards.
 * Entries added at a line that no piece reaches replay shifts_ instead. Once the pending work
 * passes a limit, or a whole list is wanted, settle writes it all into the entries, even from
 * const methods.
 */
#include "object_tables.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace morvex {

namespace {

// Beyond every line: the end of the last piece.
constexpr long long beyond = 1LL << 40;
// Shifts and added entries kept before every entry is brought up to date: a
// lookup walks at most these.
constexpr std::size_t most_shifts = 32;
constexpr std::size_t most_added = 32;
// line_of finds its piece by halving, but insert_entry and entries_on go through the pieces one by
// one, so compose settles once there are more than this.
constexpr std::size_t most_pieces = 48;
// Kept lines above this are not counted in named_ (a table names lines below
// 61001; a larger number is looked for the slow way).
constexpr int most_counted_line = 1 << 20;

int moved(int line, int from, int to, int delta) { return line >= from && line <= to ? line + delta : line; }

} // namespace

// The piece that counts is the last one starting at or before `kept`. The first piece starts at
// -beyond, so there is one before whatever upper_bound returns. After two lines came in at 10 the
// pieces start at -beyond, 10 and 2^31 with offsets 0, 2 and 0: kept 9 gives 9, kept 12 gives 14.
long long ObjectTables::now_of_kept(long long kept) const {
    if (pieces_.size() == 1) return kept + pieces_[0].offset;
    auto after = std::upper_bound(pieces_.begin(), pieces_.end(), kept,
                                  [](long long v, const Piece& p) { return v < p.start; });
    return kept + std::prev(after)->offset;
}

// The shifts must run in the order they were made, since each one's range is counted on the lines
// as the shifts before it left them.
int ObjectTables::now_of_added(int line, std::size_t since) const {
    for (std::size_t j = since; j < shifts_.size(); ++j) line = moved(line, shifts_[j].from, shifts_[j].to, shifts_[j].delta);
    return line;
}

const ObjectTables::Added* ObjectTables::added_at(std::size_t slot, int index) const {
    for (const Added& a : added_)
        if (a.slot == slot && a.index == index) return &a;
    return nullptr;
}

// `index` is not checked here: it has to be one for which has() is true.
int ObjectTables::line_of(ObjectKind kind, int index) const {
    const std::size_t slot = kind_slot(kind);
    const int stored = entries_[slot][static_cast<std::size_t>(index - 1)];
    // An added entry must not go through the pieces, which also hold shifts made before it came
    // in. With two lines put in at 10 and an entry then added at 11, the pieces would answer 13.
    if (!added_.empty())
        if (const Added* a = added_at(slot, index)) return now_of_added(stored, a->since);
    return static_cast<int>(now_of_kept(stored));
}

void ObjectTables::settle() const {
    if (settled()) return;
    // The added entries' lines are worked out first and written back last, because the pass over
    // the lists treats every stored number as a kept line and overwrites theirs too.
    std::vector<int> added_now;
    for (const Added& a : added_)
        added_now.push_back(now_of_added(entries_[a.slot][static_cast<std::size_t>(a.index - 1)], a.since));
    if (pieces_.size() == 1) {
        if (const long long offset = pieces_[0].offset)
            for (auto& list : entries_)
                for (int& line : list) line = static_cast<int>(line + offset);
    } else {
        // The entries lie mostly in file order: the piece of the entry before
        // is where the search starts.
        for (auto& list : entries_) {
            // The piece index carries over from entry to entry and can step back when an entry
            // lies above the one before it. Stepping back ends at the first piece at the latest,
            // as no int is below its start.
            std::size_t c = 0;
            for (int& line : list) {
                const long long v = line;
                while (c + 1 < pieces_.size() && pieces_[c + 1].start <= v) ++c;
                while (pieces_[c].start > v) --c;
                line = static_cast<int>(v + pieces_[c].offset);
            }
        }
    }
    for (std::size_t j = 0; j < added_.size(); ++j)
        entries_[added_[j].slot][static_cast<std::size_t>(added_[j].index - 1)] = added_now[j];
    pieces_.assign(1, Piece{-beyond, 0});
    shifts_.clear();
    added_.clear();
    // The counts go by kept lines, and those have just been rewritten.
    named_built_ = false;
}

const std::vector<int>& ObjectTables::of(ObjectKind kind) const {
    settle();
    return entries_[kind_slot(kind)];
}

// Settling first makes the stored numbers the current lines, so what the caller writes is read
// back unchanged. The counts are dropped at this call, not at the write: finish the changes before
// the next entries_on builds them again.
std::vector<int>& ObjectTables::of(ObjectKind kind) {
    settle();
    // The caller may change any entry.
    named_built_ = false;
    return entries_[kind_slot(kind)];
}

const ObjectTables::Lists& ObjectTables::lists() const {
    settle();
    return entries_;
}

// Counts by kept line, not by current line, so a later shift leaves the counts valid. A count may
// end up too high but not too low: 0 proves that no kept entry has that line, while more than 0
// only means that a search is worthwhile.
void ObjectTables::build_named() const {
    int highest = 0;
    odd_lines_ = false;
    for (const auto& list : entries_)
        for (int line : list) {
            if (line < 0 || line > most_counted_line) odd_lines_ = true;
            else highest = std::max(highest, line);
        }
    named_.assign(static_cast<std::size_t>(highest) + 1, 0);
    for (const auto& list : entries_)
        for (int line : list)
            if (line >= 0 && line <= highest && named_[static_cast<std::size_t>(line)] < 255)
                ++named_[static_cast<std::size_t>(line)];
    // Added entries hold no kept line.
    for (const Added& a : added_) count_out(entries_[a.slot][static_cast<std::size_t>(a.index - 1)]);
    named_built_ = true;
}

void ObjectTables::count_out(int kept) const {
    // A line outside the table was never counted; odd_lines_ stands for it.
    if (kept < 0 || static_cast<std::size_t>(kept) >= named_.size()) return;
    std::uint8_t& n = named_[static_cast<std::size_t>(kept)];
    // A full count may hold more than it says: it stays.
    if (n > 0 && n < 255) --n;
}

void ObjectTables::insert_entry(ObjectKind kind, int index, int line) {
    const std::size_t slot = kind_slot(kind);
    auto& list = entries_[slot];
    for (Added& a : added_)
        if (a.slot == slot && a.index >= index) ++a.index;
    // A kept line that names `line` now, if one does, keeps the entry like any other.
    std::optional<long long> kept;
    for (std::size_t i = 0; i < pieces_.size() && !kept; ++i) {
        const long long v = line - pieces_[i].offset;
        const long long end = i + 1 < pieces_.size() ? pieces_[i + 1].start : beyond;
        if (v >= pieces_[i].start && v < end && v >= std::numeric_limits<int>::min() &&
            v <= std::numeric_limits<int>::max())
            kept = v;
    }
    list.insert(list.begin() + (index - 1), kept ? static_cast<int>(*kept) : line);
    if (!kept) {
        // The shifts made so far are already in `line`, so the entry replays only those from this
        // position on.
        added_.push_back({slot, index, shifts_.size()});
        if (added_.size() > most_added) settle();
        return;
    }
    if (!named_built_) return;
    if (*kept < 0 || *kept > most_counted_line) {
        odd_lines_ = true;
        return;
    }
    if (static_cast<std::size_t>(*kept) >= named_.size()) named_.resize(static_cast<std::size_t>(*kept) + 1, 0);
    std::uint8_t& n = named_[static_cast<std::size_t>(*kept)];
    if (n < 255) ++n;
}

void ObjectTables::erase_entry(ObjectKind kind, int index) {
    const std::size_t slot = kind_slot(kind);
    auto& list = entries_[slot];
    const int stored = list[static_cast<std::size_t>(index - 1)];
    const auto was_added = std::find_if(added_.begin(), added_.end(),
                                        [&](const Added& a) { return a.slot == slot && a.index == index; });
    // Only kept entries are in the counts, so an added one leaves without being counted out.
    if (was_added != added_.end()) added_.erase(was_added);
    else if (named_built_) count_out(stored);
    for (Added& a : added_)
        if (a.slot == slot && a.index > index) --a.index;
    list.erase(list.begin() + (index - 1));
    // Only entries added since need the shifts.
    if (added_.empty()) shifts_.clear();
}

std::vector<std::pair<ObjectKind, int>> ObjectTables::entries_on(int line) const {
    std::vector<std::pair<ObjectKind, int>> found;
    if (!named_built_) build_named();
    std::vector<long long> kept;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        const long long v = line - pieces_[i].offset;
        const long long end = i + 1 < pieces_.size() ? pieces_[i + 1].start : beyond;
        if (v < pieces_[i].start || v >= end) continue;
        const bool counted = v >= 0 && static_cast<std::size_t>(v) < named_.size();
        if ((counted && named_[static_cast<std::size_t>(v)] > 0) || (!counted && odd_lines_)) kept.push_back(v);
    }
    // An entry does name the line (or a line outside the counts is asked
    // about): the kinds' lists are searched for it.
    for (long long v : kept)
        for (std::size_t slot = 0; slot < entries_.size(); ++slot) {
            const auto& list = entries_[slot];
            for (auto at = std::find(list.begin(), list.end(), v); at != list.end();
                 at = std::find(at + 1, list.end(), v)) {
                const int index = static_cast<int>(at - list.begin()) + 1;
                // An added entry may hold the same number by chance, but it is no kept line; the
                // loop over added_ below decides about it.
                if (!added_at(slot, index)) found.emplace_back(object_kinds[slot], index);
            }
        }
    for (const Added& a : added_)
        if (now_of_added(entries_[a.slot][static_cast<std::size_t>(a.index - 1)], a.since) == line)
            found.emplace_back(object_kinds[a.slot], a.index);
    std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) {
        return kind_slot(x.first) != kind_slot(y.first) ? kind_slot(x.first) < kind_slot(y.first) : x.second < y.second;
    });
    return found;
}

void ObjectTables::compose(Shift shift) {
    if (shift.delta == 0 || shift.from > shift.to) return;
    std::vector<Piece> composed;
    composed.reserve(pieces_.size() + 2);
    auto add = [&composed](long long start, long long offset) {
        // Neighbours with equal offsets merge, so shifts that cancel out do not pile up pieces.
        if (!composed.empty() && composed.back().offset == offset) return;
        composed.push_back({start, offset});
    };
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        const auto [start, offset] = pieces_[i];
        const long long end = i + 1 < pieces_.size() ? pieces_[i + 1].start : beyond;
        // The kept lines of this piece that name a line from..to now.
        const long long a = std::max(start, shift.from - offset);
        // `to` is inside the range and b is just past it, hence the + 1. It is added as long long
        // because shift_from passes the largest int as `to`.
        const long long b = std::min(end, static_cast<long long>(shift.to) - offset + 1);
        if (a >= b) {
            add(start, offset);
            continue;
        }
        if (start < a) add(start, offset);
        add(a, offset + shift.delta);
        if (b < end) add(b, offset);
    }
    pieces_ = std::move(composed);
    if (!added_.empty()) shifts_.push_back(shift);
    if (pieces_.size() > most_pieces || shifts_.size() > most_shifts) settle();
}

void ObjectTables::shift_from(int from, int delta) { compose({from, std::numeric_limits<int>::max(), delta}); }

void ObjectTables::shift_range(int from, int to, int delta) { compose({from, to, delta}); }

void ObjectTables::shift_steps(const std::vector<std::pair<int, int>>& steps) {
    // The last first: lines a later step moved lie past every earlier step's
    // line still, so each step finds the lines it means.
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) shift_from(step->first, step->second);
}

std::size_t ObjectTables::memory_bytes() const {
    std::size_t bytes = sizeof(*this) + pieces_.capacity() * sizeof(Piece) + shifts_.capacity() * sizeof(Shift) +
                        added_.capacity() * sizeof(Added) + named_.capacity();
    for (const auto& list : entries_) bytes += list.capacity() * sizeof(int);
    return bytes;
}

// Later lookups still work: the next entries_on counts anew.
void ObjectTables::shrink() const {
    settle();
    named_.clear();
    named_.shrink_to_fit();
    named_built_ = false;
}

// Compares current lines, so two tables that reached the same lines by different shifts are equal.
// Both sides are settled on the way.
bool operator==(const ObjectTables& a, const ObjectTables& b) { return a.lists() == b.lists(); }

} // namespace morvex
