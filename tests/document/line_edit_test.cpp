/*
 * Checks the edits that insert, remove and open lines in a mission document, together with the
 * object tables, whose entries are line numbers and must move with their lines. The series edits
 * are compared with the same edits made one call at a time, including their change records and the
 * undo. Further tests cover the edits that must be refused without changing anything, the
 * rewriting of coordinates, the search for a level's highest number and the writing of numbers as
 * text.
 */
#include <array>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <random>

#include "change_record.h"
#include "level.h"
#include "script_format.h"

namespace morvex {
namespace {

// Gives each test a fresh document of ten lines, L1 to L10, with table entries on both sides of
// the places edited. The lines are no real objects: the edits shift the table entries as plain
// line numbers, so the entries can be set by hand.
class LineEditTest : public testing::Test {
protected:
    void SetUp() override {
        for (int i = 1; i <= 10; ++i) EXPECT_TRUE(append_line(doc, "L" + std::to_string(i)));
        tables.of(ObjectKind::parked_car) = {3, 7};
        tables.of(ObjectKind::future_car) = {5};
    }
    MissionDocument doc;
    ObjectTables tables;
};

TEST_F(LineEditTest, InsertShiftsLinesAndTableEntries) {
    insert_line_at(doc, tables, 5, "new");
    EXPECT_EQ(doc.line_count, 11);
    EXPECT_EQ(doc.line(4), "L4");
    EXPECT_EQ(doc.line(5), "new");
    EXPECT_EQ(doc.line(6), "L5");
    EXPECT_EQ(doc.line(11), "L10");
    EXPECT_EQ(tables.of(ObjectKind::parked_car), (std::vector<int>{3, 8}));
    EXPECT_EQ(tables.of(ObjectKind::future_car), (std::vector<int>{6}));
    // The line table keeps its fixed size: an insert shifts texts inside it and does not make it
    // longer.
    EXPECT_EQ(static_cast<int>(doc.mission_lines.get().size()), table_size);
}

TEST_F(LineEditTest, InsertDropsTheLineAtTheLimitAndKeepsTheSpareRoom) {
    replace_line(doc, line_limit, "last");
    // Entries above line_limit are spare room outside the document, and the shift must end before
    // them.
    replace_line(doc, line_limit + 1, "spare");
    insert_line_at(doc, tables, 1, "first");
    EXPECT_EQ(doc.line(line_limit), "");  // was line_limit - 1, empty
    EXPECT_EQ(doc.line(line_limit + 1), "spare");
}

TEST_F(LineEditTest, RemoveShiftsLinesAndTableEntries) {
    EXPECT_TRUE(remove_line_at(doc, tables, 3));
    EXPECT_EQ(doc.line_count, 9);
    EXPECT_EQ(doc.line(3), "L4");
    EXPECT_EQ(doc.line(9), "L10");
    EXPECT_EQ(doc.line(10), "");
    EXPECT_EQ(tables.of(ObjectKind::parked_car), (std::vector<int>{6})); // entry 1 named the removed line: it goes
    EXPECT_EQ(tables.of(ObjectKind::future_car), (std::vector<int>{4}));
}

TEST_F(LineEditTest, RemoveTakesOnlyLinesOfTheDocument) {
    const LineTable before = doc.mission_lines;
    for (int p : {0, 11, line_limit}) {
        EXPECT_FALSE(remove_line_at(doc, tables, p)) << p;
        EXPECT_EQ(doc.mission_lines, before);
        EXPECT_EQ(doc.line_count, 10);
        EXPECT_EQ(tables.of(ObjectKind::parked_car), (std::vector<int>{3, 7}));
    }
    ASSERT_TRUE(remove_line_at(doc, tables, 10));
    EXPECT_EQ(doc.line_count, 9);
    EXPECT_EQ(doc.line(10), "");
}

TEST_F(LineEditTest, OpenLinesMovesEverythingInOnePass) {
    std::vector<std::pair<int, int>> reports;
    ASSERT_TRUE(open_lines_at(doc, tables, 4, 3, [&](int done, int total) { reports.push_back({done, total}); }));
    EXPECT_EQ(doc.line_count, 13);
    EXPECT_EQ(doc.line(3), "L3");
    for (int i = 4; i <= 6; ++i) EXPECT_EQ(doc.line(i), "");
    EXPECT_EQ(doc.line(7), "L4");
    EXPECT_EQ(doc.line(13), "L10");
    EXPECT_EQ(tables.of(ObjectKind::parked_car), (std::vector<int>{3, 10}));
    EXPECT_EQ(tables.of(ObjectKind::future_car), (std::vector<int>{8}));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), std::make_pair(10, 10));
}

