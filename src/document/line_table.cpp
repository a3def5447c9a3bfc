#include "line_table.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace morvex {

namespace {

// The least room for texts to come before the store is looked at again, so
// that a small table is not rebuilt at every edit.
constexpr std::size_t least_room = 64 * 1024;
#ifdef MORVEX_LINE_VIEW_CHECK
constexpr std::size_t view_check_bytes = 4 * 1024;
#endif
constexpr std::size_t most_store = std::numeric_limits<std::uint32_t>::max();

} // namespace

ByteStore::ByteStore(const ByteStore& other) {
    reserve_exactly(other.size_);
    append(std::string_view(other.data(), other.size_));
}

ByteStore& ByteStore::operator=(const ByteStore& other) {
    if (this != &other) *this = ByteStore(other);
    return *this;
}

void ByteStore::reserve(std::size_t n) {
    if (n > capacity_) reserve_exactly(n);
}

void ByteStore::reserve_exactly(std::size_t n) {
    if (n == capacity_) return;
    std::shared_ptr<char[]> moved(n ? new char[n + readable_past] : nullptr);
    if (n) std::memset(moved.get() + n, 0, readable_past);
    if (size_) std::memcpy(moved.get(), bytes_.get(), size_);
    bytes_ = std::move(moved);
    capacity_ = n;
}

void ByteStore::grow(std::size_t n) { reserve_exactly(std::max(n, 2 * capacity_)); }

void ByteStore::append(std::string_view text) {
    if (text.empty()) return;
    std::memcpy(extend(text.size()), text.data(), text.size());
}

LineTable::LineTable(int size) : entries_(static_cast<size_t>(size)) { plan_next_check(0); }

LineTable::LineTable(const LineTable& other) : entries_(other.entries_.size()), high_(other.high_) {
    std::size_t live = 0;
    for (const Entry& e : other.used_entries()) live += e.length;
    base_.reserve(live);
    for (size_t i = 0; i < other.used_entries().size(); ++i) {
        const std::string_view text = other.text_of(other.entries_[i]);
        entries_[i] = {static_cast<std::uint32_t>(base_.size()), static_cast<std::uint32_t>(text.size())};
        base_.append(text);
    }
    plan_next_check(live);
}

LineTable& LineTable::operator=(const LineTable& other) {
    if (this != &other) *this = LineTable(other);
    return *this;
}

LineTable::LineTable(LineTable&& other) noexcept = default;
LineTable& LineTable::operator=(LineTable&& other) noexcept = default;
LineTable::~LineTable() = default;

std::vector<std::string> LineTable::texts(int first, int end) const {
    std::vector<std::string> copies;
    copies.reserve(static_cast<size_t>(std::max(0, end - first)));
    for (int i = first; i < end; ++i) copies.emplace_back((*this)[i]);
    return copies;
}

bool LineTable::inside_store(std::string_view text) const {
    auto within = [&text](const ByteStore& store) {
        return !store.empty() && std::less_equal<const char*>()(store.data(), text.data()) &&
               std::less<const char*>()(text.data(), store.data() + store.size());
    };
    return within(base_) || within(added_);
}

void LineTable::set(int i, std::string_view text) {
    Entry& entry = entries_[static_cast<size_t>(i)];
    entry = Entry{};
    if (text.empty()) return;
    high_ = std::max(high_, i);
    // A text taken from the table itself is copied first: growing the store
    // could move it away under the copy.
    std::string own;
    if (inside_store(text)) {
        own.assign(text);
        text = own;
    }
    entry = {store(text), static_cast<std::uint32_t>(text.size())};
}

void LineTable::clear_lines(std::span<const LineText> lines) {
    for (const LineText& l : lines) entries_[static_cast<size_t>(l.line)] = Entry{};
}

void LineTable::place_lines(std::span<const LineText> lines, std::uint32_t at) {
    for (const LineText& l : lines) {
        if (l.length == 0) continue;
        entries_[static_cast<size_t>(l.line)] = {at + l.begin, l.length};
        high_ = std::max(high_, l.line);
    }
}

void LineTable::set_lines(std::span<const LineText> lines, std::string_view text) {
    clear_lines(lines);
    std::string own;
    if (inside_store(text)) {
        own.assign(text);
        text = own;
    }
    place_lines(lines, store(text));
}

void LineTable::set_lines(std::span<const LineText> lines, ByteStore&& text) {
    clear_lines(lines);
    make_room(text.size());
    if (!added_.empty()) {
        place_lines(lines, store(std::string_view(text.data(), text.size())));
        return;
    }
    const auto at = static_cast<std::uint32_t>(base_.size());
    added_ = std::move(text);
    place_lines(lines, at);
}

LineTable::KeptTexts LineTable::kept_stores() const {
    KeptTexts kept;
    kept.base_ = base_.share();
    kept.added_ = added_.share();
    kept.base_size_ = static_cast<std::uint32_t>(base_.size());
    kept.added_size_ = static_cast<std::uint32_t>(added_.size());
    return kept;
}

void LineTable::swap_entries(std::vector<LineText>& places, std::uint32_t at) {
    for (LineText& l : places) {
        Entry& entry = entries_[static_cast<size_t>(l.line)];
        const Entry old = entry;
        entry = l.length ? Entry{at + l.begin, l.length} : Entry{};
        if (l.length) high_ = std::max(high_, l.line);
        l.begin = old.at;
        l.length = old.length;
    }
    // The texts replaced are dead in the store now: a rebuild, if one is due,
    // leaves them out.
    make_room(0);
}

