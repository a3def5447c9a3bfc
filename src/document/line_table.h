#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace morvex {

// Every block of a byte store holds this many bytes past its room, zeroed and
// never written, so that a reader of any text in it may load sixteen bytes
// at a time up to the text's end.
constexpr std::size_t readable_past = 16;

// Bytes with room to grow that is not cleared before it is written, so that a
// file can be read straight into it. Moving one hands its memory over.
// share() hands out the memory as it stands, kept alive by whoever holds it
// after the store grows into a new block or is let go.
class ByteStore {
public:
    ByteStore() = default;
    // An empty store in `block` of `capacity` bytes, which it keeps alive as
    // its own memory. Its room is the block but for the last readable_past
    // bytes, which are read past a text and never written, so they are to be
    // readable (memory mapped for the store is, zeroed).
    ByteStore(std::shared_ptr<char[]> block, std::size_t capacity)
        : bytes_(std::move(block)), capacity_(capacity > readable_past ? capacity - readable_past : 0) {}
    ByteStore(const ByteStore& other);
    ByteStore& operator=(const ByteStore& other);
    // A store moved from is empty, not a size over no bytes.
    ByteStore(ByteStore&& other) noexcept
        : bytes_(std::move(other.bytes_)), size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    ByteStore& operator=(ByteStore&& other) noexcept {
        bytes_ = std::move(other.bytes_);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        return *this;
    }
    const char* data() const { return bytes_.get(); }
    char* data() { return bytes_.get(); }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    // Room for `n` bytes in all, exactly.
    void reserve(std::size_t n);
    void append(std::string_view text);
    // `n` more bytes at the end, their values unset: the caller writes them.
    char* extend(std::size_t n) {
        if (size_ + n > capacity_) grow(size_ + n);
        char* at = bytes_.get() + size_;
        size_ += n;
        return at;
    }
    void shrink(std::size_t n) { size_ = n < size_ ? n : size_; }
    void shrink_to_fit() { reserve_exactly(size_); }
    std::shared_ptr<const char[]> share() const { return bytes_; }

private:
    void reserve_exactly(std::size_t n);
    // Room for at least `n` bytes, at least twice the room there is.
    void grow(std::size_t n);
    std::shared_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// An allocator of zeroed memory that leaves an element made with no value as
// the zeros it finds: a table of many entries, most of them empty, is then
// fresh pages from the system that nobody touches until a line is set (the
// tool reads a few hundred lines of a small file into a table of 61001).
template <class T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <class U>
    ZeroedAllocator(const ZeroedAllocator<U>&) {}
    T* allocate(std::size_t n) {
        void* memory = std::calloc(n, sizeof(T));
        if (!memory) throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* p, std::size_t) { std::free(p); }
    // For a T whose T{} is all zero bytes, as a line entry's is.
    template <class U>
    void construct(U*) {}
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const ZeroedAllocator<U>&) const { return true; }
};

// One line of a batch of texts: entry `line` takes bytes [begin, begin + length)
// of the batch's text (which, as the store, holds less than 4 GiB).
struct LineText {
    int line = 0;
    std::uint32_t begin = 0, length = 0;
};

// A fixed number of entries, each a line's bytes, all kept in one store: the
// bytes of the file as it was read, then the texts edits gave lines since. An
// entry is only where its text lies and how long it is, so moving lines up or
// down the table moves eight bytes a line, and no line holds memory of its
// own. A text an edit replaced stays in the store, dead, until the dead bytes
// outweigh the live ones; the store is then rebuilt from the live texts.
//
// A view of a line stays good until the next set() on the table or a fill of
// it: either may rebuild the store.
//
// The store's bytes are never written over once a line holds them: a text is
// added after the others, and a rebuild makes a new store. So the texts of
// some lines can be kept where they lie (KeptTexts), with no copy, for as
// long as the holder wants them, whatever the table does meanwhile.
class LineTable {
    struct Entry {
        std::uint32_t at = 0;     // in base_, or in added_ from base_.size() on
        std::uint32_t length = 0;
    };

public:
    // The size of one entry: what moving a line costs in the table.
    static constexpr std::size_t entry_bytes = sizeof(Entry);

    // Texts that lines of the table held, kept in the stores they lay in.
    class KeptTexts {
    public:
        // The text `place` says, as keep_texts gave it.
        std::string_view text_of(const LineText& place) const {
            const char* from = place.begin < base_size_ ? base_.get() + place.begin
                                                        : added_.get() + (place.begin - base_size_);
            return {from, place.length};
        }

