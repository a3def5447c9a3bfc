// The cut of a line from bit marks of its bytes against the cut a byte at a
// time: the same words, co-ordinates, kinds and marks on lines at the edges
// of the marks (16 and 64 bytes, a "(" or ")" in the last byte, words past
// the sixteenth) and on random lines of the bytes the cut asks about.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "line_cut.h"

namespace morvex::script_cut {
namespace {

std::string words_text(const Words& words) {
    std::string text = std::to_string(words.count) + ":";
    for (int w = 0; w < std::min(words.count, Words::kept); ++w) {
        const ByteSpan span = words.spans[static_cast<size_t>(w)];
        text += " " + std::to_string(span.begin) + "-" + std::to_string(span.end);
    }
    return text;
}

// Every field of a cut, as text, so that a difference shows where it lies.
std::string cut_text(const LineCut& cut) {
    return "comment " + std::to_string(cut.has_comment) + " open_after " + std::to_string(cut.open_after) + " ink " +
           std::to_string(cut.has_ink) + " comma " + std::to_string(cut.has_comma) + " bracket " +
           std::to_string(cut.has_bracket) + " lf " + std::to_string(cut.has_line_feed) + " open " +
           std::to_string(cut.open) + " close " + std::to_string(cut.close) + " plain " +
           std::to_string(cut.plain_coordinates) + " kinds " + std::to_string(cut.kinds) + " unsure " +
           std::to_string(cut.kinds_unsure) + " head " + words_text(cut.head) + " tail " + words_text(cut.tail);
}

void expect_same_cut(const std::string& line) {
    for (const bool objects : {true, false}) {
        for (const bool open_before : {false, true}) {
            LineCut fast, bytewise;
            // A cut left over from another line must not show through.
            cut_line("1 1 (2,3,4) PARKED 1 2 {", false, true, fast);
            cut_line(line, open_before, objects, fast);
            cut_line_by_bytes(line, open_before, objects, bytewise);
            ASSERT_EQ(cut_text(fast), cut_text(bytewise))
                << "line \"" << line << "\" (" << line.size() << " bytes), objects " << objects << ", open before "
                << open_before;
        }
    }
}

TEST(LineCut, MarksCutAsBytesAtTheirEdges) {
    const std::string cases[] = {
        "1 1 (12,34,4) PARKED 22 90",
        "30001 DONOWT 0 0 0 0 0",
        "0123456789abcdef",                                                 // 16 bytes, one word
        "1 (1,2,3) PLAYER",                                                 // 16 bytes, the kind at the end
        std::string(63, 'x') + "(",                                         // "(" in the last byte
        std::string(50, ' ') + "1 (1,2,3" + std::string(5, ' ') + ")",     // 64 bytes, ")" in the last byte
        "1 1 (1,2,3) CAR 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19",  // words past the sixteenth
        "1 1 (1 , 2 ,3) PARKED 22 90",                                      // spaces inside the co-ordinates
        "1 1,2 (1,2,3) PARKED 22 90",                                       // a comma before the "("
        "1 1) (1,2,3) PARKED 22 90",                                        // a ")" before the "("
        "1 1x(1,2,3)PARKED 22 (9) POWERUP",                                 // a word ends at the "("
        "1 1 (1,2,3)\tPARKED 22\x1A PLAYER x",                              // blanks that are no spaces
        "1 1 (1,2,3) PARKED\n22 [1] TRIGGER 4",                             // a lone line feed, a tag
        "1 1 (1,2,3) FUTURECAR 1 PLAYER 2 POWERUP 3",                       // several kinds
        "1 1 (1,2,3) PARKED 22 90 { a car }",                               // a comment: cut by bytes
        "1 1 (1,2,3 PARKED 22 90 no close",                                 // no ")" after the "("
        "   " + std::string(61, ','),                                       // 64 bytes of marks
    };
    for (const std::string& line : cases) expect_same_cut(line);
}

TEST(LineCut, MarksCutRandomLinesAsBytes) {
    // The bytes the cut asks about, weighted towards the words of a level.
    const std::string alphabet = "  000111PARKEDPLAYERTRIGGERPOWERUPFUTURECAR(),,,)([\t\n\x1A{}-+.E";
    std::mt19937 random(26);
    for (int round = 0; round < 20000; ++round) {
        // Around the lengths the marks cover: 16 to 64 bytes.
        const size_t length = 12 + random() % 56;
        std::string line;
        while (line.size() < length) {
            if (random() % 4 == 0) {
                // A whole keyword now and then, so that kinds stand between spaces.
                static const std::string words[] = {" PARKED ", " PLAYER ", " POWERUP ", " TRIGGER ", " FUTURECAR ", " 1 ",
                                                    " (1,2,3) "};
                line += words[random() % std::size(words)];
            } else {
                line += alphabet[random() % alphabet.size()];
            }
        }
        line.resize(length);
        // Comments are rarer than the other marks.
        if (random() % 3) std::erase_if(line, [](char c) { return c == '{' || c == '}'; });
        expect_same_cut(line);
        if (HasFatalFailure()) return;
    }
}

} // namespace
} // namespace morvex::script_cut
