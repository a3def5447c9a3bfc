#include "line_cut.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define MORVEX_CUT_MARKS 1
#else
#define MORVEX_CUT_MARKS 0
#endif

#include "script_format.h"

namespace morvex::script_cut {

namespace {

// What a byte is to the cut, outside comments.
enum Class : std::uint8_t {
    plain,       // part of a word
    space,       // ' '
    blank,       // tab, carriage return, the end-of-file byte 0x1A
    line_feed,   // a blank, and noted
    open_brace,  // opens a comment
    open_paren,
    close_paren,
    comma,
    bracket,     // '['
};

struct Classes {
    std::array<Class, 256> of{};
    constexpr Classes() {
        for (auto& c : of) c = plain;
        of[' '] = space;
        of['\t'] = blank;
        of['\r'] = blank;
        of[0x1A] = blank;
        of['\n'] = line_feed;
        of['{'] = open_brace;
        of['('] = open_paren;
        of[')'] = close_paren;
        of[','] = comma;
        of['['] = bracket;
    }
};
constexpr Classes classes;

// The five kinds' keywords: PARKED, PLAYER (6), POWERUP, TRIGGER (7), FUTURECAR (9).
std::uint8_t kind_of_word(const char* word, std::uint32_t n) {
    const auto bit = [](ObjectKind kind) { return static_cast<std::uint8_t>(1u << kind_slot(kind)); };
    const auto is = [word](const char* keyword, std::size_t size) { return std::memcmp(word, keyword, size) == 0; };
    switch (n) {
    case 6:
        if (is("PARKED", 6)) return bit(ObjectKind::parked_car);
        if (is("PLAYER", 6)) return bit(ObjectKind::player);
        return 0;
    case 7:
        if (is("POWERUP", 7)) return bit(ObjectKind::powerup);
        if (is("TRIGGER", 7)) return bit(ObjectKind::trigger);
        return 0;
    case 9: return is("FUTURECAR", 9) ? bit(ObjectKind::future_car) : 0;
    default: return 0;
    }
}

class Cutter {
public:
    Cutter(std::string_view line, bool objects, LineCut& cut)
        : s_(line.data()), n_(static_cast<std::uint32_t>(line.size())), objects_(objects), cut_(cut) {}

    void run(bool open_before) {
        if (open_before && !skip_comment(0)) return;
        bool after_space = open_before; // the byte before i is a space of the text outside comments
        while (i_ < n_) {
            // Spaces and words are nearly every byte; the rest is asked about apart.
            const Class c = class_at(i_);
            if (c == space) {
                after_space = true;
                ++i_;
                continue;
            }
            if (c != plain) {
                const Step step = other(c, after_space);
                if (step == Step::stop) return;
                if (step == Step::moved) continue;
            }
            read_word(after_space);
            after_space = false;
        }
    }

private:
    enum class Step { word, moved, stop };

    // A byte that is neither a space nor plain: a blank, a comment or the
    // co-ordinates are gone past; a mark starts a word. Stop: a comment stays
    // open past the line's end.
    Step other(Class c, bool& after_space) {
        switch (c) {
        case blank:
            after_space = false;
            ++i_;
            return Step::moved;
        case line_feed:
            cut_.has_line_feed = true;
            after_space = false;
            ++i_;
            return Step::moved;
        case open_brace:
            if (!skip_comment(i_ + 1)) return Step::stop;
            after_space = true; // a comment reads as spaces
            return Step::moved;
        case open_paren:
            if (!objects_ || cut_.open != none) return Step::word;
            if (!read_coordinates()) return Step::stop;
            after_space = false;
            return Step::moved;
        default:
            return Step::word;
        }
    }

    Class class_at(std::uint32_t i) const { return classes.of[static_cast<unsigned char>(s_[i])]; }

    // Bytes from `from` on lie inside a comment, up to the "}" closing it.
    // False when none does: the comment stays open past the line's end.
    bool skip_comment(std::uint32_t from) {
        cut_.has_comment = true;
        const auto* close = static_cast<const char*>(from < n_ ? std::memchr(s_ + from, '}', n_ - from) : nullptr);
        const std::uint32_t end = close ? static_cast<std::uint32_t>(close - s_) : n_;
        if (end > from && std::memchr(s_ + from, '\n', end - from)) cut_.has_line_feed = true;
        if (!close) {
            i_ = n_;
            cut_.open_after = true;
            return false;
        }
        i_ = end + 1;
        return true;
    }