    private:
        friend class LineTable;
        std::shared_ptr<const char[]> base_, added_;
        std::uint32_t base_size_ = 0, added_size_ = 0;
    };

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
    // Each of `lines` takes its text out of `text`, as set() would one by
    // one, but the bytes go into the store in one copy.
    void set_lines(std::span<const LineText> lines, std::string_view text);
    // The same, the store taking `text`'s memory as it is when it holds no
    // added texts yet (after a fill, or a rebuild), instead of copying it.
    void set_lines(std::span<const LineText> lines, ByteStore&& text);
    // Each of `places` takes the text it names in `kept`, the bytes going
    // into the store in one pass; `places` then names where the texts the
    // lines held lie in what this returns, kept there with no copy.
    KeptTexts swap_texts(std::vector<LineText>& places, const KeptTexts& kept);
    // The same with the new texts in `text`, which the store takes as
    // set_lines(lines, ByteStore&&) does.
    KeptTexts swap_texts(std::vector<LineText>& places, ByteStore&& text);
    void clear(int i) { entries_[static_cast<size_t>(i)] = Entry{}; }
    // No entry above this one was ever set to a text since the table was
    // made or filled: a walk up the table can stop here, as every entry above
    // is empty.
    int high_water() const { return high_; }
    // Entries first..first+count-1 are copied to to..to+count-1, as memmove
    // copies; those of them that are not overwritten keep their texts, so the
    // caller sets or clears what it wants gone.
    void move(int first, int count, int to);
    // The bytes the table holds: its entries and its store, dead bytes included.
    std::size_t memory_bytes() const;

    friend bool operator==(const LineTable& a, const LineTable& b);

    // Fills entries 1..n with lines split out of bytes that are read straight
    // into a new store, so that a file's bytes are copied once. Entries from
    // n + 1 on become empty.
    class Fill {
    public:
        Fill(LineTable& table, std::size_t expected_bytes);
        // The store the bytes go into; a line is a range of it.
        ByteStore& bytes() { return store_; }
        // Entry i (1 up to the table's size) is to be bytes [start, start + length).
        void line(int i, std::size_t start, std::size_t length) {
            table_.entries_[static_cast<size_t>(i)] = {static_cast<std::uint32_t>(start),
                                                       static_cast<std::uint32_t>(length)};
        }
        // Entries 1..count become the lines given, the others empty; the
        // table takes the store.
        void finish(int count);

    private:
        // The table's entries are written as lines are found; until finish()
        // the table is read by nobody.
        LineTable& table_;
        ByteStore store_;
    };

private:
    std::string_view text_of(Entry e) const {
        const char* from = e.at < base_.size() ? base_.data() + e.at : added_.data() + (e.at - base_.size());
        return {from, e.length};
    }
    // Adds `text` to the store (rebuilding it first when the dead bytes call
    // for it) and returns where it lies. The entries it replaces are cleared.
    std::uint32_t store(std::string_view text);
    // Rebuilds the store first when the dead bytes call for it, before `n`
    // more bytes are added.
    void make_room(std::size_t n);
    // Clears the entries of `lines`, which are about to take new texts.
    void clear_lines(std::span<const LineText> lines);
    // The stores as they stand, kept.
    KeptTexts kept_stores() const;
    // Each line of `places` takes bytes [at + begin, at + begin + length) of
    // the store, and `places` is given where its text lay before.
    void swap_entries(std::vector<LineText>& places, std::uint32_t at);
    // Entries of `lines` take their texts from bytes added at `at`.
    void place_lines(std::span<const LineText> lines, std::uint32_t at);
    // Whether `text` lies in the store, so that growing the store would move it.
    bool inside_store(std::string_view text) const;
    // Rebuilds the store from the live texts, with `spare` bytes of room for
    // texts to come.
    void compact(std::size_t spare = 0);
    // Sets the store's size at which dead bytes are next looked for, from the
    // live bytes it holds now.
    void plan_next_check(std::size_t live);

    static_assert(std::is_trivially_copyable_v<Entry>);
    // The entries that ever held a text since the table was made or filled.
    std::span<const Entry> used_entries() const {
        return std::span<const Entry>(entries_).first(std::min(entries_.size(), static_cast<std::size_t>(high_) + 1));
    }

    std::vector<Entry, ZeroedAllocator<Entry>> entries_;
    ByteStore base_;
    ByteStore added_;
    std::size_t check_at_ = 0;
    int high_ = 0;
};

} // namespace morvex
