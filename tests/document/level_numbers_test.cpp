#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "change_record.h"
#include "level.h"
#include "script_format.h"

namespace morvex {
namespace {

void expect_same(const HighestNumber& a, const HighestNumber& b, const char* part) {
    EXPECT_EQ(a.highest, b.highest) << part;
    EXPECT_EQ(a.holder, b.holder) << part;
    EXPECT_EQ(a.marker, b.marker) << part;
}

// The numbers kept through edits must be the ones find_highest_number's walks
// of the edited document find, line by line in the program part.
void expect_as_walked(const MissionDocument& doc, int level_line, const std::string& step) {
    SCOPED_TRACE(step);
    const LevelNumbers& kept = level_numbers(doc, level_line);
    const HighestNumber objects = find_highest_number(doc, level_line, 0);
    expect_same(kept.objects, objects, "objects");
    ASSERT_EQ(kept.program.has_value(), objects.marker.has_value());
    if (!objects.marker) return;
    const HighestNumber program = find_highest_number(doc, *objects.marker, 0);
    expect_same(*kept.program, program, "program");
    // An unclosed part is listed up to the last line in use.
    const int end = program.marker.value_or(std::min(doc.last_used_line(), line_limit - 1) + 1);
    ASSERT_EQ(static_cast<int>(kept.program_numbers.size()), end - *objects.marker);
    for (int i = *objects.marker; i < end; ++i) {
        const double a = kept.program_numbers[static_cast<size_t>(i - *objects.marker)];
        if (is_numbered_line(doc.line(i))) EXPECT_EQ(a, object_number(doc.line(i))) << "line " << i;
        else EXPECT_TRUE(std::isnan(a)) << "line " << i;
    }
}

std::string random_line(std::mt19937& random) {
    static const char* const forms[] = {"%d 1 (1,2,4) PARKED 0 0", "%d POWERUP_ON 3 0 0 0", "%d.5 (0,0,4) PLAYER 0 0",
                                        "%dE1 DONOWT", "; note", "", "0 DONOWT", "-1", "-1 end",
                                        "%d\t7 TRIGGER", "Town, 22, nyc.cmp, 0,"};
    const char* form = forms[random() % std::size(forms)];
    std::string line = form;
    if (auto at = line.find("%d"); at != std::string::npos)
        line.replace(at, 2, std::to_string(1 + random() % 40));
    // Markers are rarer than other lines, as in a real file.
    if (line.starts_with("-1") && random() % 3) line = "; not a marker";
    return line;
}

TEST(LevelNumbers, KeptThroughEveryEditAsAWalkFindsThem) {
    std::mt19937 random(20261220);
    for (int round = 0; round < 80; ++round) {
        MissionDocument doc;
        EXPECT_TRUE(append_line(doc, "[9]"));
        EXPECT_TRUE(append_line(doc, "[1]"));
        const int level_line = 2;
        const int objects = static_cast<int>(random() % 12), statements = static_cast<int>(random() % 8);
        for (int i = 0; i < objects; ++i) EXPECT_TRUE(append_line(doc, std::to_string(1 + random() % 30) + " 1 (1,1,4) PARKED 0 0"));
        if (round % 7 != 0) {
            EXPECT_TRUE(append_line(doc, "-1"));
        }
        for (int i = 0; i < statements; ++i) EXPECT_TRUE(append_line(doc, std::to_string(1 + random() % 30) + " DONOWT 0 0"));
        if (round % 5 != 0) {
            EXPECT_TRUE(append_line(doc, "-1"));
        }
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(append_line(doc, "3 (1,1,4) PARKED 0 0 ; next level"));
        // The next level's markers stop a walk of a level without its own; now
        // and then there are none, and the walk runs to the table's end.
        if (round % 25 != 0) {
            for (const char* line : {"-1", "; next level's statements", "-1"}) EXPECT_TRUE(append_line(doc, line));
        }
        // Entries left above the document by a longer file, which a level
        // without its markers is walked into.
        if (round % 4 == 0)
            for (int i = 1; i <= 5; ++i) replace_line(doc, doc.line_count + i, random_line(random));
        LevelState level;
        ObjectTables& tables = level.object_tables;
        expect_as_walked(doc, level_line, "loaded");
        for (int step = 0; step < 40; ++step) {
            ChangeRecording recording(doc);
            const int p = 1 + static_cast<int>(random() % static_cast<unsigned>(doc.line_count + 1));
            const int choice = static_cast<int>(random() % 6);
            std::string name = "step " + std::to_string(step) + " edit " + std::to_string(choice) + " at " +
                               std::to_string(p);
            switch (choice) {
            case 0: insert_line_at(doc, tables, p, random_line(random)); break;
            case 1: (void)remove_line_at(doc, tables, p); break;
            case 2: (void)open_lines_at(doc, tables, p, static_cast<int>(random() % 3)); break;
            case 3: {
                const int second = std::min<int>(doc.line_count + 2, p + static_cast<int>(random() % 4));
                (void)open_line_series(doc, tables, {{p, 1}, {second, 2}});
                break;
            }
            case 4: replace_line(doc, std::min<int>(p, doc.line_count), random_line(random)); break;
            case 5: (void)rewrite_coordinates(doc, std::min<int>(p, doc.line_count), 5, 6); break;
            }
            expect_as_walked(doc, level_line, name);
            // Undo and Redo keep them too, or let them go.
            ChangeRecord record = recording.finish();
            if (step % 3 == 0) {
                (void)level_numbers(doc, level_line);
                record.undo(doc, level);
                expect_as_walked(doc, level_line, name + ", undone");
                record.redo(doc, level);
                expect_as_walked(doc, level_line, name + ", redone");
            }
            if (HasFatalFailure()) return;
        }
    }
}

// The object part's numbers are kept compactly while they are small whole
// numbers; a number that is not must come back exactly when the highest is
// lost and counted again (here: its holder removed), whichever came first.
TEST(LevelNumbers, TheHighestCountedAgainIsExactWhateverTheObjectNumbersAre) {
    struct Case {
        std::vector<std::string> numbers; // of the object lines, in order; the last is the highest
        double next_highest;              // once the last line is gone
    };
    const Case cases[] = {
        {{"9", "65535", "70000.25"}, 65535},
        {{"9", "65534", "65534.5"}, 65534},
        {{"2.5", "1", "3"}, 2.5},
        {{"7", "1E300", "1E301"}, 1e300},
        {{"0", "12", "40"}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numbers.back());
        MissionDocument doc;
        ASSERT_TRUE(append_line(doc, "[1]"));
        for (const std::string& n : c.numbers) ASSERT_TRUE(append_line(doc, n + " 1 (1,1,4) PARKED 0 0"));
        for (const char* line : {"-1", "1 DONOWT", "-1"}) ASSERT_TRUE(append_line(doc, line));
        ASSERT_EQ(level_numbers(doc, 1).objects.holder, static_cast<int>(c.numbers.size()) + 1);
        ObjectTables tables;
        ASSERT_TRUE(remove_line_at(doc, tables, static_cast<int>(c.numbers.size()) + 1));
        EXPECT_EQ(level_numbers(doc, 1).objects.highest, c.next_highest);
        expect_as_walked(doc, 1, "holder removed");
    }
}

} // namespace
} // namespace morvex