    // A mark that some byte of a word may be: noted, and the word goes on.
    void note(Class c) {
        if (c == comma) cut_.has_comma = true;
        else if (c == bracket) cut_.has_bracket = true;
        if ((c == comma || c == close_paren) && objects_ && cut_.open == none) early_ = true;
    }

    void read_word(bool after_space) {
        cut_.has_ink = true;
        const std::uint32_t start = i_;
        note(class_at(i_));
        for (++i_; i_ < n_; ++i_) {
            const Class c = class_at(i_);
            if (c == plain) continue;
            if (c == comma || c == bracket || c == close_paren) {
                note(c);
                continue;
            }
            // The first "(" of an object line ends the word before it.
            if (c == open_paren && !(objects_ && cut_.open == none)) continue;
            break;
        }
        words_->add(start, i_);
        // A kind's keyword stands between two spaces (a comment reads as spaces).
        if (objects_ && after_space && i_ < n_ && (s_[i_] == ' ' || s_[i_] == '{'))
            cut_.kinds |= kind_of_word(s_ + start, i_ - start);
    }

    // From the first "(" through the ")" after it. False when a comment
    // opened there stays open past the line's end.
    bool read_coordinates() {
        cut_.has_ink = true;
        cut_.open = i_;
        cut_.plain_coordinates = !early_;
        for (++i_; i_ < n_;) {
            const Class c = class_at(i_);
            if (c == plain) {
                ++i_;
                continue;
            }
            switch (c) {
            case close_paren:
                cut_.close = i_++;
                words_ = &cut_.tail;
                return true;
            case comma: cut_.has_comma = true; break;
            case bracket: cut_.has_bracket = true; break;
            case line_feed: cut_.has_line_feed = true; break;
            case space: cut_.kinds_unsure = true; break;
            case open_brace:
                cut_.kinds_unsure = true;
                if (!skip_comment(i_ + 1)) return false;
                continue;
            default: break;
            }
            ++i_;
        }
        return true;
    }

    const char* s_;
    std::uint32_t n_;
    bool objects_;
    LineCut& cut_;
    std::uint32_t i_ = 0;
    bool early_ = false; // a "," or ")" before the first "("
    Words* words_ = &cut_.head;
};

#if MORVEX_CUT_MARKS
// The bytes of a line of 16 to 64 bytes that the cut asks about, a bit for
// each byte, found sixteen bytes at a time.
struct Marks {
    std::uint64_t space = 0, blank = 0, line_feed = 0, brace = 0, open = 0, close = 0, comma = 0, bracket = 0;
};

// Calls `block(v, from)` for each sixteen bytes of the line: the last block
// ends at the line's end, over bytes seen already.
template <class Block>
void for_blocks(const char* s, std::uint32_t n, Block&& block) {
    for (std::uint32_t at = 0; at < n; at += 16) {
        const std::uint32_t from = std::min(at, n - 16);
        block(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + from)), from);
    }
}

std::uint64_t bits_at(__m128i hits, std::uint32_t from) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits))) << from;
}

Marks marks_of(const char* s, std::uint32_t n) {
    Marks m;
    // Blanks but the space, line feeds, braces and brackets are rare in a
    // level's lines: one look tells whether the line holds any of them. The
    // tab, the carriage return, the line feed and the end-of-file byte lie
    // below 0x20, and so, to a compare of signed bytes, does every byte from
    // 0x80 up, which sends a line with such a byte the longer way, no more.
    std::uint64_t rare = 0;
    for_blocks(s, n, [&](__m128i v, std::uint32_t from) {
        const auto is = [v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
        m.space |= bits_at(is(' '), from);
        m.open |= bits_at(is('('), from);
        m.close |= bits_at(is(')'), from);
        m.comma |= bits_at(is(','), from);
        rare |= bits_at(_mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)), _mm_or_si128(is('{'), is('['))), from);
    });
    if (!rare) return m;
    for_blocks(s, n, [&](__m128i v, std::uint32_t from) {
        const auto is = [v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
        m.blank |= bits_at(_mm_or_si128(_mm_or_si128(is('\t'), is('\r')), is('\x1A')), from);
        m.line_feed |= bits_at(is('\n'), from);
        m.brace |= bits_at(is('{'), from);
        m.bracket |= bits_at(is('['), from);
    });
    return m;
}

