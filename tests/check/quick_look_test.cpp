// The checker's quick looks at a line against the same looks a byte at a
// time: the same answer on numbers and co-ordinates at the edges of the
// eight- and sixteen-byte reads (the text ending inside them, a byte from
// 0x80 up, digits either side of '0' and '9') and on random lines. Each text
// lies in a buffer of exactly its size, so that the sanitizer build catches a
// read past it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

#include "quick_look.h"

namespace morvex::check_detail {
namespace {

// A copy of `text` in a heap block of its own size.
struct ExactText {
    explicit ExactText(const std::string& text) : bytes(new char[text.size() + (text.empty() ? 1 : 0)]), size(text.size()) {
        text.copy(bytes.get(), text.size());
    }
    std::string_view view() const { return {bytes.get(), size}; }
    std::unique_ptr<char[]> bytes;
    std::size_t size;
};

void expect_same_digits(const std::string& line, std::size_t begin, std::size_t end) {
    const ExactText exact(line);
    EXPECT_EQ(few_digits(exact.view(), begin, end), few_digits_by_bytes(line.substr(begin, end - begin)))
        << "\"" << line << "\" [" << begin << ", " << end << ")";
}

void expect_same_coordinates(const std::string& text) {
    const ExactText exact(text);
    EXPECT_EQ(coordinates_on_map(exact.view()), coordinates_on_map_by_bytes(text)) << "\"" << text << "\"";
}

TEST(QuickLookTest, DigitsAsTheByteLoopReadsThem) {
    struct DigitCase {
        std::string line;
        std::size_t begin, end;
        bool digits;
    };
    const DigitCase cases[] = {
        {"12345 1 (1,2,3) PARKED 22 90", 0, 5, true},
        {"007 DONOWT 0 0 0 0 0", 0, 3, true},
        {"12345678 DONOWT", 0, 8, true},       // eight digits: the whole word
        {"123456789 DONOWT", 0, 9, true},      // nine: a byte at a time
        {"1234567890 DONOWT", 0, 10, false},   // ten are too many
        {"+3 1 (1,2,3) PARKED 22 90", 0, 2, false},
        {"1e2 1 (1,2,3) PARKED 22 90", 0, 3, false},
        {"7.0 DONOWT 0 0 0 0 0", 0, 3, false},
        {"/:09 DONOWT 0", 0, 1, false},        // the bytes either side of the digits
        {"/:09 DONOWT 0", 1, 2, false},
        {"/:09 DONOWT 0", 2, 4, true},
        {"1\xb5 DONOWT 0 0", 0, 2, false},     // a byte from 0x80 up
        {"\xb0" "1 DONOWT 0 0", 0, 2, false},
        {"\xff\xff\xff\xff\xff\xff\xff\xff", 0, 1, false},
        {"  42 DONOWT 0 0 0", 2, 4, true},     // the number after blanks
        {"42", 0, 2, true},                    // the line ends within eight bytes
        {"1234567", 0, 7, true},
        {"12345678", 0, 8, true},
        {"x 12345678", 2, 10, true},
        {"x 1234567a", 2, 10, false},
        {"12 45678", 0, 2, true},              // what follows the number is not looked at
        {"", 0, 0, false},
    };
    for (const DigitCase& c : cases) {
        EXPECT_EQ(few_digits_by_bytes(c.line.substr(c.begin, c.end - c.begin)), c.digits) << "\"" << c.line << "\"";
        expect_same_digits(c.line, c.begin, c.end);
    }
}

TEST(QuickLookTest, CoordinatesAsTheByteLoopReadsThem) {
    struct CoordinateCase {
        std::string text; // from the "(" on
        bool on_map;
    };
    const CoordinateCase cases[] = {
        {"(37,101,4) POWERUP 2 120", true},
        {"(0,0,0) CARTRIGGER 1 2", true},
        {"(255,255,999) PARKED 22 90", true},  // thirteen bytes of co-ordinates
        {"(256,1,4) PARKED 22 90", false},
        {"(1,256,4) PARKED 22 90", false},
        {"(300,1,4) PARKED 22 90", false},
        {"(199,249,4) PARKED 22 90", true},
        {"(260,2,4) PARKED 22 900", false},    // a digit above '5' after "2"
        {"(1000,1,4) PARKED 22 90", false},    // four digits
        {"(1,2,1000) PARKED 22 90", false},
        {"(007,075,174) PLAYER 1", true},
        {"(,1,4) PARKED 22 90 0", false},      // an empty value
        {"(1,,4) PARKED 22 90 0", false},
        {"(1,2,) PARKED 22 90 0", false},
        {"(1,2,3,4) PARKED 22 9", false},      // a fourth value
        {"(1;2,3) PARKED 22 90 0", false},
        {"(+1,2,3) PARKED 22 90", false},
        {"(1 ,2,3) PARKED 22 90", false},
        {"(1,2,3 ) PARKED 22 90", false},
        {"(1,2,3( PARKED 22 90 0", false},
        {"(\xb5,2,3) PARKED 22 90", false},
        {"(1,2,\xb9) PARKED 22 90", false},
        {"(/,2,3) PARKED 22 90 0", false},
        {"(:,2,3) PARKED 22 90 0", false},
        {"[1,2,3) PARKED 22 90 0", false},
        {"(1,2,3)", true},                     // shorter than sixteen bytes
        {"(1,2,3", false},
        {"(255,255,255)", true},
        {"(255,255,255) P", true},             // fifteen bytes
        {"(255,255,255) PA", true},            // sixteen
        {"(255,255,255)PAR", true},
        {"(1,2,123456789012", false},          // digits to the sixteenth byte
        {"(1,2,3456789012345", false},
        {"(1,2345678901234,5", false},
    };
    for (const CoordinateCase& c : cases) {
        EXPECT_EQ(coordinates_on_map_by_bytes(c.text), c.on_map) << "\"" << c.text << "\"";
        expect_same_coordinates(c.text);
    }
}

// Random texts of the bytes the looks ask about, of every length up to a
// few past the reads' sizes.
TEST(QuickLookTest, RandomTextsLookTheSameEitherWay) {
    std::mt19937 random(26);
    const std::string bytes = "0123456789(),,,  /:+-.e\xb5";
    for (int round = 0; round < 200000; ++round) {
        std::string text;
        if (random() % 2) {
            // "(" then three runs of zero to four digits, each with a byte after it.
            text = "(";
            for (int axis = 0; axis < 3; ++axis) {
                for (auto digits = random() % 5; digits; --digits) text += static_cast<char>('0' + random() % 10);
                text += ",,,)) 9"[random() % 7];
            }
            text.resize(std::min<std::size_t>(text.size() + random() % 10, 24), 'x');
        } else {
            text.resize(random() % 24);
            for (char& c : text) c = bytes[random() % bytes.size()];
            if (!text.empty() && random() % 2) text[0] = '(';
        }
        expect_same_coordinates(text);
        const std::size_t size = text.size();
        const std::size_t begin = size ? random() % size : 0;
        const std::size_t end = begin + (size > begin ? random() % (size - begin + 1) : 0);
        expect_same_digits(text, begin, end);
        if (HasFailure()) return;
    }
}

} // namespace
} // namespace morvex::check_detail
