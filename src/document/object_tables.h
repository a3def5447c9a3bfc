#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "object_kind.h"

namespace morvex {

// Per kind, the line indices of its objects: entry n (1-based) names the line
// of object n, whose icon has the same index. A scan lists them in file order;
// an insert or a kill frenzy adds its objects at the end of their kind's list,
// wherever their lines go, so after an edit the order is the order the objects
// came in, not always the file's.
//
// Lines move at every insert or removal above an object, and a big level has
// tens of thousands of entries: writing the move into each of them would cost
// as much as moving the line table itself. So a shift is not written into the
// entries. An entry keeps the line it named when the entries were last brought
// up to date (its kept line), and the tables keep the shifts since as a step
// function from a kept line to the line it names now, a few pieces long. An
// entry added since then keeps the line it was added with and the shifts made
// after it. A shift, an entry added or taken out then costs about the move of
// the kind's entries after it; once the pieces or the entries added pile up,
// or when a kind's whole list is asked for, every entry is brought up to date
// in one pass. So a const lookup may write the tables' own fields: two threads
// may not share one set of tables without a copy each.
class ObjectTables {
public:
    using Lists = std::array<std::vector<int>, kind_count>;

    ObjectTables() = default;
    explicit ObjectTables(Lists lists) : entries_(std::move(lists)) {}

    int count(ObjectKind kind) const { return static_cast<int>(entries_[kind_slot(kind)].size()); }
    int line_of(ObjectKind kind, int index) const;
    // Whether object `index` of `kind` exists.
    bool has(ObjectKind kind, int index) const { return index >= 1 && index <= count(kind); }
    // The kind's lines in index order. Brings every entry up to date first
    // (one pass over the entries when shifts are pending).
    const std::vector<int>& of(ObjectKind kind) const;
    // The same, to be changed by the caller.
    std::vector<int>& of(ObjectKind kind);
    // Every kind's lines, up to date.
    const Lists& lists() const;
    void clear() { *this = ObjectTables(); }
    // Entry `index` (1 up to count + 1) of the kind becomes `line`; the entries
    // from there on move down one index.
    void insert_entry(ObjectKind kind, int index, int line);
    // Entry `index` of the kind goes; later entries move up one index.
    void erase_entry(ObjectKind kind, int index);
    // The entries naming `line`, by kind in the loaders' order and by index.
    std::vector<std::pair<ObjectKind, int>> entries_on(int line) const;

    // Every entry naming line `from` or a later one moves by `delta`, so it
    // still names its object's line after lines were inserted or removed.
    void shift_from(int from, int delta);
    // Every entry naming a line from..to moves by `delta`.
    void shift_range(int from, int to, int delta);
    // shift_from(from, delta) for each step, the steps' `from` counted on the
    // lines as they are before any of them, in increasing order, and no
    // `delta` below 0.
    void shift_steps(const std::vector<std::pair<int, int>>& steps);

    // The bytes the tables hold.
    std::size_t memory_bytes() const;
    // Lets go of what only speeds up a lookup (for tables kept aside).
    void shrink() const;

    friend bool operator==(const ObjectTables& a, const ObjectTables& b);

private:
    // Kept lines from `start` up to the next piece's start name kept + offset now.
    struct Piece {
        long long start;
        long long offset;
    };
    struct Shift {
        int from, to, delta;
    };
    // Entry `index` of kind `slot` was added after the first `since` shifts of shifts_.
    struct Added {
        std::size_t slot;
        int index;
        std::size_t since;
    };

    bool settled() const { return pieces_.size() == 1 && pieces_[0].offset == 0 && added_.empty(); }
    void settle() const;
    long long now_of_kept(long long kept) const;
    int now_of_added(int line, std::size_t since) const;
    const Added* added_at(std::size_t slot, int index) const;
    void compose(Shift shift);
    void build_named() const;
    void count_out(int kept) const;

    // The entries, each its kept line (or, added since, the line it was added with).
    mutable Lists entries_;
    mutable std::vector<Piece> pieces_{{Piece{-(1LL << 40), 0}}};
    // The shifts since the first entry in added_ was added (only these need them).
    mutable std::vector<Shift> shifts_;
    mutable std::vector<Added> added_;
    // Per kept line, how many kept entries name it (255: that many or more),
    // built when first wanted; `odd_lines_`: a kept line lies outside it.
    mutable std::vector<std::uint8_t> named_;
    mutable bool named_built_ = false;
    mutable bool odd_lines_ = false;
};

} // namespace morvex