// Runs an edit in one pass and the same edit one call at a time, each
// recorded: the documents, tables and records must agree, and taking the one
// pass back must give the document as it was.
template <class OnePass, class InTurn>
void expect_one_pass_as_in_turn(const MissionDocument& original, const ObjectTables& tables, OnePass one_pass_edit,
                                InTurn in_turn_edit) {
    MissionDocument one_pass = original, in_turn = original;
    ObjectTables one_pass_tables = tables, in_turn_tables = tables;
    // Both recordings have to start before the edits, since each record must cover its whole edit
    // for the undo below to work.
    ChangeRecording one_pass_recording(one_pass), in_turn_recording(in_turn);
    ASSERT_TRUE(one_pass_edit(one_pass, one_pass_tables));
    ASSERT_TRUE(in_turn_edit(in_turn, in_turn_tables));
    ChangeRecord one_pass_record = one_pass_recording.finish(), in_turn_record = in_turn_recording.finish();

    ASSERT_TRUE(one_pass.mission_lines == in_turn.mission_lines);
    ASSERT_EQ(one_pass.line_count, in_turn.line_count);
    for (ObjectKind kind : object_kinds) ASSERT_EQ(one_pass_tables.of(kind), in_turn_tables.of(kind));
    // The records are compared by the memory they take; what the one-pass record holds is checked
    // by undoing it.
    EXPECT_EQ(one_pass_record.memory_bytes(), in_turn_record.memory_bytes());
    LevelState level;
    one_pass_record.undo(one_pass, level);
    ASSERT_TRUE(one_pass.mission_lines == original.mission_lines);
    // The undo must bring back the line count as well as the texts, or leftover lines would count
    // as part of the document.
    ASSERT_EQ(one_pass.line_count, original.line_count);
}

// A series of openings in one pass must leave the document, the tables and the
// change record exactly as the openings one after another do: random series,
// openings inside lines the series opened itself, at the end, and of no lines.
TEST(OpenLineSeries, DoesWhatTheOpeningsOneAfterAnotherDo) {
    // The fixed seed and the plain remainders give the same rounds on every run and platform, so a
    // round number in a failure message can be replayed. The standard distributions may differ
    // between libraries.
    std::mt19937 random(1220);
    for (int round = 0; round < 150; ++round) {
        MissionDocument original;
        const int lines = 1 + static_cast<int>(random() % 40);
        for (int i = 1; i <= lines; ++i) EXPECT_TRUE(append_line(original, "L" + std::to_string(i)));
        ObjectTables tables;
        // Steps of 1 to 4 give each table rising line numbers, and no line is entered in two
        // tables.
        for (int i = 1; i <= lines; i += 1 + static_cast<int>(random() % 4)) tables.of(object_kinds[static_cast<size_t>(i % kind_count)]).push_back(i);

        std::vector<LineOpening> series;
        int count = lines, at = 1;
        for (int n = static_cast<int>(random() % 4) + 1; n > 0; --n) {
            at += static_cast<int>(random() % 6);
            if (at > count + 1) at = count + 1;
            // A count of 0 is drawn too, and must leave the lines as they are.
            const int k = static_cast<int>(random() % 5);
            series.push_back({at, k});
            count += k;
        }

        SCOPED_TRACE("round " + std::to_string(round));
        expect_one_pass_as_in_turn(
            original, tables, [&](MissionDocument& doc, ObjectTables& t) { return open_line_series(doc, t, series); },
            [&](MissionDocument& doc, ObjectTables& t) {
                for (const LineOpening& o : series)
                    if (!open_lines_at(doc, t, o.at, o.count)) return false;
                return true;
            });
        // A failed ASSERT in the helper returns only from the helper, so the loop has to look for
        // it here or the remaining rounds would run on.
        if (HasFatalFailure()) return;
    }
}

