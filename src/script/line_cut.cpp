#include "line_cut.h"

#include <cstring>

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
std::uint8_t kind_of_word(std::string_view word) {
    const std::size_t n = word.size();
    if (n != 6 && n != 7 && n != 9) return 0;
    if (word[0] != 'P' && word[0] != 'T' && word[0] != 'F') return 0;
    for (const ObjectKind kind : object_kinds)
        if (word == kind_keyword(kind)) return static_cast<std::uint8_t>(1u << kind_slot(kind));
    return 0;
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
            cut_.kinds |= kind_of_word(std::string_view(s_ + start, i_ - start));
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

} // namespace

void cut_line(std::string_view line, bool open_before, bool objects, LineCut& cut) {
    cut.reset();
    Cutter(line, objects, cut).run(open_before);
}

} // namespace morvex::script_cut
