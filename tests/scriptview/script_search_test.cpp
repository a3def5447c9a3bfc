#include <gtest/gtest.h>

#include "level.h"
#include "script_search.h"

namespace morvex {
namespace {

MissionDocument document(const std::vector<std::string>& lines) {
    MissionDocument doc;
    start_document(doc, lines);
    return doc;
}

// Lines 1..6; the searches below look at 2..5 unless they say otherwise.
const std::vector<std::string> lines = {
    "[1]",                        // 1
    "10 1 (5,5,4) TRIGGER 30 2",  // 2
    "30 DONOWT 0 0 0 0 0",        // 3
    "{ trigger 30 off for now }", // 4
    "40 Trigger 30 0 0 0 0",      // 5
    "-1 TRIGGER",                 // 6
};

struct FindCase {
    const char* name;
    std::string text;
    bool match_case;
    bool backwards;
    TextPlace from;
    std::optional<TextMatch> expected;
};

class FindText : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindText, FindsTheNextMatchWrappingOnceRoundTheLines) {
    const FindCase& c = GetParam();
    const MissionDocument doc = document(lines);
    FindRequest request{c.text, c.match_case, c.backwards, 2, 5};
    EXPECT_EQ(find_text(doc, request, c.from), c.expected);
}

const int n = 7; // "trigger" / "TRIGGER" is seven bytes

// Offsets can be counted off the lines above: in "30 DONOWT 0 0 0 0 0" the zeros after the word
// stand at 10, 12, 14 and so on, so a backward search from 12 gives 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindText,
    ::testing::Values(
        FindCase{"IgnoresCaseByDefault", "trigger", false, false, {2, 13}, TextMatch{{4, 2}, n}},
        FindCase{"MatchCaseSkipsOtherCases", "Trigger", true, false, {2, 13}, TextMatch{{5, 3}, n}},
        FindCase{"FromNowhereStartsAtTheFirstLine", "TRIGGER", false, false, {0, -1}, TextMatch{{2, 13}, n}},
        FindCase{"WrapsToTheTopAfterTheLastLine", "trigger", false, false, {5, 3}, TextMatch{{2, 13}, n}},
        // Line 6 lies outside the searched lines, though it holds the text.
        FindCase{"StaysInsideTheSearchedLines", "-1", false, false, {2, 0}, std::nullopt},
        FindCase{"BackwardsFindsTheOneBefore", "trigger", false, true, {5, 3}, TextMatch{{4, 2}, n}},
        FindCase{"BackwardsWrapsToTheBottom", "trigger", false, true, {2, 13}, TextMatch{{5, 3}, n}},
        FindCase{"SecondMatchOnTheSameLine", "30", false, false, {2, 0}, TextMatch{{2, 21}, 2}},
        FindCase{"BackwardsWithinALine", "0", false, true, {3, 12}, TextMatch{{3, 10}, 1}},
        // The only match is found again from itself: the round ends on it.
        FindCase{"LoneMatchFindsItselfAgain", "DONOWT", false, false, {3, 3}, TextMatch{{3, 3}, 6}},
        FindCase{"EmptyTextFindsNothing", "", false, false, {2, 0}, std::nullopt},
        FindCase{"AbsentTextFindsNothing", "KICKSTART", false, false, {2, 0}, std::nullopt}),
    [](const ::testing::TestParamInfo<FindCase>& test) { return std::string(test.param.name); });

// The two signs lie 0x20 apart, just as the two cases of a letter do, so folding by that distance
// alone would wrongly match them. The literal with 0xF7 is split in two because a hex escape takes
// in every hex digit after it, and 4 is one.
TEST(FindText, FoldsLatin1LettersButNotOtherBytes) {
    // "É" 0xC9 and "é" 0xE9 are one letter; 0xD7 (×) and 0xF7 (÷) are not.
    const MissionDocument doc = document({"[1]", "{ caf\xE9 }", "{ 3\xF7" "4 }"});
    FindRequest request{"CAF\xC9", false, false, 1, 3};
    EXPECT_EQ(find_text(doc, request, {}), (TextMatch{{2, 2}, 4}));
    request.text = "3\xD7";
    EXPECT_EQ(find_text(doc, request, {}), std::nullopt);
    request.match_case = true;
    request.text = "caf\xC9";
    EXPECT_EQ(find_text(doc, request, {}), std::nullopt);
}

