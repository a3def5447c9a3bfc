/*
 * Checks how a level's header, map line, settings line and counter lines are read into a form and
 * written back. A test builds a Level, calls read(), changes some boxes and calls ok(), then
 * compares the document's lines. An empty optional in the form stands for a box with nothing to
 * show, and ok() leaves its line alone even if the test fills it in. Fields without a box must
 * come through unchanged. Document lines count from 1, which puts the template's map line at 2 and
 * its settings at 3.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level.h"
#include "map_properties_model.h"
#include "mission_document.h"
#include "test_files.h"

namespace morvex {
namespace {

// The lines that File > New writes.
const std::vector<std::string> new_template = {
    "[1]", "Easy Liberty City NEW, 22, nyc.cmp, 0,", "100 1 1 1 1 0", "", "", "", "", "-1", "",
    "0 DONOWT 0 0 0 0 0", "", "-1"};

// Holds a document together with the level state that points into it, so each test edits its own
// copy of the lines.
struct Level {
    MissionDocument doc;
    LevelState level;

    // The tag is given apart from the lines, so a test can pair it with a header line that does
    // not contain it. The document is filled before the header is set, since the header is a line
    // number in it.
    explicit Level(const std::vector<std::string>& lines, std::string tag = "[1]", int header = 1) {
        start_document(doc, lines);
        set_level_header(doc, level, std::move(tag), header);
    }
    MapPropertiesForm read() const { return read_map_properties(doc, level); }
    void ok(const MapPropertiesForm& form) { apply_map_properties(doc, level, form); }
    // The end of the range is exclusive, hence the + 1 to take in the last line.
    std::vector<std::string> lines() const {
        return doc.mission_lines.get().texts(1, doc.line_count + 1);
    }
};

// Counts entries from 1 like the document, so entry 3 replaces lines[2]. The vector is taken by
// value: the shared template stays as it is, and calls can be nested to replace several lines.
std::vector<std::string> with(std::vector<std::string> lines, int entry, std::string text) {
    lines[static_cast<size_t>(entry - 1)] = std::move(text);
    return lines;
}

// The form holds a position in this list, not the id itself, so the order matters: position 6 is
// "102", 11 is "1104" and 17 is "1204". The tests below rely on these positions.
TEST(MapPropertiesModel, MissionIdsFollowTheLevelTagsInTheirOrder) {
    const std::vector<std::string> expected = {"1",    "2",    "1001", "1002", "1003", "1004",
                                               "102",  "103",  "1101", "1102", "1103", "1104",
                                               "202",  "203",  "1201", "1202", "1203", "1204"};
    EXPECT_EQ(std::vector<std::string>(mission_ids().begin(), mission_ids().end()), expected);
}

TEST(MapPropertiesModel, NewTemplateIsShownAndOkWithoutChangeKeepsEveryLine) {
    Level t(new_template);
    const MapPropertiesForm form = t.read();
    EXPECT_EQ(form.mission_id, 0);
    EXPECT_EQ(form.map_line, 2);
    EXPECT_EQ(form.description, "Easy Liberty City NEW");
    // The text between the second and third commas is kept with its leading space, so writing it
    // back unchanged gives the same line.
    EXPECT_EQ(form.map_file, " nyc.cmp");
    EXPECT_EQ(form.cars_to_track, "100");
    EXPECT_EQ(form.cops, true);
    for (const CounterBox& box : form.counters) {
        EXPECT_FALSE(box.line);
        EXPECT_EQ(box.value, "");
    }

    t.ok(form);
    EXPECT_EQ(t.lines(), new_template);
    EXPECT_EQ(t.level.current_level, "[1]");
}

// On the template's common values the boxes land where the game expects them.
TEST(MapPropertiesModel, EditedTemplateBoxesLandInTheirFields) {
    Level t(new_template);
    MapPropertiesForm form = t.read();
    form.description = "Bank Job";
    form.map_file = " sanb.cmp";
    form.cars_to_track = "80";
    form.cops = false;
    t.ok(form);
    EXPECT_EQ(t.doc.line(2), "Bank Job, 22, sanb.cmp, 0,");
    // The first number is the cars box and the fifth the cops box; the other four stay.
    EXPECT_EQ(t.doc.line(3), "80 1 1 1 0 0");
}

TEST(MapPropertiesModel, OkKeepsTheFieldsTheDialogDoesNotShow) {
    Level t(with(with(new_template, 2, "San Andreas Heist, 7, sanb.cmp, 3, note"), 3,
                 "100 2 3 4 0 5"));
    MapPropertiesForm form = t.read();
    EXPECT_EQ(form.cops, false);
    // Writes the form as it was read, so a changed line here would come from the writing alone and
    // not from an edit.
    t.ok(form);
    EXPECT_EQ(t.doc.line(2), "San Andreas Heist, 7, sanb.cmp, 3, note");
    EXPECT_EQ(t.doc.line(3), "100 2 3 4 0 5");

    form.description = "Heist";
    form.map_file = " miami.cmp";
    form.cars_to_track = "12";
    form.cops = true;
    t.ok(form);
    EXPECT_EQ(t.doc.line(2), "Heist, 7, miami.cmp, 3, note");
    EXPECT_EQ(t.doc.line(3), "12 2 3 4 1 5");
}

// A typed comma or space goes in as typed and does not move the next field.
TEST(MapPropertiesModel, TypedPunctuationDoesNotShiftTheOtherField) {
    // Fields must be placed by the line as it was before the typed text goes in. Counted again
    // after "Docks, north", the text between the second and third commas would be " 22", and the
    // map file would overwrite it. In the same way "5 5" would make the old fourth number the
    // fifth.
    Level t(new_template);
    MapPropertiesForm form = t.read();
    form.description = "Docks, north";
    form.map_file = " miami.cmp";
    form.cars_to_track = "5 5";
    form.cops = false;
    t.ok(form);
    EXPECT_EQ(t.doc.line(2), "Docks, north, 22, miami.cmp, 0,");
    EXPECT_EQ(t.doc.line(3), "5 5 1 1 1 0 0");
}

// Fields are split at single spaces and the fifth must be exactly 0 or 1. Two spaces in a row
// therefore make an empty fifth field, and 0.5 or 1.5 is not cut down to its first digit. A fifth
// number that ends the line still counts.
TEST(MapPropertiesModel, CopsBoxIsDisabledWhenTheFifthNumberCannotBeShown) {
    struct Case {
        const char* settings;
        std::optional<bool> shown;
    };
    const Case cases[] = {
        {"100 1 1 1 1 0", true}, {"100 1 1 1 0", false}, {"100 1 1 1 1", true},
        {"100 1 1 1", std::nullopt},  // four numbers
        {"100", std::nullopt},        {"100 1 1 1 2 0", std::nullopt},
        {"100 1 1 1 -1 0", std::nullopt}, {"100 1 1 1  0", std::nullopt}, // empty fifth field
        {"100 1 1 1 1.5 0", std::nullopt}, {"100 1 1 1 0.5 0", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        Level t(with(new_template, 3, c.settings));
        MapPropertiesForm form = t.read();
        EXPECT_EQ(form.cops, c.shown);
        if (!c.shown) {
            form.cops = true; // a disabled box cannot change the line
            t.ok(form);
            EXPECT_EQ(t.doc.line(3), c.settings);
        }
    }
}

TEST(MapPropertiesModel, MapFileBoxIsDisabledWithFewerThanThreeCommas) {
    // One comma is enough to make this the map line and to end the description, but the file name
    // needs the second and third commas round it.
    Level t(with(new_template, 2, "Short, 22"));
    MapPropertiesForm form = t.read();
    EXPECT_EQ(form.map_line, 2);
    EXPECT_EQ(form.description, "Short");
    EXPECT_FALSE(form.map_file);
    form.map_file = " nyc.cmp";
    t.ok(form);
    EXPECT_EQ(t.doc.line(2), "Short, 22");
}

TEST(MapPropertiesModel, WithoutMapLineOkLeavesTheLinesAlone) {
    // The first comma is in the program part, which the scan never reaches.
    const std::vector<std::string> lines = {"[1]", "no comma here", "100 1 1 1 1 0", "-1",
                                            "0 DONOWT 0,0", "-1"};
    Level t(lines);
    MapPropertiesForm form = t.read();
    EXPECT_FALSE(form.map_line);
    EXPECT_FALSE(form.cops);
    form.description = "Typed";
    form.cars_to_track = "9";
    form.map_file = " nyc.cmp";
    t.ok(form);
    EXPECT_EQ(t.lines(), lines);
}

TEST(MapPropertiesModel, CounterValueIsShownWithoutItsSpaceAndFurtherFieldsStay) {
    Level t(with(new_template, 4, "5 (0,0,0) TARGET_SCORE 1000 0 7"));
    MapPropertiesForm form = t.read();
    EXPECT_EQ(form.counter(Counter::target_score).line, 4);
    EXPECT_EQ(form.counter(Counter::target_score).value, "1000");
    t.ok(form);
    EXPECT_EQ(t.doc.line(4), "5 (0,0,0) TARGET_SCORE 1000 0 7");

    // Only the word after the keyword is replaced; the 0 and the 7 behind it stay.
    form.counter(Counter::target_score).value = "2500";
    t.ok(form);
    EXPECT_EQ(t.doc.line(4), "5 (0,0,0) TARGET_SCORE 2500 0 7");
}

// The first line with a comma is the map line, even when it is a counter line
// whose value holds the commas. A new value without them leaves no comma to
// end the description at: the description is then the whole line.
TEST(MapPropertiesModel, ACounterValueThatHeldTheMapLinesCommasCanBeReplaced) {
    Level t(with(new_template, 2, "1 MISSION_TOTAL (1,2,4) PLAYER"));
    MapPropertiesForm form = t.read();
    ASSERT_EQ(form.map_line, 2);
    EXPECT_EQ(form.description, "1 MISSION_TOTAL (1");
    // The counter has to be written before the description. "(1,2,4)" becomes 7, giving "1
    // MISSION_TOTAL 7 PLAYER" with no comma left, and the description then replaces that whole
    // line. The other way round, the keyword would be gone before its value was written.
    form.counter(Counter::total_missions).value = "7";
    form.description = "Renamed";
    t.ok(form);
    EXPECT_EQ(t.doc.line(2), "Renamed");
}

TEST(MapPropertiesModel, EachCounterIsFoundByItsOwnKeyword) {
    Level t(with(with(with(with(new_template, 4, "1 (0,0,0) TARGET_SCORE 50000 0"), 5,
                           "2 (0,0,0) SECRET_MISSION_COUNTER 2 0"),
                      6, "3 (0,0,0) MISSION_COUNTER 4 0"),
                 7, "4 (0,0,0) MISSION_TOTAL 6 0"));
    MapPropertiesForm form = t.read();
    const char* values[] = {"50000", "2", "4", "6"};
    for (int c = 0; c < counter_count; ++c) {
        EXPECT_EQ(form.counters[static_cast<size_t>(c)].line, 4 + c);
        EXPECT_EQ(form.counters[static_cast<size_t>(c)].value, values[c]);
    }
    form.counter(Counter::secret_missions).value = "3";
    form.counter(Counter::normal_missions).value = "5";
    t.ok(form);
    EXPECT_EQ(t.doc.line(4), "1 (0,0,0) TARGET_SCORE 50000 0");
    EXPECT_EQ(t.doc.line(5), "2 (0,0,0) SECRET_MISSION_COUNTER 3 0");
    EXPECT_EQ(t.doc.line(6), "3 (0,0,0) MISSION_COUNTER 5 0");
    EXPECT_EQ(t.doc.line(7), "4 (0,0,0) MISSION_TOTAL 6 0");
}

TEST(MapPropertiesModel, LaterCounterLineReplacesTheEarlierOne) {
    Level t(with(with(new_template, 4, "7 (0,0,0) MISSION_TOTAL 3 0"), 6,
                 "9 (0,0,0) MISSION_TOTAL 8 0"));
    MapPropertiesForm form = t.read();
    EXPECT_EQ(form.counter(Counter::total_missions).line, 6);
    EXPECT_EQ(form.counter(Counter::total_missions).value, "8");
    form.counter(Counter::total_missions).value = "10";
    t.ok(form);
    EXPECT_EQ(t.doc.line(4), "7 (0,0,0) MISSION_TOTAL 3 0");
    EXPECT_EQ(t.doc.line(6), "9 (0,0,0) MISSION_TOTAL 10 0");
}

TEST(MapPropertiesModel, CounterKeywordEndingItsLineTakesTheTypedValue) {
    Level t(with(with(new_template, 4, "3 (0,0,0) MISSION_COUNTER "), 5,
                 "4 (0,0,0) TARGET_SCORE 900"));
    MapPropertiesForm form = t.read();
    EXPECT_EQ(form.counter(Counter::normal_missions).line, 4);
    EXPECT_EQ(form.counter(Counter::normal_missions).value, "");
    EXPECT_EQ(form.counter(Counter::target_score).value, "900");
    form.counter(Counter::normal_missions).value = "4";
    form.counter(Counter::target_score).value = "950";
    t.ok(form);
    // The space already behind the keyword is used, not doubled.
    EXPECT_EQ(t.doc.line(4), "3 (0,0,0) MISSION_COUNTER 4");
    EXPECT_EQ(t.doc.line(5), "4 (0,0,0) TARGET_SCORE 950");

    // The keyword as the very last thing on its line, with no space after it.
    Level bare(with(new_template, 4, "6 (0,0,0) MISSION_TOTAL"));
    MapPropertiesForm total = bare.read();
    EXPECT_EQ(total.counter(Counter::total_missions).line, 4);
    EXPECT_EQ(total.counter(Counter::total_missions).value, "");
    bare.ok(total);
    // An empty value left empty adds nothing, not even a space; the space comes only with the 12
    // typed below.
    EXPECT_EQ(bare.doc.line(4), "6 (0,0,0) MISSION_TOTAL");
    total.counter(Counter::total_missions).value = "12";
    bare.ok(total);
    EXPECT_EQ(bare.doc.line(4), "6 (0,0,0) MISSION_TOTAL 12");
}

TEST(MapPropertiesModel, CountersOfTheProgramPartAreNotFound) {
    Level t(with(new_template, 9, "5 (0,0,0) TARGET_SCORE 1000 0"));
    EXPECT_FALSE(t.read().counter(Counter::target_score).line);
}

TEST(MapPropertiesModel, MissionIdBecomesTheHeaderTagAndAReadFindsIt) {
    Level t(new_template);
    MapPropertiesForm form = t.read();
    form.mission_id = 11; // "1104"
    t.ok(form);
    EXPECT_EQ(t.doc.line(1), "[1104]");
    EXPECT_EQ(t.level.current_level, "[1104]");
    EXPECT_EQ(t.lines(), with(new_template, 1, "[1104]"));

    test::TempDir dir;
    ASSERT_FALSE(write_mission_file(t.doc, dir.file("Mission.ini")));
    MissionDocument again;
    ReadOutcome read = read_mission_file(again, dir.file("Mission.ini"));
    ASSERT_TRUE(read.ok());
    // Finding the new tag and missing the old one shows that the header was replaced and no second
    // level was added.
    EXPECT_TRUE(read.levels[static_cast<size_t>(*level_tag_index("[1104]"))]);
    EXPECT_FALSE(read.levels[static_cast<size_t>(*level_tag_index("[1]"))]);
}

// Only the tag's own characters change and the text round it stays. In the case where the header
// is also the map line, the description box still holds "[1] Docks", and writing it back unchanged
// must not undo the new tag.
TEST(MapPropertiesModel, TagIsReplacedWhereItStandsInTheHeaderLine) {
    struct Case {
        const char* header;
        const char* current;
        int chosen;
        const char* expected;
    };
    const Case cases[] = {
        {"[1] ; harbour run", "[1]", 1, "[2] ; harbour run"},
        {"; level [1001] starts", "[1001]", 17, "; level [1204] starts"},
        // The header line is the map line: the tag changes inside the name.
        {"[1] Docks, 22, nyc.cmp, 0,", "[1]", 6, "[102] Docks, 22, nyc.cmp, 0,"},
        // A header line that no longer holds the tag is written as the tag alone.
        {"stale", "[1]", 1, "[2]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        Level t(with(new_template, 1, c.header), c.current);
        MapPropertiesForm form = t.read();
        form.mission_id = c.chosen;
        t.ok(form);
        EXPECT_EQ(t.doc.line(1), c.expected);
        EXPECT_EQ(t.level.current_level, "[" + mission_ids()[static_cast<size_t>(c.chosen)] + "]");
    }
}

TEST(MapPropertiesModel, UnknownTagLeavesTheListEmptyAndTheHeaderAlone) {
    Level t(with(new_template, 1, "[7]"), "[7]");
    MapPropertiesForm form = t.read();
    EXPECT_FALSE(form.mission_id);
    // As with the other empty boxes, a value set here has no effect, so neither the header nor the
    // current level changes.
    form.mission_id = 3;
    t.ok(form);
    EXPECT_EQ(t.doc.line(1), "[7]");
    EXPECT_EQ(t.level.current_level, "[7]");
}

TEST(MapPropertiesModel, ScanStartsAtTheLevelsOwnHeader) {
    MissionDocument doc;
    ASSERT_TRUE(read_mission_file(doc, MORVEX_EXAMPLES "/Mission.ini").ok());
    LevelState level;
    // Uses a level that is not the only one in its file, so the lines found must be those after
    // its own header; the map line is therefore checked relative to level_line.
    set_level_header(doc, level, "[102]", *scan_level(doc, "[102]").level_line);
    const MapPropertiesForm form = read_map_properties(doc, level);
    EXPECT_EQ(form.mission_id, 6);
    EXPECT_EQ(form.map_line, level.level_line + 1);
    EXPECT_EQ(form.description, "Sample Desert Drive");
    EXPECT_EQ(form.map_file, " sanb.cmp");
    EXPECT_EQ(form.cars_to_track, "80");
    EXPECT_EQ(form.cops, false);
    EXPECT_EQ(form.counter(Counter::target_score).value, "20000");
    EXPECT_FALSE(form.counter(Counter::total_missions).line); // the next level's
}

} // namespace
} // namespace morvex