// The same for a series of inserts, also on a file that the inserts fill to
// the line limit, where each insert pushes the table's last line out.
TEST(InsertLineSeries, DoesWhatTheInsertsOneAfterAnotherDo) {
    std::mt19937 random(2026);
    for (int round = 0; round < 100; ++round) {
        MissionDocument original;
        const bool near_limit = round % 5 == 0;
        // Every fifth round starts three lines short of the limit, so a series of three inserts
        // fills the document exactly.
        const int lines = near_limit ? line_limit - 3 : 1 + static_cast<int>(random() % 40);
        std::vector<std::string> texts;
        for (int i = 1; i <= lines; ++i) texts.push_back("L" + std::to_string(i));
        start_document(original, texts);
        // Entries after the last line get text as well. Those up to line_limit have it in every
        // third round only, while those above the limit always have it, so an insert that shifted
        // the spare room would show up as a difference.
        for (int i = lines + 1; i <= std::min(lines + 20, table_size - 1); ++i)
            if (round % 3 == 0 || i > line_limit) replace_line(original, i, "left " + std::to_string(i));
        ObjectTables tables;
        // Entries may name lines up to 20 past the end, so leftover lines are covered as well.
        // Near the limit the steps go up to 997, which keeps the tables short.
        for (int i = 1; i <= lines + 20; i += 1 + static_cast<int>(random() % (near_limit ? 997 : 4)))
            tables.of(object_kinds[static_cast<size_t>(i % kind_count)]).push_back(i);

        std::vector<LineInsert> series;
        int count = lines, at = 0;
        for (int n = 1 + static_cast<int>(random() % 3); n > 0 && count < line_limit; --n) {
            // Positions must rise strictly here, unlike those of openings. The cap at count + 1
            // keeps to that: the last insert went in at count or before, counted after that
            // insert, so count + 1 lies beyond it.
            at = std::min(at + 1 + static_cast<int>(random() % (near_limit ? 30000 : 6)), count + 1);
            // About half of the inserts near the limit are appended right after the last line, the
            // tightest place for the shift.
            if (near_limit && random() % 2) at = count + 1;
            if (!series.empty() && at <= series.back().at) break;
            series.push_back({at, "new " + std::to_string(series.size())});
            ++count;
        }

        SCOPED_TRACE("round " + std::to_string(round));
        expect_one_pass_as_in_turn(
            original, tables, [&](MissionDocument& doc, ObjectTables& t) { return insert_line_series(doc, t, series); },
            [&](MissionDocument& doc, ObjectTables& t) {
                for (const LineInsert& insert : series) insert_line_at(doc, t, insert.at, insert.text);
                return true;
            });
        if (HasFatalFailure()) return;
    }
}

