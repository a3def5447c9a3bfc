#include <gtest/gtest.h>

#include "script_format.h"

namespace morvex {
namespace {

struct NumericCase {
    const char* text;
    double expected;
};

void PrintTo(const NumericCase& c, std::ostream* os) { *os << "[" << c.text << "]"; }

class NumericValueTest : public testing::TestWithParam<NumericCase> {};

TEST_P(NumericValueTest, ReadsTheNumberAtTheFront) {
    EXPECT_DOUBLE_EQ(numeric_value(GetParam().text), GetParam().expected) << "text: [" << GetParam().text << "]";
}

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

TEST(NumericValue, HugeExponentsSaturateInsteadOfOverflowing) {
    EXPECT_EQ(floor_whole("1E400"), std::numeric_limits<long long>::max());
    EXPECT_EQ(floor_whole("-1E400"), std::numeric_limits<long long>::min());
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

INSTANTIATE_TEST_SUITE_P(Lines, CoordinateCutTest,
                         testing::Values(CutCase{"5 (10,20,4) PARKED 3 0", "10", "20"},
                                         CutCase{"5 1 ( 10, 20 ,4) PARKED 3 0", " 10", " 20 "},
                                         CutCase{"5 a,b (10,20,4) PARKED", "<none>", "b (10"},
                                         CutCase{"5 (10) PLAYER", "<none>", "<none>"},
                                         CutCase{"5 (10,,4) PLAYER", "10", ""}));

TEST(LineForms, EndMarkerIsMinusOneAtTheStart) {
    EXPECT_TRUE(is_end_marker("-1"));
    EXPECT_TRUE(is_end_marker("-1 end of objects"));
    EXPECT_TRUE(is_end_marker("-12"));
    EXPECT_FALSE(is_end_marker(" -1"));
    EXPECT_FALSE(is_end_marker("-"));
    EXPECT_FALSE(is_end_marker(""));
}

TEST(LineForms, KindIsTheFirstKeywordInKindOrder) {
    EXPECT_EQ(object_kind_of("5 (10,20,4) PARKED 3 0"), 1);
    EXPECT_EQ(object_kind_of("5 (1,2,4) FUTURECAR 3 0 PARKED x"), 1);
    EXPECT_EQ(object_kind_of("5 (1,2,4) PLAYER 0 0"), 3);
    EXPECT_EQ(object_kind_of("5 1 (1,2,0) CARTRIGGER 3 4"), 0);
    EXPECT_EQ(object_kind_of("5 (1,2,4) PARKED"), 0); // the keyword needs a space after it
}

TEST(LineForms, NumberedLinesStartWithOneToNine) {
    EXPECT_TRUE(is_numbered_line("12 (1,2,3) PARKED"));
    EXPECT_FALSE(is_numbered_line("0 DONOWT 0 0 0 0 0"));
    EXPECT_FALSE(is_numbered_line("[1]"));
    EXPECT_FALSE(is_numbered_line(" 12"));
    EXPECT_FALSE(is_numbered_line(""));
    EXPECT_EQ(object_number("0 DONOWT 0 0 0 0 0"), 0);
    EXPECT_EQ(object_number("57"), 57);
}

TEST(LineForms, HeaderFieldsAreCutAtTheirPunctuation) {
    const std::string map_line = "Easy Liberty City NEW, 22, nyc.cmp, 0,";
    EXPECT_EQ(map_description(map_line), "Easy Liberty City NEW");
    EXPECT_EQ(map_file_name(map_line).value(), " nyc.cmp");
    EXPECT_EQ(cars_to_track("100 1 1 1 1 0"), "100");
    EXPECT_EQ(cops_switch("100 1 1 1 1 0").value(), "1 ");
    EXPECT_EQ(cops_switch("100 1 1 1 0").value(), "0");
    EXPECT_FALSE(cops_switch("100 1 1").has_value());
    EXPECT_EQ(counter_value("7 (0,0,0) TARGET_SCORE 1000 0", "TARGET_SCORE").value(), "1000 ");
    EXPECT_EQ(counter_value("7 (0,0,0) SECRET_MISSION_COUNTER 3 0", "MISSION_COUNTER"), std::nullopt);
}

TEST(LineForms, CoordinateRewriteKeepsEverythingOutsideTheParentheses) {
    EXPECT_EQ(replace_coordinates("12 1 (5,6,2) PARKED 14 90", "10,20,4").value(),
              "12 1 (10,20,4) PARKED 14 90");
    EXPECT_FALSE(replace_coordinates("12 1(5,6,2) PARKED", "1,2,4").has_value());
    // A ")" before the co-ordinates does not count as their end.
    EXPECT_EQ(replace_coordinates("5 a) (1,2,3) PARKED 7 1", "1,2,8").value(), "5 a) (1,2,8) PARKED 7 1");
}

} // namespace
} // namespace morvex
