/*
 * Checks how numbers are read from and written to script text, and how script lines are cut into
 * fields, classified and rewritten. Number reading is covered in three passes: a table of typical
 * texts, a table of edges compared exactly, and random texts checked against
 * gathered_numeric_value, a slow reference reader kept in this test. The remaining tests feed
 * literal lines to the line helpers, where an empty optional means the field or form was not
 * found. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "script_format.h"

namespace morvex {
namespace {

struct NumericCase {
    const char* text;
    double expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// NumericCase. The brackets make leading and trailing blanks visible in a failure message.
void PrintTo(const NumericCase& c, std::ostream* os) { *os << "[" << c.text << "]"; }

class NumericValueTest : public testing::TestWithParam<NumericCase> {};

TEST_P(NumericValueTest, ReadsTheNumberAtTheFront) {
    // EXPECT_DOUBLE_EQ tolerates a difference of 4 units in the last place and treats -0 as equal
    // to 0. Exact rounding and the sign of zero are therefore tested separately below.
    EXPECT_DOUBLE_EQ(numeric_value(GetParam().text), GetParam().expected) << "text: [" << GetParam().text << "]";
}

// Blanks inside a number vanish instead of ending it, so "20 30" reads as 2030. Only a capital E
// opens an exponent: "1E3" is 1000, while "1e3" stops at the e and gives 1.
INSTANTIATE_TEST_SUITE_P(Rule, NumericValueTest,
                         testing::Values(NumericCase{"5 ", 5}, NumericCase{"12abc", 12},
                                         NumericCase{"20 30", 2030}, NumericCase{"-7", -7},
                                         NumericCase{"x", 0}, NumericCase{"", 0},
                                         NumericCase{" 12", 12}, NumericCase{"1 2", 12},
                                         NumericCase{"\t4\n2", 42}, NumericCase{"10.5", 10.5},
                                         NumericCase{"1.2.3", 1.2}, NumericCase{".5", 0.5},
                                         NumericCase{"+8", 8}, NumericCase{"-", 0},
                                         NumericCase{"1E3", 1000}, NumericCase{"2E-1", 0.2},
                                         NumericCase{"5E", 5}, NumericCase{"5E+", 5},
                                         NumericCase{"3,4", 3}, NumericCase{"--1", 0},
                                         NumericCase{"0 DONOWT", 0}, NumericCase{"1e3", 1},
                                         NumericCase{"2E+2x", 200}));

// Edges where the number is read in place or gathered around blanks, compared
// exactly (a rounding step or a lost sign shows).
TEST(NumericValue, ReadsEdgesExactly) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        // Exponents: digits, signs, blanks inside, an E with nothing after it.
        {"1.5E2", 150}, {"1.E2", 100}, {"5E-x", 5}, {"1 E 3", 1000}, {"5E - 2", 0.05},
        {"5E2E3", 500}, {"5E+-2", 5}, {"1E400", inf}, {"-1E400", -inf}, {"1E-400", 0},
        // Blanks, tabs and line feeds anywhere, around and inside the sign too.
        {"- 5", -5}, {"1\t0.\n5", 10.5}, {" \t\n", 0}, {"\n\n7\n", 7}, {"+ .5", 0.5},
        // Signs and points.
        {"+-1", 0}, {"-+1", 0}, {"+.5", 0.5}, {"-.", 0}, {"5.", 5}, {"1..2", 1}, {".", 0},
        // Longer than the whole-number short cut, and rounded as a double rounds.
        {"123456789012345", 123456789012345.0}, {"1234567890123456", 1234567890123456.0},
        {"9007199254740993", 9007199254740992.0}, {"0.1", 0.1}, {"00000000000000000007", 7},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
        {"1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 .5",
         1234567890123456789012345678901234567890.5},
    };
    // EXPECT_EQ allows no tolerance. For example, 9007199254740993 is 2^53 + 1, which a double
    // cannot hold; it lies halfway between two doubles and must round to the even one,
    // 9007199254740992.
    for (const auto& c : cases) EXPECT_EQ(numeric_value(c.text), c.expected) << "text: [" << c.text << "]";
    // -0.0 == 0.0 holds, so a comparison by value would miss a lost sign; only signbit shows it.
    EXPECT_TRUE(std::signbit(numeric_value("-0")));
    EXPECT_TRUE(std::signbit(numeric_value("- 0.0")));
}

// The rule in its plainest form: gather the characters the rule takes into a
// string, then read that string.
double gathered_numeric_value(std::string_view text) {
    std::string number;
    // Digits before and after the E are tracked apart, because an exponent without digits is
    // dropped while the number in front of it still counts.
    bool seen_digit = false, seen_point = false, in_exponent = false, exponent_digit = false;
    for (char c : text) {
        // Skipping blanks before any other test lets them stand anywhere: "1 E 3" is gathered as
        // "1e3" and gives 1000.
        if (c == ' ' || c == '\t' || c == '\n') continue;
        // A leading sign is taken only while nothing has been gathered. In "--1" the second minus
        // ends the loop with no digit seen, so the result is 0.
        if (number.empty() && (c == '+' || c == '-')) number += c;
        else if (c >= '0' && c <= '9') {
            number += c;
            (in_exponent ? exponent_digit : seen_digit) = true;
        } else if (c == '.' && !seen_point && !in_exponent) {
            number += c;
            seen_point = true;
        } else if (c == 'E' && seen_digit && !in_exponent) {
            // Stored in lower case because the sign test below and the later searches look for
            // 'e'. In "5E+-2" the minus follows '+', not 'e', so gathering stops there.
            number += 'e';
            in_exponent = true;
        } else if ((c == '+' || c == '-') && in_exponent && number.back() == 'e') number += c;
        else break;
    }
    // Texts such as "-." give a positive zero here, whatever their sign. Past this line the string
    // holds at least one digit, so reading its first character is valid.
    if (!seen_digit) return 0.0;
    // Erases from the 'e' to the end, so "5e+" becomes "5".
    if (in_exponent && !exponent_digit) number.erase(number.find('e'));
    const char* first = number.data();
    bool negative = *first == '-';
    // std::from_chars rejects a leading plus, so the sign is stepped over and a minus is applied
    // at the end, which also keeps the sign of "-0".
    if (*first == '+' || *first == '-') ++first;
    double value = 0.0;
    // On a range error from_chars leaves the value untouched and does not tell overflow from
    // underflow. The exponent's sign decides: "1e400" becomes infinity, "1e-400" becomes 0.
    if (std::from_chars(first, number.data() + number.size(), value).ec == std::errc::result_out_of_range)
        value = number.find("e-") == std::string::npos ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -value : value;
}

// Random texts over the characters the rule cares about, each read both ways.
TEST(NumericValue, AgreesWithTheGatheredFormOnRandomTexts) {
    const std::string_view alphabet = "0123456789000111 \t\n..EEe+-x,";
    // The fixed seed and the plain remainders, used instead of a library distribution, give the
    // same texts on every run and standard library, so a failure can be repeated.
    std::mt19937 random(20261220);
    for (int round = 0; round < 200000; ++round) {
        std::string text;
        const size_t length = random() % 24;
        for (size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
        const double fast = numeric_value(text), plain = gathered_numeric_value(text);
        ASSERT_TRUE(fast == plain && std::signbit(fast) == std::signbit(plain))
            << "text: [" << text << "] " << fast << " vs " << plain;
    }
}

TEST(NumericValue, HugeExponentsSaturateInsteadOfOverflowing) {
    EXPECT_EQ(floor_whole("1E400"), std::numeric_limits<long long>::max());
    EXPECT_EQ(floor_whole("-1E400"), std::numeric_limits<long long>::min());
    // Rounds down rather than towards zero, which would give 0.
    EXPECT_EQ(floor_whole("-0.5"), -1);
}

TEST(FormatNumber, WholeNumbersHaveNoPoint) {
    EXPECT_EQ(format_number(10), "10");
    EXPECT_EQ(format_number(-3), "-3");
    EXPECT_EQ(format_number(10.5), "10.5");
    EXPECT_EQ(format_number(0.1), "0.1");
}

struct CutCase {
    const char* line;
    const char* x;
    const char* y;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << "[" << c.line << "]"; }

class CoordinateCutTest : public testing::TestWithParam<CutCase> {};

TEST_P(CoordinateCutTest, CutsAtFirstParenthesisAndCommas) {
    auto x = x_text(GetParam().line);
    auto y = y_text(GetParam().line);
    EXPECT_EQ(x ? std::string(*x) : "<none>", GetParam().x);
    EXPECT_EQ(y ? std::string(*y) : "<none>", GetParam().y);
}

// The y text lies between the first two commas of the whole line, wherever the parenthesis is. In
// "5 a,b (10,20,4) PARKED" that gives "b (10", and x has no value because the first comma comes
// before the parenthesis.
INSTANTIATE_TEST_SUITE_P(Lines, CoordinateCutTest,
                         testing::Values(CutCase{"5 (10,20,4) PARKED 3 0", "10", "20"},
                                         CutCase{"5 1 ( 10, 20 ,4) PARKED 3 0", " 10", " 20 "},
                                         CutCase{"5 a,b (10,20,4) PARKED", "<none>", "b (10"},
                                         CutCase{"5 (10) PLAYER", "<none>", "<none>"},
                                         CutCase{"5 (10,,4) PLAYER", "10", ""}));

TEST(LineForms, EndMarkerIsMinusOneAtTheStart) {
    EXPECT_TRUE(is_end_marker("-1"));
    EXPECT_TRUE(is_end_marker("-1 end of objects"));
    // Only the first two characters count, so "-12" is an end marker too.
    EXPECT_TRUE(is_end_marker("-12"));
    EXPECT_FALSE(is_end_marker(" -1"));
    EXPECT_FALSE(is_end_marker("-"));
    EXPECT_FALSE(is_end_marker(""));
}

TEST(LineForms, KindIsTheFirstKeywordInKindOrder) {
    EXPECT_EQ(object_kind_of("5 (10,20,4) PARKED 3 0"), ObjectKind::parked_car);
    // PARKED wins although FUTURECAR stands earlier in the line: the order of the kinds decides,
    // not the position in the text.
    EXPECT_EQ(object_kind_of("5 (1,2,4) FUTURECAR 3 0 PARKED x"), ObjectKind::parked_car);
    EXPECT_EQ(object_kind_of("5 (1,2,4) PLAYER 0 0"), ObjectKind::player);
    EXPECT_FALSE(object_kind_of("5 1 (1,2,0) CARTRIGGER 3 4"));
    EXPECT_FALSE(object_kind_of("5 (1,2,4) PARKED")); // the keyword needs a space after it
}

TEST(LineForms, NumberedLinesStartWithOneToNine) {
    EXPECT_TRUE(is_numbered_line("12 (1,2,3) PARKED"));
    EXPECT_FALSE(is_numbered_line("0 DONOWT 0 0 0 0 0"));
    EXPECT_FALSE(is_numbered_line("[1]"));
    EXPECT_FALSE(is_numbered_line(" 12"));
    EXPECT_FALSE(is_numbered_line(""));
    // A line that does not count as numbered can still be asked for its number.
    EXPECT_EQ(object_number("0 DONOWT 0 0 0 0 0"), 0);
    EXPECT_EQ(object_number("57"), 57);
}

TEST(LineForms, HeaderFieldsAreCutAtTheirPunctuation) {
    const std::string map_line = "Easy Liberty City NEW, 22, nyc.cmp, 0,";
    EXPECT_EQ(text_of(map_line, description_span(map_line)), "Easy Liberty City NEW");
    EXPECT_EQ(text_of(map_line, map_file_span(map_line).value()), " nyc.cmp");
    // With a single comma there is no third field to cut, so the result is empty.
    EXPECT_FALSE(map_file_span("Town, 22 nyc.cmp"));
    const std::string settings = "100 1 1 1 1 0";
    EXPECT_EQ(text_of(settings, cars_span(settings)), "100");
    EXPECT_EQ(text_of(settings, cops_span(settings).value()), "1");
    // The fifth field is also found when it ends the line; with three fields there is none.
    EXPECT_EQ(text_of("100 1 1 1 0", cops_span("100 1 1 1 0").value()), "0");
    EXPECT_FALSE(cops_span("100 1 1"));
    const std::string counter = "7 (0,0,0) TARGET_SCORE 1000 0";
    EXPECT_EQ(text_of(counter, counter_span(counter, "TARGET_SCORE").value()), "1000");
    // The keyword must not match inside a longer word, here the tail of SECRET_MISSION_COUNTER.
    EXPECT_FALSE(counter_span("7 (0,0,0) SECRET_MISSION_COUNTER 3 0", "MISSION_COUNTER"));
    // A counter line that ends with its keyword has its empty value at the end.
    EXPECT_EQ(counter_span("7 (0,0,0) MISSION_TOTAL", "MISSION_TOTAL")->begin, 23u);
}

TEST(LineForms, CoordinateRewriteKeepsEverythingOutsideTheParentheses) {
    EXPECT_EQ(replace_coordinates("12 1 (5,6,2) PARKED 14 90", "10,20,4").value(),
              "12 1 (10,20,4) PARKED 14 90");
    // With no blank before the parenthesis the rewrite yields no value rather than the unchanged
    // line, so callers must check the result.
    EXPECT_FALSE(replace_coordinates("12 1(5,6,2) PARKED", "1,2,4").has_value());
    // A ")" before the co-ordinates does not count as their end.
    EXPECT_EQ(replace_coordinates("5 a) (1,2,3) PARKED 7 1", "1,2,8").value(), "5 a) (1,2,8) PARKED 7 1");
}

} // namespace
} // namespace morvex