TEST(InsertLineSeries, RefusesInsertsOutOfOrderOrPastTheDocument) {
    MissionDocument doc;
    for (int i = 1; i <= 10; ++i) EXPECT_TRUE(append_line(doc, "L" + std::to_string(i)));
    ObjectTables tables;
    const MissionDocument before = doc;
    EXPECT_FALSE(insert_line_series(doc, tables, {{5, "a"}, {5, "b"}}));
    EXPECT_FALSE(insert_line_series(doc, tables, {{5, "a"}, {3, "b"}}));
    // With ten lines, 11 is the highest place for an insert; 12 would leave a gap.
    EXPECT_FALSE(insert_line_series(doc, tables, {{12, "a"}}));
    EXPECT_FALSE(insert_line_series(doc, tables, {{0, "a"}}));
    EXPECT_TRUE(doc.mission_lines == before.mission_lines);
    // Here 12 is allowed, because the insert at 11 has already made the document eleven lines long
    // when the second one is placed.
    ASSERT_TRUE(insert_line_series(doc, tables, {{11, "a"}, {12, "b"}}));
    EXPECT_EQ(doc.line(12), "b");
    EXPECT_EQ(doc.line_count, 12);
}

TEST(OpenLineSeries, ReportsOnePassAndRefusesWithoutChangingAnything) {
    MissionDocument doc;
    for (int i = 1; i <= 100; ++i) EXPECT_TRUE(append_line(doc, "L" + std::to_string(i)));
    ObjectTables tables;
    tables.of(ObjectKind::parked_car) = {50};
    const MissionDocument before = doc;
    // Out of order, and past the limit.
    EXPECT_FALSE(open_line_series(doc, tables, {{50, 2}, {10, 1}}));
    // The first opening is valid by itself and only the second passes the limit, so the whole
    // series has to be checked before any line moves.
    EXPECT_FALSE(open_line_series(doc, tables, {{50, 2}, {60, line_limit}}));
    EXPECT_TRUE(doc.mission_lines == before.mission_lines);
    EXPECT_EQ(doc.line_count, 100);
    EXPECT_EQ(tables.of(ObjectKind::parked_car), std::vector<int>{50});

    std::vector<std::pair<int, int>> reports;
    ASSERT_TRUE(open_line_series(doc, tables, {{10, 2}, {20, 3}},
                                 [&](int done, int total) { reports.emplace_back(done, total); }));
    // Lines 10..100 move once: 91 moves of the 96 positions from line 10 on.
    ASSERT_GE(reports.size(), 19u);
    EXPECT_EQ(reports.back(), std::make_pair(96, 96));
    // Reports before the last one count moved lines only; the five opened lines are added in the
    // final report.
    for (size_t i = 0; i + 1 < reports.size(); ++i) EXPECT_LE(reports[i].first, 91);
    EXPECT_EQ(doc.line(11), "");
    // L17 lies between the two openings and moves by 2, while L18 and the lines after it move by
    // 5.
    EXPECT_EQ(doc.line(19), "L17");
    for (int i = 20; i <= 22; ++i) EXPECT_EQ(doc.line(i), "");
    EXPECT_EQ(doc.line(23), "L18");
    EXPECT_EQ(doc.line(105), "L100");
    EXPECT_EQ(tables.of(ObjectKind::parked_car), std::vector<int>{55});
}

// Opening no lines moves nothing, long lines included (a long line moved onto
// itself comes out empty).
TEST(OpenLines, OpeningNoLinesLeavesEveryLine) {
    MissionDocument doc;
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(append_line(doc, "a line long enough to live outside the string " + std::to_string(i)));
    const MissionDocument before = doc;
    ObjectTables tables;
    ASSERT_TRUE(open_lines_at(doc, tables, 2, 0));
    EXPECT_TRUE(doc.mission_lines == before.mission_lines);
    EXPECT_EQ(doc.line_count, 5);
}

TEST_F(LineEditTest, OpenLinesRefusesToPassTheLimit) {
    ObjectTables none;
    // Opening lines after the last one brings the document to two short of the limit, so three
    // more would pass it by one.
    ASSERT_TRUE(open_lines_at(doc, none, doc.line_count + 1, line_limit - 2 - doc.line_count));
    EXPECT_FALSE(open_lines_at(doc, tables, 4, 3));
    EXPECT_EQ(doc.line_count, line_limit - 2);
    EXPECT_EQ(doc.line(4), "L4");
}