TEST(FindText, NeverLooksPastTheDocumentsLastLine) {
    MissionDocument doc = document({"[1]", "10 DONOWT 0 0 0 0 0", "20 DONOWT 0 0 0 0 0"});
    ObjectTables none;
    ASSERT_TRUE(remove_line_at(doc, none, 3));
    // Entry 3 is empty now, and a search of lines 1..60000 stops at line 2.
    FindRequest request{"20", false, false, 1, line_limit};
    EXPECT_EQ(find_text(doc, request, {}), std::nullopt);
}

struct GotoCase {
    const char* entry;
    std::optional<GotoTarget> expected;
};

class ParseGoto : public ::testing::TestWithParam<GotoCase> {};

TEST_P(ParseGoto, ReadsAFileLineOrANumber) {
    const GotoCase& c = GetParam();
    const std::optional<GotoTarget> got = parse_goto(c.entry);
    // Compares presence first: past the return below both optionals hold a value and can be
    // dereferenced.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.entry;
    if (!got) return;
    // With equal alternatives, the std::get calls on the expected value cannot throw.
    ASSERT_EQ(got->index(), c.expected->index()) << c.entry;
    if (const auto* line = std::get_if<FileLineTarget>(&*got))
        EXPECT_EQ(line->line, std::get<FileLineTarget>(*c.expected).line);
    else
        EXPECT_EQ(std::get<NumberTarget>(*got).number, std::get<NumberTarget>(*c.expected).number);
}

// Blanks round the entry are dropped, but none may follow the #. The same eleven digits are
// refused as a file line and accepted as a statement number, while 21 nines exceed 64 bits and are
// refused there too.
INSTANTIATE_TEST_SUITE_P(Entries, ParseGoto,
                         ::testing::Values(GotoCase{"57", FileLineTarget{57}}, GotoCase{"  57\t", FileLineTarget{57}},
                                           GotoCase{"#123", NumberTarget{123}}, GotoCase{"#0", NumberTarget{0}},
                                           GotoCase{"# 123", std::nullopt}, GotoCase{"", std::nullopt},
                                           GotoCase{"#", std::nullopt}, GotoCase{"-5", std::nullopt},
                                           GotoCase{"12a", std::nullopt}, GotoCase{"##1", std::nullopt},
                                           GotoCase{"99999999999", std::nullopt},
                                           GotoCase{"#99999999999", NumberTarget{99999999999}},
                                           GotoCase{"#999999999999999999999", std::nullopt}));

TEST(JumpHistory, BackAndForwardRetraceTheJumps) {
    JumpHistory jumps;
    jumps.leave(10); // 10 -> 20
    jumps.leave(20); // 20 -> 30
    EXPECT_EQ(jumps.back(30), 20);
    EXPECT_EQ(jumps.back(20), 10);
    // A step back with nowhere to go must not record its argument: had 10 been kept, the forward
    // step below would return 10 instead of 20.
    EXPECT_EQ(jumps.back(10), std::nullopt);
    EXPECT_EQ(jumps.forward(10), 20);
    // A new jump from 20 drops the way forward to 30.
    jumps.leave(20);
    EXPECT_FALSE(jumps.can_forward());
    // The line passed in is what a later forward step returns, so 40 comes back although it was
    // never given to leave().
    EXPECT_EQ(jumps.back(40), 20);
    EXPECT_EQ(jumps.forward(20), 40);
}

TEST(JumpHistory, PlacesFollowInsertedAndRemovedLines) {
    JumpHistory jumps;
    for (int line : {5, 10, 11, 12, 20}) jumps.leave(line);
    // Turns 5, 10, 11, 12, 20 into 5, 10, 11, 11, 18: places on removed lines fall to the line
    // that takes their position. The next shift makes that 5, 11, 12, 12, 19.
    jumps.shift(11, -2); // lines 11 and 12 removed
    jumps.shift(6, 1);   // a line inserted at 6
    std::vector<int> back;
    // An arbitrary current line; the loop then passes in each line it was just given, as a user
    // stepping back would.
    int now = 99;
    while (const auto to = jumps.back(now)) back.push_back(now = *to);
    EXPECT_EQ(back, (std::vector<int>{19, 12, 12, 11, 5}));
}

} // namespace
} // namespace morvex
