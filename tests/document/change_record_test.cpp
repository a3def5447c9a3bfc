/*
 * Checks that an edit of a mission document, once recorded, can be taken back and done again
 * exactly. A ChangeRecording is opened on the document, the editing functions run, and finish()
 * hands over a ChangeRecord whose undo and redo work on the same document and level. Snapshots
 * taken before and after the edit are what the results are held against. Further tests look at the
 * object changes reported to the caller, at the memory a record takes, and at which edits stay out
 * of it.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <stdexcept>
#include <tuple>

#include "change_record.h"
#include "level.h"

namespace morvex {
namespace {

// Everything a change may touch: the whole table (entries above line_count
// included), line_count, the level's header and its object tables.
struct Snapshot {
    LineTable lines;
    int line_count;
    std::string current_level;
    int level_line;
    ObjectTables tables;
    // Compares member by member, so a member added to the struct joins the check by itself once
    // snapshot() fills it.
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const MissionDocument& doc, const LevelState& level) {
    return {doc.mission_lines, doc.line_count, level.current_level, level.level_line, level.object_tables};
}

// Ten lines, two entries above them that an earlier, longer file left, and a
// line at line_limit that an insert pushes out of the table.
struct Fixture {
    MissionDocument doc;
    LevelState level;
    explicit Fixture(bool leftovers = true) {
        std::string longer, shorter;
        for (int i = 1; i <= 12; ++i) longer += "L" + std::to_string(i) + "\r\n";
        for (int i = 1; i <= 10; ++i) shorter += "L" + std::to_string(i) + "\r\n";
        if (leftovers) read_mission_bytes(doc, longer);
        // The second, shorter reading leaves L11 and L12 in the table above line_count. Without
        // leftovers only this reading happens.
        read_mission_bytes(doc, shorter);
        replace_line(doc, line_limit, "at the limit");
        set_level_header(doc, level, "[1]", 1);
        level.object_tables.of(ObjectKind::parked_car) = {3, 7};
    }
};

struct EditCase {
    const char* name;
    std::function<void(MissionDocument&, LevelState&)> edit;
    bool leftovers = true; // entries above line_count that openings overwrite
};

// Openings in a row, as a kill frenzy makes them, are taken back and done
// again together while none overwrote a leftover entry.
void open_three(MissionDocument& doc, LevelState& level, std::array<std::pair<int, int>, 3> openings) {
    for (auto [at, count] : openings) {
        EXPECT_TRUE(open_lines_at(doc, level.object_tables, at, count));
        replace_line(doc, at, "opened at " + std::to_string(at));
    }
}

void replace_in_opened(MissionDocument& doc, LevelState& level) {
    EXPECT_TRUE(open_lines_at(doc, level.object_tables, 4, 3));
    replace_line(doc, 4, "new 4");
    replace_line(doc, 6, "new 6");
}

// Lines rewritten in one write, as a renumbering writes them.
void replace_together(MissionDocument& doc, const std::vector<std::pair<int, std::string>>& lines) {
    std::string text;
    std::vector<LineText> placed;
    for (const auto& [line, t] : lines) {
        // A line is given by its offset and length in one shared text, so the offset has to be
        // taken before the text is appended. {2, "two"}, {4, ""}, {5, "L5"} give offsets 0, 3, 3
        // and lengths 3, 0, 2.
        placed.push_back({line, static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(t.size())});
        text += t;
    }
    replace_lines(doc, placed, text);
}

// Each case starts from a new Fixture and must change something in the snapshot, or the test below
// stops at it.
const std::vector<EditCase> edit_cases = {
    {"replace a line", [](auto& doc, auto&) { replace_line(doc, 3, "three"); }},
    {"replace an entry above the document", [](auto& doc, auto&) { replace_line(doc, 11, "eleven"); }},
    {"rewrite co-ordinates", [](auto& doc, auto&) {
         // "L2" holds no co-ordinates, so the line first gets some for the rewrite to succeed.
         replace_line(doc, 2, "5 1 (1,2,3) PARKED 0 0");
         EXPECT_TRUE(rewrite_coordinates(doc, 2, 40, 50));
     }},
    {"insert pushes the last table line out", [](auto& doc, auto& level) {
         // The text at line_limit drops out of the table here, so undo has to bring it back as
         // well as close the gap.
         insert_line_at(doc, level.object_tables, 5, "inserted");
     }},
    {"insert at the document's end", [](auto& doc, auto& level) {
         insert_line_at(doc, level.object_tables, 11, "appended");
     }},
    {"remove a line", [](auto& doc, auto& level) { EXPECT_TRUE(remove_line_at(doc, level.object_tables, 3)); }},
    {"remove the last line", [](auto& doc, auto& level) { EXPECT_TRUE(remove_line_at(doc, level.object_tables, 10)); }},
    {"open lines inside", [](auto& doc, auto& level) { EXPECT_TRUE(open_lines_at(doc, level.object_tables, 4, 3)); }},
    {"open lines over entries above the document", [](auto& doc, auto& level) {
         EXPECT_TRUE(open_lines_at(doc, level.object_tables, 11, 3));
     }},
    {"replace inside opened lines", replace_in_opened},
    {"insert before opened lines, then replace in them", [](auto& doc, auto& level) {
         replace_in_opened(doc, level);
         insert_line_at(doc, level.object_tables, 2, "before");
         replace_line(doc, 6, "again 5");
     }},
    {"insert inside opened lines, then replace in them", [](auto& doc, auto& level) {
         replace_in_opened(doc, level);
         insert_line_at(doc, level.object_tables, 5, "between");
         replace_line(doc, 4, "again 4");
         replace_line(doc, 7, "again 6");
     }},
    {"remove inside opened lines, then replace the line that moved into them", [](auto& doc, auto& level) {
         replace_in_opened(doc, level);
         EXPECT_TRUE(remove_line_at(doc, level.object_tables, 5));
         replace_line(doc, 6, "was L4");
     }},
    {"rewrite lines in one write: one as it was, one emptied, one above the document", [](auto& doc, auto&) {
         replace_together(doc, {{2, "two"}, {4, ""}, {5, "L5"}, {7, "7 1 (1,2,4) PARKED 0 0"}, {11, "eleven"}});
         replace_line(doc, 2, "two again");
     }},
    {"open lines, rewrite some of them and others in one write, insert above", [](auto& doc, auto& level) {
         EXPECT_TRUE(open_lines_at(doc, level.object_tables, 4, 3));
         replace_together(doc, {{4, "new 4"}, {6, "new 6"}, {9, "nine"}});
         insert_line_at(doc, level.object_tables, 2, "before");
     }},
    {"append", [](auto& doc, auto&) {
         EXPECT_TRUE(append_line(doc, "one more"));
         EXPECT_TRUE(append_line(doc, "and another"));
     }},
    {"set the level's header", [](auto& doc, auto& level) {
         replace_line(doc, 1, "[7]");
         // The line's text and the level's header are separate state, and one undo has to take
         // back both.
         set_level_header(doc, level, "[7]", 1);
     }},
    {"openings in a row, later ones below", [](auto& doc, auto& level) {
         // Every opening lies below the one before: L6 moves to 8, then 9, then 13.
         open_three(doc, level, {{{3, 2}, {7, 1}, {9, 4}}});
     }, false},
    {"openings in a row, later ones above", [](auto& doc, auto& level) {
         // Later openings move the earlier ones: L9 goes to 11, then 12, then 15.
         open_three(doc, level, {{{9, 2}, {5, 1}, {2, 3}}});
     }, false},
    {"openings in a row, touching", [](auto& doc, auto& level) {
         open_three(doc, level, {{{4, 2}, {6, 1}, {4, 1}}});
     }, false},
    {"openings in a row at the document's end", [](auto& doc, auto& level) {
         // The first opening makes twelve lines, so 13 is again one past the end.
         open_three(doc, level, {{{11, 2}, {13, 1}, {1, 1}}});
     }, false},
    {"a later opening splits an earlier one", [](auto& doc, auto& level) {
         open_three(doc, level, {{{4, 3}, {5, 2}, {2, 1}}});
     }, false},
    {"openings in a row over leftover entries", [](auto& doc, auto& level) {
         // The same openings as in the first of these cases, but the first one already moves L9
         // and L10 over the leftovers L11 and L12, whose text the record must keep.
         open_three(doc, level, {{{3, 2}, {7, 1}, {9, 4}}});
     }},
    {"an object joins, another leaves", [](auto& doc, auto& level) {
         // Only the object tables change here, no line, so this fails if a record follows the
         // lines alone.
         add_object(doc, level.object_tables, ObjectKind::powerup, 4);
         drop_object(doc, level.object_tables, ObjectKind::parked_car, 1);
     }},
    {"remove an object's line, open lines above the rest", [](auto& doc, auto& level) {
         EXPECT_TRUE(remove_line_at(doc, level.object_tables, 7));
         EXPECT_TRUE(open_lines_at(doc, level.object_tables, 2, 2));
         add_object(doc, level.object_tables, ObjectKind::trigger, 2);
     }},
    {"the tables read anew after a line changed", [](auto& doc, auto& level) {
         replace_line(doc, 4, "4 1 (1,1,4) PARKED 0 0");
         ObjectTables fresh;
         fresh.of(ObjectKind::parked_car) = {3, 4, 7};
         // The whole set of tables is exchanged and then moved by the insert, so undo must step
         // back through both to reach the cars on 3 and 7.
         replace_object_tables(doc, level.object_tables, fresh);
         insert_line_at(doc, level.object_tables, 1, "first");
     }},
    {"many kinds in a row", [](auto& doc, auto& level) {
         EXPECT_TRUE(remove_line_at(doc, level.object_tables, 1));
         EXPECT_TRUE(open_lines_at(doc, level.object_tables, 2, 2));
         replace_line(doc, 3, "x");
         insert_line_at(doc, level.object_tables, 1, "first");
         replace_line(doc, 12, "above");
         set_level_header(doc, level, "[2]", 4);
         (void)rewrite_coordinates(doc, 5, 1, 1); // refused: line 5 holds no co-ordinates
     }},
};

TEST(ChangeRecord, UndoGivesTheDocumentBeforeAndRedoTheDocumentAfter) {
    for (const EditCase& c : edit_cases) {
        Fixture f(c.leftovers);
        const Snapshot before = snapshot(f.doc, f.level);
        ChangeRecord record;
        {
            // The recording lives in a block of its own, so it is gone before undo and redo edit
            // the document.
            ChangeRecording recording(f.doc);
            c.edit(f.doc, f.level);
            record = recording.finish();
        }
        const Snapshot after = snapshot(f.doc, f.level);
        // An edit that did nothing would pass every comparison below, so it is refused here.
        ASSERT_NE(after, before) << c.name;
        // The second round shows that undo and redo leave the record fit to be used again.
        for (int round = 0; round < 2; ++round) {
            record.undo(f.doc, f.level);
            EXPECT_TRUE(snapshot(f.doc, f.level) == before) << c.name << ", round " << round;
            record.redo(f.doc, f.level);
            EXPECT_TRUE(snapshot(f.doc, f.level) == after) << c.name << ", round " << round;
        }
    }
}

// What Undo and Redo tell of the objects, for the views to follow without
// reading the tables anew.
TEST(ChangeRecord, UndoAndRedoTellWhichObjectsChanged) {
    using What = ObjectChange::What;
    using Told = std::vector<std::tuple<What, ObjectKind, int>>;
    constexpr ObjectKind car = ObjectKind::parked_car;
    constexpr ObjectKind powerup = ObjectKind::powerup;
    struct Case {
        const char* name;
        std::function<void(MissionDocument&, LevelState&)> edit;
        Told undone, redone;
    };
    const std::vector<Case> cases = {
        {"an object's line removed", [](auto& doc, auto& level) {
             EXPECT_TRUE(remove_line_at(doc, level.object_tables, 3));
         },
         {{What::added, car, 1}, {What::rewritten, car, 1}}, {{What::removed, car, 1}}},
        {"an object's co-ordinates rewritten", [](auto& doc, auto&) {
             replace_line(doc, 7, "7 1 (1,2,4) PARKED 0 0");
         },
         {{What::rewritten, car, 2}}, {{What::rewritten, car, 2}}},
        {"an object's co-ordinates rewritten among other lines in one write", [](auto& doc, auto&) {
             replace_together(doc, {{2, "two"}, {7, "7 1 (1,2,4) PARKED 0 0"}, {9, "nine"}});
         },
         {{What::rewritten, car, 2}}, {{What::rewritten, car, 2}}},
        {"a line rewritten with the same co-ordinates", [](auto& doc, auto&) { replace_line(doc, 7, "L7 again"); },
         {}, {}},
        {"an object added, then one above it removed", [](auto& doc, auto& level) {
             add_object(doc, level.object_tables, powerup, 4);
             replace_line(doc, 7, "7 1 (1,2,4) PARKED 0 0");
             EXPECT_TRUE(remove_line_at(doc, level.object_tables, 3));
         },
         // An object put back is placed by its line too; the rewritten car is
         // told by the index it has at the end.
         {{What::added, car, 1}, {What::removed, powerup, 1}, {What::rewritten, car, 1}, {What::rewritten, car, 2}},
         {{What::added, powerup, 1}, {What::removed, car, 1}, {What::rewritten, powerup, 1}, {What::rewritten, car, 1}}},
    };
    // Flattens the changes into tuples that can be compared. The order counts, and a report that
    // the tables were replaced as a whole fails the check.
    auto told = [](const ObjectChanges& changes) {
        EXPECT_FALSE(changes.tables_replaced);
        Told out;
        for (const ObjectChange& c : changes.changes) out.emplace_back(c.what, c.kind, c.index);
        return out;
    };
    for (const Case& c : cases) {
        Fixture f;
        ChangeRecording recording(f.doc);
        c.edit(f.doc, f.level);
        ChangeRecord record = recording.finish();
        ObjectChanges undone, redone;
        record.undo(f.doc, f.level, &undone);
        EXPECT_EQ(told(undone), c.undone) << c.name;
        record.redo(f.doc, f.level, &redone);
        EXPECT_EQ(told(redone), c.redone) << c.name;
    }
}

TEST(ChangeRecord, AnOpeningKeepsNoCopyOfTheLinesItMoved) {
    Fixture f;
    ObjectTables none;
    while (f.doc.line_count < 59000) EXPECT_TRUE(append_line(f.doc, "; a line of the file that only moves"));
    // The recording begins after the filling, so the appended lines are not part of it. 59000
    // lines and the 30 opened ones stay below line_limit.
    ChangeRecording recording(f.doc);
    EXPECT_TRUE(open_lines_at(f.doc, f.level.object_tables, 2, 30));
    for (int i = 2; i < 32; ++i) replace_line(f.doc, i, std::to_string(i) + " KICKSTART 10 0 -1 -1 0");
    const ChangeRecord record = recording.finish();
    // The thirty writes go into lines the recording itself opened, so they add no change beside
    // the opening.
    EXPECT_EQ(record.changes().size(), 1u);
    // The thirty new lines alone come to 742 characters, so under 300 bytes there is no room for
    // their text either, let alone for the lines that moved.
    EXPECT_LT(record.memory_bytes(), 300u);
}

TEST(ChangeRecord, WithoutAnOpenRecordNothingIsWrittenDown) {
    Fixture f;
    replace_line(f.doc, 3, "three");
    ChangeRecording recording(f.doc);
    EXPECT_THROW(ChangeRecording(f.doc), std::logic_error);
    replace_line(f.doc, 4, "four");
    replace_line(f.doc, 5, "L5"); // the text it already has
    const ChangeRecord record = recording.finish();
    ASSERT_EQ(record.changes().size(), 1u);
    EXPECT_EQ(record.changes()[0].at, 4);
    // The recording object still exists here; finish() is what ends the writing down.
    replace_line(f.doc, 6, "six");
    EXPECT_EQ(record.changes().size(), 1u);
}

} // namespace
} // namespace morvex