TEST_F(LineEditTest, RewriteCoordinatesForcesZFour) {
    replace_line(doc, 2, "12 1 (5, 6,2) PARKED 14 90");
    // Only the text in the parentheses is replaced: the z of 2 becomes 4 and the blank before the
    // 6 goes, while the number in front and the fields behind stay as they were.
    ASSERT_TRUE(rewrite_coordinates(doc, 2, 10, -3));
    EXPECT_EQ(doc.line(2), "12 1 (10,-3,4) PARKED 14 90");
    replace_line(doc, 3, "no parentheses");
    EXPECT_FALSE(rewrite_coordinates(doc, 3, 1, 1));
    EXPECT_EQ(doc.line(3), "no parentheses");
}

TEST(FindHighestNumber, WalksToTheMarkerAndKeepsTheFirstOfTies) {
    MissionDocument doc;
    const char* lines[] = {"[1]", "a, 22, nyc.cmp, 0,", "100 1 1 1 1 0", "55 1 (1,1,4) PARKED 0 0",
                           "0 DONOWT", "100 (2,2,4) PLAYER 0 0", "-1", "200 DONOWT", "-1"};
    for (const char* line : lines) EXPECT_TRUE(append_line(doc, line));
    HighestNumber found = find_highest_number(doc, 1, 0);
    EXPECT_EQ(found.highest, 100);
    EXPECT_EQ(found.holder, 3);
    EXPECT_EQ(found.marker, 7);
    // The walk starts after the line given. Handed the object part's marker, it reads the program
    // part up to the next marker, and the highest number so far serves as the one to beat.
    HighestNumber program = find_highest_number(doc, 7, found.highest);
    EXPECT_EQ(program.highest, 200);
    EXPECT_EQ(program.holder, 8);
    EXPECT_EQ(program.marker, 9);
    // No number here exceeds 1000, so no line holds the highest.
    HighestNumber none = find_highest_number(doc, 1, 1000);
    EXPECT_FALSE(none.holder.has_value());
}

// Numbers the editor writes carry no exponent, however large.
TEST(FormatNumber, WritesLargeWholeNumbersInFull) {
    // A double has no value for this number; the nearest one is 10 to the 18th, and that is what
    // gets written.
    EXPECT_EQ(format_number(999999999999999999.0), "1000000000000000000");
    EXPECT_EQ(format_number(1e18), "1000000000000000000");
    EXPECT_EQ(format_number(1e20), "100000000000000000000");
    EXPECT_EQ(format_number(-1e20), "-100000000000000000000");
    // This is one more than the largest signed 64-bit integer, so writing the number by way of
    // such an integer would fail here and for the larger values.
    EXPECT_EQ(format_number(9223372036854775808.0), "9223372036854775808"); // 2^63
    EXPECT_EQ(format_number(1e308).size(), 309u);
    EXPECT_EQ(format_number(10.5), "10.5");
}

// Fractions are written in the shortest plain decimal that reads back to the
// same value.
TEST(FormatNumber, WritesFractionsWithoutExponent) {
    // std::to_chars without a format picks the shorter form, which for 0.0001 is 1e-04, so the
    // plain form has to be asked for explicitly.
    const std::vector<std::pair<double, std::string>> cases = {
        {0.0001, "0.0001"},      {-0.0006, "-0.0006"},     {1e-7, "0.0000001"},
        {0.1, "0.1"},            {123456.75, "123456.75"}, {-2.5e-10, "-0.00000000025"},
        {1.0 / 3, "0.3333333333333333"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(format_number(value), text) << value;
    // These include the smallest positive double and the most negative finite one, where a plain
    // decimal is at its longest.
    for (double value : {5e-324, -1.7976931348623157e308, 0.1 + 0.2, 1e-300, 123.456e-5}) {
        const std::string text = format_number(value);
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        // The comparison is exact: one digit too few in the text would read back as a neighbouring
        // value.
        EXPECT_EQ(numeric_value(text), value) << text;
    }
}

} // namespace
} // namespace morvex