LineTable::KeptTexts LineTable::swap_texts(std::vector<LineText>& places, const KeptTexts& kept) {
    // Texts kept from the stores the table still has lie where they lay (the
    // stores only grow): the entries can name them again, with no copy. This
    // is Undo and Redo of a step with no rebuild of the store since.
    if (kept.base_.get() == base_.data() && kept.base_size_ == base_.size() &&
        (kept.added_size_ == 0 || kept.added_.get() == added_.data())) {
        KeptTexts held = kept_stores();
        swap_entries(places, 0);
        return held;
    }
    std::size_t bytes = 0;
    for (const LineText& l : places) bytes += l.length;
    if (base_.size() + added_.size() + bytes > most_store) make_room(bytes);
    KeptTexts held = kept_stores();
    const auto at = static_cast<std::uint32_t>(base_.size() + added_.size());
    char* const out = bytes ? added_.extend(bytes) : nullptr;
    // Each place is made to name the text's bytes in the store, from `at`.
    std::uint32_t used = 0;
    for (LineText& l : places) {
        if (l.length == 0) continue;
        std::memcpy(out + used, kept.text_of(l).data(), l.length);
        l.begin = used;
        used += l.length;
    }
    swap_entries(places, at);
    return held;
}

LineTable::KeptTexts LineTable::swap_texts(std::vector<LineText>& places, ByteStore&& text) {
    if (base_.size() + added_.size() + text.size() > most_store) make_room(text.size());
    KeptTexts held = kept_stores();
    const auto at = static_cast<std::uint32_t>(base_.size() + added_.size());
    if (added_.empty()) added_ = std::move(text);
    else added_.append(std::string_view(text.data(), text.size()));
    swap_entries(places, at);
    return held;
}

void LineTable::make_room(std::size_t n) {
#ifdef MORVEX_LINE_VIEW_CHECK
    // Every set on a small table rebuilds the store, so that a view of a line
    // kept across an edit reads freed memory at once and the address
    // sanitizer names it. A large table keeps the usual rule: rebuilding it
    // at every set would make the tests of full files take hours.
    if (base_.size() + added_.size() < view_check_bytes) compact(n);
    else
#endif
    if (base_.size() + added_.size() + n > check_at_) {
        std::size_t live = 0;
        for (const Entry& e : used_entries()) live += e.length;
        // Rebuilt once the dead bytes outweigh the live ones, so that the
        // store stays within twice its texts and each byte is rebuilt a
        // bounded number of times.
        if (base_.size() + added_.size() > 2 * live + least_room) compact(n);
        else plan_next_check(live);
    }
    if (base_.size() + added_.size() + n > most_store) compact(n);
    if (base_.size() + added_.size() + n > most_store)
        throw std::length_error("the mission's lines hold more than 4 GiB");
}

std::uint32_t LineTable::store(std::string_view text) {
    make_room(text.size());
    const auto at = static_cast<std::uint32_t>(base_.size() + added_.size());
    added_.append(text);
    return at;
}

void LineTable::move(int first, int count, int to) {
    if (count <= 0 || first == to) return;
    // The entries above the high-water mark are empty: only those up to it
    // move. Moved up, the empty ones would land above the mark, where the
    // entries are empty already; moved down, the places they would empty are
    // cleared.
    const int moved = std::clamp(high_ - first + 1, 0, count);
    std::memmove(entries_.data() + to, entries_.data() + first, static_cast<size_t>(moved) * sizeof(Entry));
    if (to < first)
        for (int i = to + moved; i < std::min(to + count, high_ + 1); ++i) entries_[static_cast<size_t>(i)] = Entry{};
    // Moved up, the highest text moved goes up with it.
    if (to > first && moved > 0) high_ = std::max(high_, first + moved - 1 + (to - first));
}

std::size_t LineTable::memory_bytes() const {
    return entries_.capacity() * sizeof(Entry) + base_.capacity() + added_.capacity();
}

bool operator==(const LineTable& a, const LineTable& b) {
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

void LineTable::compact(std::size_t spare) {
    std::size_t live = 0;
    for (const Entry& e : used_entries()) live += e.length;
    ByteStore rebuilt;
    rebuilt.reserve(live);
    for (Entry& e : std::span<Entry>(entries_).first(used_entries().size())) {
        if (e.length == 0) {
            e = Entry{};
            continue;
        }
        const std::string_view text = text_of(e);
        e.at = static_cast<std::uint32_t>(rebuilt.size());
        rebuilt.append(text);
    }
    base_ = std::move(rebuilt);
    added_ = ByteStore();
    added_.reserve(spare);
    plan_next_check(live);
}

void LineTable::plan_next_check(std::size_t live) {
    check_at_ = base_.size() + added_.size() + std::max(live, least_room);
}

LineTable::Fill::Fill(LineTable& table, std::size_t expected_bytes) : table_(table) { store_.reserve(expected_bytes); }

void LineTable::Fill::finish(int count) {
    auto& entries = table_.entries_;
    count = std::min(count, static_cast<int>(entries.size()) - 1);
    // The bytes past the lines (the rest of a chunk read beyond the last line
    // kept) are not wanted.
    const Entry last = count > 0 ? entries[static_cast<size_t>(count)] : Entry{};
    store_.shrink(static_cast<size_t>(last.at) + last.length);
    // Nothing of what the table held before stays: above the lines read, only
    // the entries that ever held a text need clearing.
    if (!entries.empty()) entries[0] = Entry{};
    const int top = std::min(table_.high_, static_cast<int>(entries.size()) - 1);
    for (int i = count + 1; i <= top; ++i) entries[static_cast<size_t>(i)] = Entry{};
    if (store_.capacity() > store_.size() + store_.size() / 8 + least_room) store_.shrink_to_fit();
    table_.base_ = std::move(store_);
    table_.added_ = ByteStore();
    table_.high_ = count;
    table_.plan_next_check(table_.base_.size());
}

} // namespace morvex
