#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvex {

// A fixed number of entries, each a line's bytes, all kept in one store: the
// bytes of the file as it was read, then the texts edits gave lines since. An
// entry is only where its text lies and how long it is, so moving lines up or
// down the table moves eight bytes a line, and no line holds memory of its
// own. A text an edit replaced stays in the store, dead, until the dead bytes
// outweigh the live ones; the store is then rebuilt from the live texts.
//
// A view of a line stays good until the next set() on the table or a fill of
// it: either may rebuild the store.
class LineTable {
    struct Entry {
        std::uint32_t at = 0;     // in base_, or in added_ from base_.size() on
        std::uint32_t length = 0;
    };

public:
    explicit LineTable(int size = 0);
    LineTable(const LineTable& other);
    LineTable& operator=(const LineTable& other);
    LineTable(LineTable&& other) noexcept;
    LineTable& operator=(LineTable&& other) noexcept;
    ~LineTable();

    int size() const { return static_cast<int>(entries_.size()); }
    std::string_view operator[](int i) const { return text_of(entries_[static_cast<size_t>(i)]); }
    // Copies of entries first..end-1.
    std::vector<std::string> texts(int first, int end) const;

    void set(int i, std::string_view text);
    void clear(int i) { entries_[static_cast<size_t>(i)] = Entry{}; }
    // Entries first..first+count-1 are copied to to..to+count-1, as memmove
    // copies; those of them that are not overwritten keep their texts, so the
    // caller sets or clears what it wants gone.
    void move(int first, int count, int to);
    // The bytes the table holds: its entries and its store, dead bytes included.
    std::size_t memory_bytes() const;

    friend bool operator==(const LineTable& a, const LineTable& b);

    // Fills entries 1..n with lines split out of bytes that are read straight
    // into a new store, so that a file's bytes are copied once. Entries from
    // n + 1 on keep their texts.
    class Fill {
    public:
        Fill(LineTable& table, std::size_t expected_bytes);
        // The store the bytes go into; a line is a range of it.
        std::string& bytes() { return store_; }
        // Entry i (1, 2, ... in turn) is to be bytes [start, start + length).
        void line(int i, std::size_t start, std::size_t length);
        // Entries 1..count become the lines given, the others keep theirs; the
        // table takes the store.
        void finish(int count);

    private:
        LineTable& table_;
        std::string store_;
        std::vector<Entry> lines_; // entry i at i - 1
    };

private:
    std::string_view text_of(Entry e) const {
        const char* from = e.at < base_.size() ? base_.data() + e.at : added_.data() + (e.at - base_.size());
        return {from, e.length};
    }
    // Whether `text` lies in the store, so that growing the store would move it.
    bool inside_store(std::string_view text) const;
    // Rebuilds the store from the live texts, with `spare` bytes of room for
    // texts to come.
    void compact(std::size_t spare = 0);
    // Sets the store's size at which dead bytes are next looked for, from the
    // live bytes it holds now.
    void plan_next_check(std::size_t live);

    std::vector<Entry> entries_;
    std::string base_;
    std::string added_;
    std::size_t check_at_ = 0;
};

} // namespace morvex
