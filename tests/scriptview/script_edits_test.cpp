/*
 * Checks which line number a new statement receives, and the text of that statement and of the
 * refusal message. Most inputs are rows of one table run through a single parameterised test. The
 * exhausted range has a test of its own, because its input of tens of thousands of numbers is
 * built in code.
 */
#include <numeric>

#include <gtest/gtest.h>

#include "script_edits.h"

namespace morvex {
namespace {

struct NumberCase {
    const char* name;
    std::vector<long long> used;
    long long after;
    std::optional<int> expected;
};

class FreeLineNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(FreeLineNumber, TakesTheFirstFreeNumberAfterTheLineAboveWithinTheGamesRange) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(free_line_number(c.used, c.after), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FreeLineNumber,
    ::testing::Values(NumberCase{"NextNumberFree", {10, 20, 30}, 20, 21},
                      NumberCase{"SkipsNumbersTaken", {30, 32, 31, 40}, 30, 33},
                      NumberCase{"UnsortedAndRepeated", {33, 31, 31, 32}, 30, 34},
                      // 32767 is the last number the game holds: past it the
                      // search starts again at 1, never 0.
                      NumberCase{"AtTheTopStartsFromOne", {1, 2, 32767}, 32767, 3},
                      NumberCase{"AboveTheRangeStartsFromOne", {1, 40000}, 40000, 2},
                      NumberCase{"LastFreeNumberIsTheTop", {32766}, 32765, 32767},
                      NumberCase{"UnnumberedLineAboveStartsFromOne", {1, 5}, -1, 2},
                      NumberCase{"ZeroAboveGivesOne", {0}, 0, 1}),
    [](const ::testing::TestParamInfo<NumberCase>& test) { return std::string(test.param.name); });

// Shares the fixture's name without using it: the table's tests register as Cases/FreeLineNumber,
// so GoogleTest does not see two fixtures in one suite.
TEST(FreeLineNumber, NothingWhenEveryNumberIsTaken) {
    std::vector<long long> all(static_cast<size_t>(highest_line_number));
    // Fills in 1 up to the highest number and leaves 0 out, so an empty result also shows that 0
    // is not offered.
    std::iota(all.begin(), all.end(), 1);
    EXPECT_EQ(free_line_number(all, 100), std::nullopt);
    // Frees only the top number, which the search from 100 must climb all the way to reach.
    all.pop_back();
    EXPECT_EQ(free_line_number(all, 100), highest_line_number);
}

TEST(NewStatement, IsADonowtNumberedAsGiven) {
    EXPECT_EQ(new_statement_text(31), "31 DONOWT 0 0 0 0 0");
    EXPECT_EQ(no_free_number_message("[1]"),
              "There is no free line number left in level [1]: the game numbers its lines 0 to 32767.");
}

} // namespace
} // namespace morvex