// The cut of a line without comments from its marks: what Cutter finds a
// byte at a time, from the bits. The words are the runs of bytes that are no
// blanks; of an object line those before its first "(" and after the first
// ")" after that.
class MarkedCut {
public:
    MarkedCut(const char* s, std::uint32_t n, bool objects, const Marks& m, LineCut& cut)
        : s_(s), n_(n), objects_(objects), m_(m), cut_(cut) {}

    void run() {
        const std::uint64_t all = n_ == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n_) - 1;
        const std::uint64_t ink = ~(m_.space | m_.blank | m_.line_feed) & all;
        cut_.has_ink = ink != 0;
        cut_.has_comma = m_.comma != 0;
        cut_.has_bracket = m_.bracket != 0;
        cut_.has_line_feed = m_.line_feed != 0;
        if (!objects_ || !m_.open) {
            add_words(ink, cut_.head);
            return;
        }
        const auto open = static_cast<std::uint32_t>(std::countr_zero(m_.open));
        const std::uint64_t before = (std::uint64_t{1} << open) - 1;
        const std::uint64_t after_open = ~before << 1;
        cut_.open = open;
        cut_.plain_coordinates = ((m_.comma | m_.close) & before) == 0;
        add_words(ink & before, cut_.head);
        const std::uint64_t closing = m_.close & after_open;
        if (!closing) {
            cut_.kinds_unsure = (m_.space & after_open) != 0;
            return;
        }
        const auto close = static_cast<std::uint32_t>(std::countr_zero(closing));
        cut_.close = close;
        const std::uint64_t through_close = (std::uint64_t{2} << close) - 1;
        cut_.kinds_unsure = (m_.space & after_open & through_close) != 0;
        add_words(ink & ~through_close, cut_.tail);
    }

private:
    // Each run of set bits is a word; on an object line a kind's keyword
    // stands between two spaces.
    void add_words(std::uint64_t bits, Words& words) {
        std::uint64_t starts = bits & ~(bits << 1), lasts = bits & ~(bits >> 1);
        while (starts) {
            const auto begin = static_cast<std::uint32_t>(std::countr_zero(starts));
            const auto end = static_cast<std::uint32_t>(std::countr_zero(lasts)) + 1;
            words.add(begin, end);
            // PARKED, PLAYER (6), POWERUP, TRIGGER (7), FUTURECAR (9).
            constexpr std::uint32_t kind_lengths = 1u << 6 | 1u << 7 | 1u << 9;
            const std::uint32_t length = end - begin;
            if (objects_ && length <= 9 && (kind_lengths >> length & 1) && begin > 0 &&
                (m_.space >> (begin - 1) & 1) && end < n_ && (m_.space >> end & 1))
                cut_.kinds |= kind_of_word(s_ + begin, length);
            starts &= starts - 1;
            lasts &= lasts - 1;
        }
    }

    const char* s_;
    std::uint32_t n_;
    bool objects_;
    const Marks& m_;
    LineCut& cut_;
};
#endif

} // namespace

void cut_line(std::string_view line, bool open_before, bool objects, LineCut& cut) {
    cut.reset();
#if MORVEX_CUT_MARKS
    // Nearly every line of a level: no comment, and a length the marks cover.
    if (!open_before && line.size() >= 16 && line.size() <= 64) {
        const auto n = static_cast<std::uint32_t>(line.size());
        const Marks marks = marks_of(line.data(), n);
        if (!marks.brace) {
            MarkedCut(line.data(), n, objects, marks, cut).run();
            return;
        }
    }
#endif
    Cutter(line, objects, cut).run(open_before);
}

void cut_line_by_bytes(std::string_view line, bool open_before, bool objects, LineCut& cut) {
    cut.reset();
    Cutter(line, objects, cut).run(open_before);
}

} // namespace morvex::script_cut
