#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// The lines of one part of a level (its objects or its statements) holding
// each number, gathered as the checker reads the level's lines and asked
// about once every line is in. Nearly every number of a level is a whole
// number from 0 to 32767 held by one line: those go into a table of the
// first line holding each, as large as the largest number held needs. A
// later line holding the same number,
// and every other number (negative, fractional, past 32767), are kept apart
// in file order.
namespace morvex::check_detail {

// Room for the first line holding each number 0..32767, shared by the
// levels of a check one after the other: each hands it back zeroed. It grows
// with the largest number held, so that a small level takes a page or two.
class FirstLines {
public:
    static constexpr std::size_t size = 32768;

    FirstLines() = default;
    FirstLines(const FirstLines&) = delete;
    FirstLines& operator=(const FirstLines&) = delete;
    ~FirstLines() { std::free(words_); }

    // [n]: twice the first line holding n, plus 1 when that line's number
    // counts for duplicates; 0 when no line holds n. Room for n is made.
    std::uint32_t* words_for(std::size_t n) {
        if (n >= room_) grow(n);
        return words_;
    }
    // The word of n, 0 where there is no room for it yet.
    std::uint32_t word(std::size_t n) const { return n < room_ ? words_[n] : 0; }
    std::uint32_t* words() { return words_; }

private:
    void grow(std::size_t n) {
        std::size_t room = room_ ? room_ : 1024;
        while (room <= n) room *= 2;
        room = std::min(room, size);
        auto* grown = static_cast<std::uint32_t*>(std::realloc(words_, room * sizeof *words_));
        if (!grown) throw std::bad_alloc();
        std::memset(grown + room_, 0, (room - room_) * sizeof *grown);
        words_ = grown;
        room_ = room;
    }

    std::uint32_t* words_ = nullptr;
    std::size_t room_ = 0;
};

class NumberHolders {
public:
    struct Held {
        double number;
        int line;
        bool counts; // plain digits the game reads exactly: may be a duplicate
    };

    explicit NumberHolders(FirstLines& room) : room_(room) {}
    NumberHolders(const NumberHolders&) = delete;
    NumberHolders& operator=(const NumberHolders&) = delete;
    ~NumberHolders() { clear(); }

    // A whole number from 0 to 32767 (the cast is exact in that range).
    static bool small(double n) { return n >= 0 && n < 32768 && static_cast<double>(static_cast<int>(n)) == n; }

    // Lines come in file order.
    void hold(double number, int line, bool counts) {
        if (small(number)) return hold_small(static_cast<std::size_t>(number), line, counts);
        // A number that is no number is held by nothing it could be asked for.
        if (!std::isnan(number)) others_.push_back({number, line, counts});
    }
    // The same for a whole number n below FirstLines::size.
    [[gnu::always_inline]] void hold_small(std::size_t n, int line, bool counts) {
        std::uint32_t* first = room_.words_for(n);
        if (first[n]) return hold_again(n, line, counts);
        first[n] = static_cast<std::uint32_t>(line) << 1 | (counts ? 1u : 0u);
        low_ = std::min(low_, n);
        high_ = std::max(high_, n + 1);
    }

    // Once every line is in: sorts what was kept apart and finds the numbers
    // that two lines or more hold.
    void index() {
        std::stable_sort(later_.begin(), later_.end(), [](const Held& a, const Held& b) { return a.number < b.number; });
        std::sort(others_.begin(), others_.end(),
                  [](const Held& a, const Held& b) { return a.number < b.number || (a.number == b.number && a.line < b.line); });
        repeated_.clear();
        for (size_t k = 0; k < later_.size(); ++k)
            if (k == 0 || later_[k].number != later_[k - 1].number) repeated_.push_back(later_[k].number);
        for (size_t k = 1; k < others_.size(); ++k)
            if (others_[k].number == others_[k - 1].number && (k == 1 || others_[k - 2].number != others_[k].number))
                repeated_.push_back(others_[k].number);
        std::sort(repeated_.begin(), repeated_.end());
    }

    // The numbers two lines or more hold, ascending (after index()).
    const std::vector<double>& repeated() const { return repeated_; }

    // The first line holding `number`, or 0.
    int first(double number) const {
        if (small(number)) return static_cast<int>(room_.word(static_cast<std::size_t>(number)) >> 1);
        if (std::isnan(number)) return 0;
        const auto at = lower_bound(others_, number);
        return at != others_.end() && at->number == number ? at->line : 0;
    }

    // The holders of `number`, in file order, handed to `each(held)` (after index()).
    template <class Each>
    void of(double number, Each&& each) const {
        if (std::isnan(number)) return;
        if (!small(number)) {
            for (auto at = lower_bound(others_, number); at != others_.end() && at->number == number; ++at) each(*at);
            return;
        }
        const std::uint32_t word = room_.word(static_cast<std::size_t>(number));
        if (!word) return;
        each(Held{number, static_cast<int>(word >> 1), (word & 1) != 0});
        for (auto at = lower_bound(later_, number); at != later_.end() && at->number == number; ++at) each(*at);
    }

    // Forgets every line, the table's words handed back zeroed.
    void clear() {
        if (high_ > low_) std::memset(room_.words() + low_, 0, (high_ - low_) * sizeof(std::uint32_t));
        low_ = FirstLines::size;
        high_ = 0;
        later_.clear();
        others_.clear();
        repeated_.clear();
    }

private:
    [[gnu::noinline]] void hold_again(std::size_t n, int line, bool counts) {
        later_.push_back({static_cast<double>(n), line, counts});
    }

    static std::vector<Held>::const_iterator lower_bound(const std::vector<Held>& held, double number) {
        return std::lower_bound(held.begin(), held.end(), number,
                                [](const Held& h, double n) { return h.number < n; });
    }

    FirstLines& room_;
    std::size_t low_ = FirstLines::size, high_ = 0; // the words set: [low_, high_)
    std::vector<Held> later_;    // small numbers held again; by number, then file order, after index()
    std::vector<Held> others_;   // every other number; by number, then line, after index()
    std::vector<double> repeated_;
};

} // namespace morvex::check_detail
