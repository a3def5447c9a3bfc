/*
 * Checks that renumbering a level's statements or objects carries every reference along, leaves
 * other text as it was, and is refused when the meaning could change. Each test joins lines into
 * file bytes, reads them into a MissionDocument and asks plan_renumber for a plan; the plan alone
 * changes nothing until apply_renumber writes it. The tables cover plans that go through, plans
 * that are refused, and single odd lines for which two ways of reading must give one plan.
 * Expected line numbers count from 1 over the whole file, headers included, so adding a line to a
 * fixture shifts the numbers in its cases.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "level.h"
#include "mission_document.h"
#include "renumber.h"
#include "renumber_meaning.h"
#include "script_model.h"

namespace morvex {
namespace {

using testing::HasSubstr;

// Lines joined with CR LF, as the game's files end them.
std::string crlf(const std::vector<std::string>& lines) {
    // The last line gets its CR LF too, so the text read back has as many lines as the vector.
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

// EXPECT and not ASSERT, since ASSERT needs a function that returns void. After a failed read the
// document is still returned and the caller's own checks go on.
MissionDocument document_of(const std::string& bytes) {
    MissionDocument doc;
    EXPECT_TRUE(read_mission_bytes(doc, bytes).ok());
    return doc;
}

// Lines are numbered from 1 to line_count inclusive. Each is copied into a string of its own, so
// the result does not change when doc does.
std::vector<std::string> lines_of(const MissionDocument& doc) {
    std::vector<std::string> out;
    for (int i = 1; i <= doc.line_count; ++i) out.emplace_back(doc.line(i));
    return out;
}

// Statements 40..70 in their file order, one numbered 0, one with no number
// and one commented out; objects 5, 7, 9 named by the statements and by each
// other; trailing spaces and a double space to keep.
const std::vector<std::string> town = {
    "[1]",
    "Test Town, 22, nyc.cmp, 0,",
    "100 1 1 1 1 0",
    "{ objects }",
    "5 (10,10,4) PARKED 3 0  ",
    "7 1 (12,12,4) TRIGGER 40 2",
    "9 (0,0,0) CARTRIGGER 45 5 { car 5 }",
    "-1",
    "0 DONOWT 0 0 0 0 0",
    "40 STARTUP 7 0 -1 0 0",
    "STARTUP 7 0 -1 0 0",
    "45  KICKSTART 60 -1 0 0 0   ",
    "{ 50 DONOWT 0 0 0 0 0 }",
    "60 LOCATE 5 70 45 300 0",
    "70 MESSAGE_BRIEF 0 0 0 0 1001",
    "-1",
    "[2]",
    "Other, 22, nyc.cmp, 0,",
    "100 1 1 1 1 0",
    "40 (1,1,4) TRIGGER 40 0",
    "-1",
    "40 DONOWT 0 0 0 0 0",
    "-1",
};

// A case lists only the lines that change; the test takes all others from town. The size of
// changed must therefore equal the plan's lines_changed.
struct WholeCase {
    const char* name;
    RenumberRequest request;
    std::vector<std::pair<int, std::string>> changed; // line -> new text
    // renumbered counts lines that get a new number of their own, references counts single fields.
    // One line can add to both, and a line with two references adds two.
    int renumbered;
    int references;
    std::vector<int> kept_zero; // lines of the range numbered 0
};

class RenumberTown : public testing::TestWithParam<WholeCase> {};

TEST_P(RenumberTown, RewritesTheNumbersAndEveryReferenceAndNothingElse) {
    const WholeCase& c = GetParam();
    MissionDocument doc = document_of(crlf(town));
    // Kept from before the write, as meaning_changes needs both states to compare where each
    // reference leads.
    const MissionDocument before = doc;
    const auto plan = plan_renumber(doc, "[1]", c.request);
    ASSERT_TRUE(plan);
    // The message reads refusals.front(), which is evaluated only when the check fails, and then
    // there is a refusal to show.
    ASSERT_FALSE(plan->refused()) << plan->refusals.front();
    EXPECT_EQ(plan->lines_renumbered, c.renumbered);
    EXPECT_EQ(plan->references_rewritten, c.references);
    EXPECT_EQ(plan->lines_changed, static_cast<int>(c.changed.size()));
    EXPECT_EQ(plan->kept_zero, c.kept_zero);
    ASSERT_TRUE(apply_renumber(doc, *plan));

    std::vector<std::string> expected = town;
    // Line numbers start at 1 and the vector at 0, hence the minus one.
    for (const auto& [line, text] : c.changed) expected[static_cast<size_t>(line - 1)] = text;
    // Compares the whole file, so it also guards trailing blanks, the double space after 45, the
    // comments and level [2], whose own 40s must not follow those of level [1].
    EXPECT_EQ(lines_of(doc), expected);
    EXPECT_THAT(test::meaning_changes(before, doc, "[1]"), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Parts, RenumberTown,
    testing::Values(
        // 40 -> 10 and 70 -> 40 at once: the old 40s and the new one never meet.
        WholeCase{"statements",
                  {RenumberPart::statements, std::nullopt, 10, 10, false},
                  {{6, "7 1 (12,12,4) TRIGGER 10 2"},
                   {7, "9 (0,0,0) CARTRIGGER 20 5 { car 5 }"},
                   {10, "10 STARTUP 7 0 -1 0 0"},
                   {12, "20  KICKSTART 30 -1 0 0 0   "},
                   {14, "30 LOCATE 5 40 20 300 0"},
                   {15, "40 MESSAGE_BRIEF 0 0 0 0 1001"}},
                  4,
                  5,
                  {9}},
        WholeCase{"objects",
                  {RenumberPart::objects, std::nullopt, 1, 1, false},
                  {{5, "1 (10,10,4) PARKED 3 0  "},
                   {6, "2 1 (12,12,4) TRIGGER 40 2"},
                   {7, "3 (0,0,0) CARTRIGGER 45 1 { car 5 }"},
                   {10, "40 STARTUP 2 0 -1 0 0"},
                   {11, "STARTUP 2 0 -1 0 0"},
                   {14, "60 LOCATE 1 70 45 300 0"}},
                  3,
                  4,
                  {}},
        // Without a start each part starts at its first number: 5 and 40.
        WholeCase{"all",
                  {RenumberPart::all, std::nullopt, std::nullopt, 2, false},
                  {{7, "9 (0,0,0) CARTRIGGER 42 5 { car 5 }"},
                   {12, "42  KICKSTART 44 -1 0 0 0   "},
                   {14, "44 LOCATE 5 46 42 300 0"},
                   {15, "46 MESSAGE_BRIEF 0 0 0 0 1001"}},
                  3,
                  4,
                  {9}},
        // Lines 12 to 15 only: 45, 60, 70 become 100, 101, 102; 40 stays.
        WholeCase{"range",
                  {RenumberPart::statements, std::pair{12, 15}, 100, 1, false},
                  {{7, "9 (0,0,0) CARTRIGGER 100 5 { car 5 }"},
                   {12, "100  KICKSTART 101 -1 0 0 0   "},
                   {14, "101 LOCATE 5 102 100 300 0"},
                   {15, "102 MESSAGE_BRIEF 0 0 0 0 1001"}},
                  3,
                  4,
                  {}}),
    [](const testing::TestParamInfo<WholeCase>& param) { return std::string(param.param.name); });

// The report's first line counts in words that agree with the numbers.
TEST(Renumber, TheReportCountsInTheSingularAndThePlural) {
    struct Counts {
        int changed, renumbered, references;
        const char* line;
    };
    // The singular goes with 1 alone: 0 takes "get" and "references are", like 4.
    const Counts cases[] = {
        {1, 1, 0, "1 line changes: 1 gets a new number, and 0 references are rewritten."},
        {1, 0, 1, "1 line changes: 0 get a new number, and 1 reference is rewritten."},
        {5, 4, 4, "5 lines change: 4 get a new number, and 4 references are rewritten."},
    };
    // The plan is filled by hand, with no document, as the first line of the report needs just
    // these three counts.
    for (const Counts& c : cases) {
        RenumberPlan plan;
        plan.lines_changed = c.changed;
        plan.lines_renumbered = c.renumbered;
        plan.references_rewritten = c.references;
        EXPECT_EQ(plan_report(plan).front(), c.line);
    }
}

// Two different outcomes: a level that is not there gives no plan at all, while a range without
// statements gives a valid plan with nothing to do.
TEST(Renumber, AnEmptyRangeOrAMissingLevelChangesNothing) {
    MissionDocument doc = document_of(crlf(town));
    EXPECT_FALSE(plan_renumber(doc, "[3]", {}));
    const auto plan = plan_renumber(doc, "[1]", {RenumberPart::statements, std::pair{1, 3}, 10, 10, false});
    ASSERT_TRUE(plan);
    EXPECT_FALSE(plan->refused());
    EXPECT_EQ(plan->lines_changed, 0);
}

struct RefusalCase {
    const char* name;
    std::vector<std::string> program; // the level's statements
    RenumberRequest request;
    const char* reason;                // part of the refusal's text
    // Ambiguous fields come first, then unknown ones, in the order the test collects them. Empty
    // for refusals that concern no such field.
    std::vector<std::string> listed;   // describe() of each ambiguous or unknown field
};

class RenumberRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(RenumberRefusal, SaysWhyAndChangesNothing) {
    const RefusalCase& c = GetParam();
    std::vector<std::string> lines = {"[1]", "Town, 22, nyc.cmp, 0,", "100 1 1 1 1 0",
                                      "5 (10,10,4) PARKED 3 0", "6 (11,11,4) TRIGGER 10 1", "-1"};
    lines.insert(lines.end(), c.program.begin(), c.program.end());
    lines.push_back("-1");
    MissionDocument doc = document_of(crlf(lines));
    const auto plan = plan_renumber(doc, "[1]", c.request);
    ASSERT_TRUE(plan);
    // Checked before refusals.front() is read, which needs at least one entry.
    ASSERT_TRUE(plan->refused());
    EXPECT_THAT(plan->refusals.front(), HasSubstr(c.reason));
    std::vector<std::string> listed;
    for (const ListedField& f : plan->ambiguous) listed.push_back(describe(f));
    for (const ListedField& f : plan->unknown) listed.push_back(describe(f));
    EXPECT_EQ(listed, c.listed);
    // A refused plan carries no rewrites, and apply_renumber turns it down with false. The last
    // check then compares every line, so a partial write would show.
    EXPECT_TRUE(plan->rewrites.empty());
    EXPECT_FALSE(apply_renumber(doc, *plan));
    EXPECT_EQ(lines_of(doc), lines);
}

// Whole level, start 10, step 10: for cases whose refusal does not depend on particular numbers in
// the request.
const RenumberRequest whole_statements{RenumberPart::statements, std::nullopt, 10, 10, false};

INSTANTIATE_TEST_SUITE_P(
    Cases, RenumberRefusal,
    testing::Values(
        RefusalCase{"past_32767",
                    {"10 DONOWT 0 0 0 0 0", "20 DONOWT 0 0 0 0 0", "30 DONOWT 0 0 0 0 0"},
                    {RenumberPart::statements, std::nullopt, 32750, 10, false},
                    "would pass 32767",
                    {}},
        // Line 9 keeps 30 and line 7 would take it too.
        RefusalCase{"collision_outside_the_range",
                    {"10 DONOWT 0 0 0 0 0", "20 DONOWT 0 0 0 0 0", "30 DONOWT 0 0 0 0 0"},
                    {RenumberPart::statements, std::pair{7, 8}, 20, 10, false},
                    "line 8 would get 30, which line 9 holds",
                    {}},
        RefusalCase{"ambiguous",
                    {"10 DONOWT 0 0 0 0 0", "10 DONOWT 0 0 0 0 0", "20 KICKSTART 10 -1 0 0 0"},
                    whole_statements,
                    "two or more lines hold",
                    {"line 5: TRIGGER field 1 holds 10, held by lines 7 and 8",
                     "line 9: KICKSTART field 1 holds 10, held by lines 7 and 8"}},
        RefusalCase{"unknown_role",
                    {"10 DONOWT 0 0 0 0 0", "30 FROBNICATE 30 4 0"},
                    whole_statements,
                    "unknown role",
                    {"line 8: FROBNICATE field 1 holds 30, held by line 8"}},
        // 25 names nothing now; after the renumbering line 8 would hold it.
        RefusalCase{"a_broken_reference_would_come_to_name_a_line",
                    {"10 DONOWT 0 0 0 0 0", "15 KICKSTART 25 -1 0 0 0"},
                    {RenumberPart::statements, std::nullopt, 10, 15, false},
                    "line 8 names 25, which no line holds now",
                    {}},
        // The game jumps to 20 + the answered phone: 20, 21, 22 must stay a run.
        RefusalCase{"computed_jump",
                    {"10 MPHONE 5 20 3 30 100", "20 DONOWT 0 0 0 0 0", "21 DONOWT 0 0 0 0 0",
                     "22 DONOWT 0 0 0 0 0"},
                    whole_statements,
                    "line 7 (MPHONE counts 3 statements on from 20)",
                    {}},
        // The game reads 10 out of "10x"; the renumbering would write over the x.
        RefusalCase{"a_reference_not_written_plainly",
                    {"10 DONOWT 0 0 0 0 0", "20 KICKSTART 10x -1 0 0 0"},
                    {RenumberPart::statements, std::nullopt, 100, 10, false},
                    "line 8 (KICKSTART value 1)",
                    {}},
        RefusalCase{"odd_number",
                    {"10 DONOWT 0 0 0 0 0", "12.5 DONOWT 0 0 0 0 0"},
                    whole_statements,
                    "not written as plain whole numbers",
                    {}},
        RefusalCase{"start_0",
                    {"10 DONOWT 0 0 0 0 0"},
                    {RenumberPart::statements, std::nullopt, 0, 10, false},
                    "The start must be 1 or more",
                    {}},
        RefusalCase{"start_past_32767",
                    {"10 DONOWT 0 0 0 0 0"},
                    {RenumberPart::statements, std::nullopt, 40000, 10, false},
                    "The start must be 32767 or less",
                    {}},
        RefusalCase{"step_0",
                    {"10 DONOWT 0 0 0 0 0"},
                    {RenumberPart::statements, std::nullopt, 10, 0, false},
                    "The step must be 1 or more",
                    {}}),
    [](const testing::TestParamInfo<RefusalCase>& param) { return std::string(param.param.name); });

// With leave_unknown set, a field of unknown role no longer refuses the plan, though it is still
// listed in plan->unknown. Statements 10, 30, 40 become 1, 2, 3.
TEST(Renumber, FieldsOfUnknownRoleCanBeLeftAsTheyAre) {
    const std::vector<std::string> lines = {"[1]", "Town, 22, nyc.cmp, 0,", "100 1 1 1 1 0", "-1",
                                            "10 DONOWT 0 0 0 0 0", "30 FROBNICATE 30 4 0", "40 KICKSTART 30 -1 0 0 0",
                                            "-1"};
    MissionDocument doc = document_of(crlf(lines));
    const auto plan = plan_renumber(doc, "[1]", {RenumberPart::statements, std::nullopt, 1, 1, true});
    ASSERT_TRUE(plan);
    ASSERT_FALSE(plan->refused());
    ASSERT_EQ(plan->unknown.size(), 1u);
    ASSERT_TRUE(apply_renumber(doc, *plan));
    // The line's own number changes from 30 to 2, but the 30 behind the unknown keyword stays as
    // written.
    EXPECT_EQ(doc.line(6), "2 FROBNICATE 30 4 0");
    // KICKSTART's field has a known role, so the same 30 follows to 2 here.
    EXPECT_EQ(doc.line(7), "3 KICKSTART 2 -1 0 0 0");
}

// The planner reads a usual statement line's values from its own bytes and
// leaves every other line to the model's reading: for each line here, in a
// level renumbered in several ways, both give the same plan byte for byte.
// The lines are those where a fast reading could go wrong: other blanks than
// spaces, spacing, signs and suffixes, numbers too long or too large, bytes
// outside plain text, lengths around the 16 and 64 bytes a line is read in,
// values past the fifth, every kind of field that names a line.
struct FastLineCase {
    const char* name;
    // A std::string, because several cases are put together with runs of blanks to reach an exact
    // length.
    std::string line;
};

class RenumberFastReading : public testing::TestWithParam<FastLineCase> {};

TEST_P(RenumberFastReading, PlansWhatTheModelsReferencesPlan) {
    const std::vector<std::string> lines = {"[1]",
                                            "Town, 22, nyc.cmp, 0,",
                                            "100 1 1 1 1 0",
                                            "5 (1,1,4) PARKED 3 0",
                                            "6 (2,2,4) TRIGGER 30 1",
                                            "8 (3,3,4) PARKED 3 0",
                                            "-1",
                                            "10 DONOWT 0 0 0 0 0",
                                            GetParam().line,
                                            "30 LOCATE 5 40 10 300 0",
                                            "31 DONOWT 0 0 0 0 0",
                                            "40 KICKSTART 30 -1 0 0 0",
                                            "-1"};
    // Nothing is applied, so the document stays as read and one model serves all the requests.
    const MissionDocument doc = document_of(crlf(lines));
    const ScriptModel model = ScriptModel::build(doc, "[1]");
    const std::vector<RenumberRequest> requests = {
        {RenumberPart::statements, std::nullopt, 100, 10, false},
        {RenumberPart::statements, std::nullopt, 100, 10, true},
        {RenumberPart::all, std::nullopt, std::nullopt, 1, true},
        {RenumberPart::objects, std::nullopt, 7, 7, false},
        {RenumberPart::statements, std::pair{10, 12}, 200, 1, false},
        {RenumberPart::statements, std::nullopt, 2, 1, false},
    };
    // A request may well be refused for some lines, such as a number held twice. That is no
    // failure here: only a difference between the two plans is. The message shows start 0 where
    // the request has none.
    for (const RenumberRequest& request : requests)
        EXPECT_THAT(test::fast_plan_differences(doc, model, request), testing::IsEmpty())
            << "start " << request.start.value_or(0) << ", step " << request.step;
}

// Two bytes above 127 around a plain t. The hex escape ends at the t, which is no hex digit.
const std::string latin1 = "\xe9t\xe9";

// The usual line has 23 bytes: 40 blanks make it 63, one more character 64. "20 KICKSTART 30" has
// 15, and 16 with its blank. Forty blanks in front of a 24-byte line put its last digit on byte
// 64. In EndOfFileByte the literal is split after \x1a, since the digits of 300 would otherwise be
// read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Lines, RenumberFastReading,
    testing::Values(
        FastLineCase{"Usual", "20 LOCATE 5 30 10 300 0"},
        FastLineCase{"TabAfterTheNumber", "20\tLOCATE 5 30 10 300 0"},
        FastLineCase{"TabBetweenValues", "20 LOCATE 5\t30 10 300 0"},
        FastLineCase{"TabBetweenAValueAndAJump", "20 SURVIVE 0\t30 0 250 0"},
        FastLineCase{"CarriageReturnInside", "20 LOCATE 5 30\r10 300 0"},
        FastLineCase{"EndOfFileByte", "20 LOCATE 5 30 10\x1a" "300 0"},
        FastLineCase{"OtherControlByte", "20 LOCATE 5 30\x01 10 300 0"},
        FastLineCase{"WideSpacing", "  20  LOCATE   5  30    10 300 0   "},
        FastLineCase{"LeadingZeros", "020 LOCATE 5 030 0010 300 0"},
        FastLineCase{"SixDigits", "20 LOCATE 5 000030 10 300 0"},
        FastLineCase{"PastTheGamesNumbers", "20 LOCATE 5 40000 99999 300 0"},
        FastLineCase{"Signs", "20 LOCATE 5 +30 -10 300 0"},
        FastLineCase{"MinusOneAndTwo", "20 LOCATE 5 -1 -2 300 0"},
        FastLineCase{"MinusOneNamingAStatement", "20 KICKSTART -1 -1 0 0 0"},
        FastLineCase{"Suffix", "20 LOCATE 5 30M 10 300 0"},
        FastLineCase{"Fraction", "20 LOCATE 5 30.0 1e1 300 0"},
        FastLineCase{"Latin1Text", "20 LOCATE 5 30 10 300 0 " + latin1},
        FastLineCase{"BracketsAndCommas", "20 LOCATE 5 30, (10) 300 0"},
        FastLineCase{"MoreThanFiveValues", "20 LOCATE 5 30 10 300 0 30 10"},
        FastLineCase{"FewerValues", "20 LOCATE 5 30"},
        FastLineCase{"NoValues", "20 LOCATE"},
        FastLineCase{"NoNumber", "LOCATE 5 30 10 300 0"},
        FastLineCase{"NumberHeldTwice", "30 LOCATE 5 30 10 300 0"},
        FastLineCase{"NumberNoLineHolds", "20 LOCATE 5 35 10 300 0"},
        FastLineCase{"ZeroAndNextLine", "20 LOCATE 0 0 0 300 0"},
        FastLineCase{"UnknownKeyword", "20 FROBNICATE 30 10 40 6 0"},
        FastLineCase{"ComputedJump", "20 MPHONE 5 30 2 30 100"},
        FastLineCase{"ObjectOrZero", "20 BRIEF 0 30 5 0 1001"},
        FastLineCase{"ObjectOrMinusOne", "20 START_MODEL 5 30 10 -1 0"},
        FastLineCase{"ObjectIfPositive", "20 IS_GOAL_DEAD 5 30 10 0 0"},
        FastLineCase{"ObjectsKeywordInTheProgram", "20 PARKED 30 10"},
        FastLineCase{"Comment", "20 LOCATE 5 30 { 40 } 10 300 0"},
        FastLineCase{"FifteenBytes", "20 KICKSTART 30"},
        FastLineCase{"SixteenBytes", "20 KICKSTART 30 "},
        FastLineCase{"SixtyThreeBytes", "20 LOCATE 5 30 10 300 0" + std::string(40, ' ')},
        FastLineCase{"SixtyFourBytes", "20 LOCATE 5 30 10 300 0" + std::string(40, ' ') + "x"},
        FastLineCase{"SixtyFiveBytes", "20 LOCATE 5 30 10 300 0" + std::string(41, ' ') + "x"},
        FastLineCase{"ValueEndingAtByte64", std::string(40, ' ') + "20 LOCATE 5 30 10 300 40"},
        FastLineCase{"LongLine", "20 LOCATE 5 30 10 300 0" + std::string(200, ' ') + "40"}),
    [](const testing::TestParamInfo<FastLineCase>& test) { return std::string(test.param.name); });

} // namespace
} // namespace morvex
