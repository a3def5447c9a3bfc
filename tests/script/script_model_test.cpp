// The reference model: parts, numbers, keywords and what each value names,
// on small levels with the traits of real files; and its update after edits
// against a model built afresh.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "level.h"
#include "other_objects.h"
#include "script_model.h"

namespace morvex {
namespace {

using Lines = std::vector<std::string>;

MissionDocument document_of(const Lines& lines) {
    MissionDocument doc;
    start_document(doc, lines);
    return doc;
}

// The model hands out its line lists as spans, which have no equality operator; copying one into a
// vector lets EXPECT_EQ compare it and print it on failure.
std::vector<int> as_vector(std::span<const int> lines) { return {lines.begin(), lines.end()}; }

// A level in the game's shape: shared numbers between the parts, a comment
// over several lines hiding an object and a marker, an unnumbered statement.
Lines sample_level() {
    return {
        "[My Mission - updated 2002]",          // 1
        "[1]",                                   // 2
        "Sample, 22, nyc.cmp, 0,",               // 3
        "100 1 1 1 1 0",                         // 4
        "0 1 (108,108,4) TELEPHONE 0 768",       // 5
        "9 (07,21,3) PARKED 22 90",              // 6
        "{ 10 (1,1,4) PARKED 1 0",               // 7
        "-1 }",                                  // 8
        "11 (5,5,4) PLAYER 9 256",               // 9
        "12 (3,3,4) TRIGGER 20 0",               // 10
        "",                                      // 11
        "-1",                                    // 12
        "0 DONOWT 0 0 0 0 0",                    // 13
        "STARTUP 12 0 -1 0 0",                   // 14
        "20 KICKSTART 30 0 -1 -1 0",             // 15
        "30 DESTROY 9 40 0 0 0",                 // 16
        "9 SURVIVE 0 0 0 250 0",                 // 17
        "-1",                                    // 18
        "[2]",                                   // 19
    };
}

TEST(ScriptModel, PartsFormsAndNumbersFollowTheCommentRule) {
    const MissionDocument doc = document_of(sample_level());
    const ScriptModel model = ScriptModel::build(doc, "[1]");
    ASSERT_TRUE(model.found());
    EXPECT_EQ(model.header_line(), 2);
    EXPECT_EQ(model.objects_end(), 12); // not the "-1" inside the comment on line 8
    EXPECT_EQ(model.program_end(), 18);
    EXPECT_EQ(model.last_line(), 18);
    EXPECT_EQ(model.line(1).part, ScriptPart::outside);
    EXPECT_EQ(model.line(19).part, ScriptPart::outside);

    // One expected reading of a line. The number is compared only where the line is marked as
    // numbered, so the 0 in the other rows is a filler.
    struct Case {
        int line;
        ScriptPart part;
        LineForm form;
        bool numbered;
        double number;
        std::string keyword;
    };
    const Case cases[] = {
        {2, ScriptPart::header, LineForm::header, false, 0, ""},
        {3, ScriptPart::header, LineForm::map_line, false, 0, ""},
        {4, ScriptPart::header, LineForm::settings, false, 0, ""},
        {5, ScriptPart::objects, LineForm::object, true, 0, "TELEPHONE"},
        {6, ScriptPart::objects, LineForm::object, true, 9, "PARKED"},
        {7, ScriptPart::objects, LineForm::comment, false, 0, ""},
        {8, ScriptPart::objects, LineForm::comment, false, 0, ""},
        {9, ScriptPart::objects, LineForm::object, true, 11, "PLAYER"},
        {11, ScriptPart::objects, LineForm::blank, false, 0, ""},
        {12, ScriptPart::objects, LineForm::end_marker, false, 0, ""},
        {13, ScriptPart::program, LineForm::statement, true, 0, "DONOWT"},
        {14, ScriptPart::program, LineForm::statement, false, 0, "STARTUP"},
        {18, ScriptPart::program, LineForm::end_marker, false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("line " + std::to_string(c.line));
        const ScriptLine& l = model.line(c.line);
        EXPECT_EQ(l.part, c.part);
        EXPECT_EQ(l.form, c.form);
        EXPECT_EQ(l.has_number, c.numbered);
        if (c.numbered) {
            EXPECT_EQ(l.number, c.number);
        }
        // The model stores where the keyword lies, not its text, so the span has to be applied to
        // the same line of the same document it was built from.
        EXPECT_EQ(std::string(l.keyword_span.of(doc.line(c.line))), c.keyword);
    }
    // The number's and a value's bytes in the line.
    EXPECT_EQ(model.line(15).number_span.of(doc.line(15)), "20");
    // References leave out the line's own number and keyword: on "20 KICKSTART 30 0 -1 -1 0" index
    // 0 is the value 30, not the 20.
    EXPECT_EQ(model.references(15)[0].span.of(doc.line(15)), "30");
}

TEST(ScriptModel, ObjectsAndStatementsAreSeparateNumberSpaces) {
    const MissionDocument doc = document_of(sample_level());
    const ScriptModel model = ScriptModel::build(doc, "[1]");
    EXPECT_EQ(as_vector(model.lines_holding(ScriptPart::objects, 9)), std::vector<int>{6});
    EXPECT_EQ(as_vector(model.lines_holding(ScriptPart::program, 9)), std::vector<int>{17});
    // Zero is looked up like other numbers; it must not be taken for "no number".
    EXPECT_EQ(as_vector(model.lines_holding(ScriptPart::objects, 0)), std::vector<int>{5});
    EXPECT_EQ(as_vector(model.lines_holding(ScriptPart::program, 0)), std::vector<int>{13});
    // A commented-out line holds nothing.
    EXPECT_TRUE(model.lines_holding(ScriptPart::objects, 10).empty());
}

// What each value of a keyword names, on one line of each family.
TEST(ScriptModel, ReferencesFollowTheKeywordTables) {
    // The two lists run in parallel with one entry per value on the line: first what the value's
    // role names, then what this particular value leads to.
    struct Case {
        std::string name;
        std::string line;       // an object line, or a statement line after "-1"
        bool statement;
        std::vector<Names> names;
        std::vector<Link> links;
    };
    using N = Names;
    using L = Link;
    // The link depends on the role and the value, not on whether a line holds the number: no line
    // here holds 20, yet TRIGGER 20 is still a line link. The same value reads differently by
    // role. In a jump 0 is the next line and -1 a stop, while as BRIEF's target 0 is nothing, and
    // as DO_MODEL's car -1 is nothing.
    const Case cases[] = {
        {"trigger names a statement", "12 (3,3,4) TRIGGER 20 0", false, {N::statement, N::value}, {L::line, L::none}},
        {"cartrigger: statement then object", "13 (0,0,0) CARTRIGGER 20 9", false,
         {N::statement, N::object}, {L::line, L::line}},
        {"carbomb_trig: object then statement", "14 (0,0,0) CARBOMB_TRIG 9 20", false,
         {N::object, N::statement}, {L::line, L::line}},
        {"mphones names the MPHONE statement", "15 (1,1,4) MPHONES 27 3", false, {N::statement, N::value},
         {L::line, L::none}},
        {"ped's enemy, -2 at random", "16 (64,64,192) PED 1 0 0 -2", false,
         {N::value, N::value, N::value, N::object}, {L::none, L::none, L::none, L::none}},
        {"an unknown role stays visible", "17 (1,1,4) MOVING_TRIG_HIRED 5 6", false, {N::unknown, N::unknown},
         {L::none, L::none}},
        {"jumps: 0 next line, -1 stop", "30 DESTROY 9 0 -1 0 0", true,
         {N::object, N::statement, N::statement, N::value, N::value},
         {L::line, L::next_line, L::stop, L::none, L::none}},
        {"kickstart names a statement", "20 KICKSTART 30 40 -1 -1 0", true,
         {N::statement, N::statement, N::statement, N::value, N::value},
         {L::line, L::line, L::stop, L::none, L::none}},
        {"next_kick names its kickstart", "21 NEXT_KICK 30 0 0 20 0", true,
         {N::statement, N::statement, N::statement, N::statement, N::value},
         {L::line, L::next_line, L::next_line, L::line, L::none}},
        {"park's third value is an object", "22 PARK 40 0 60 3 20000", true,
         {N::object, N::statement, N::object, N::value, N::value},
         {L::line, L::next_line, L::line, L::none, L::none}},
        {"brief: target 0 is none, the fifth a message", "23 BRIEF 0 0 0 100 1001", true,
         {N::object, N::statement, N::object, N::value, N::message},
         {L::none, L::next_line, L::none, L::none, L::none}},
        {"do_model: -1 car is none", "24 DO_MODEL 25 0 0 -1 0", true,
         {N::statement, N::statement, N::statement, N::object, N::value},
         {L::line, L::next_line, L::next_line, L::none, L::none}},
        {"survive's third is no jump", "25 SURVIVE 0 26 27 250 0", true,
         {N::value, N::statement, N::value, N::value, N::value},
         {L::none, L::line, L::none, L::none, L::none}},
        {"undocumented keyword: all unknown", "26 KF_PROCESS 1 2 3 4 5", true,
         {N::unknown, N::unknown, N::unknown, N::unknown, N::unknown},
         {L::none, L::none, L::none, L::none, L::none}},
        {"unknown keyword: all unknown", "27 FLY_TO_MOON 1 2", true, {N::unknown, N::unknown}, {L::none, L::none}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lines lines = {"[1]", "x, 1, nyc.cmp, 0,", "1 1 1 1 1 0"};
        // A statement is recognised by its place after the first end marker. Without this line it
        // would fall among the objects and be read as one.
        if (c.statement) lines.push_back("-1");
        lines.push_back(c.line);
        // Closes the part under test: the objects for an object line, the program for a statement.
        lines.push_back("-1");
        const MissionDocument doc = document_of(lines);
        const ScriptModel model = ScriptModel::build(doc, "[1]");
        const int at = c.statement ? 5 : 4;
        const auto refs = model.references(at);
        // This has to stop the test on a mismatch, since the loop below indexes the expected lists
        // by the number of references found.
        ASSERT_EQ(refs.size(), c.names.size());
        for (size_t f = 0; f < refs.size(); ++f) {
            SCOPED_TRACE("field " + std::to_string(f + 1));
            // Fields are counted from 1 while the list is indexed from 0, so the first value after
            // the keyword is field 1 at index 0.
            EXPECT_EQ(refs[f].field, f + 1);
            EXPECT_EQ(refs[f].names, c.names[f]);
            EXPECT_EQ(refs[f].link, c.links[f]);
        }
    }
}

TEST(ScriptModel, MphoneSuccessIsAComputedJump) {
    const MissionDocument doc = document_of({"[1]", "x, 1, nyc.cmp, 0,", "1 1 1 1 1 0", "68 (1,1,4) TELEPHONE 0 0",
                                             "-1", "27 MPHONE 68 50 4 30 100", "50 DONOWT 0 0 0 0 0", "-1"});
    const ScriptModel model = ScriptModel::build(doc, "[1]");
    const auto refs = model.references(6);
    // Guards the indexing below: a shorter list would be read out of range.
    ASSERT_EQ(refs.size(), 5u);
    EXPECT_TRUE(refs[1].computed);
    EXPECT_EQ(as_vector(model.targets(refs[1])), std::vector<int>{7});
    EXPECT_EQ(as_vector(model.targets(refs[0])), std::vector<int>{4});
}

TEST(ScriptModel, TargetsAndUsesFindEveryHolderOfANumber) {
    // Four statements share number 40; a jump names it and one names 99, which no line holds.
    const MissionDocument doc = document_of({"[1]", "x, 1, nyc.cmp, 0,", "1 1 1 1 1 0", "9 (1,1,4) PARKED 1 0",
                                             "10 (1,1,4) TRIGGER 40 0", "-1", "30 DESTROY 9 40 99 0 0",
                                             "40 DONOWT 0 0 0 0 0", "40 DONOWT 0 0 0 0 0", "40 DONOWT 0 0 0 0 0",
                                             "40 SURVIVE 0 0 0 0 0", "-1"});
    const ScriptModel model = ScriptModel::build(doc, "[1]");
    const auto refs = model.references(7);
    EXPECT_EQ(as_vector(model.targets(refs[0])), std::vector<int>{4});
    EXPECT_EQ(as_vector(model.targets(refs[1])), (std::vector<int>{8, 9, 10, 11}));
    // A number without a holder gives an empty list; it is not an error.
    EXPECT_TRUE(model.targets(refs[2]).empty());

    const auto uses = model.uses_of(9);
    ASSERT_EQ(uses.size(), 2u);
    EXPECT_EQ(uses[0].line, 5); // the TRIGGER's first value
    EXPECT_EQ(uses[0].field, 1);
    EXPECT_EQ(uses[1].line, 7); // the DESTROY's success jump
    EXPECT_EQ(uses[1].field, 2);
    // Object 9 is named by the DESTROY; statement 30 by nothing.
    EXPECT_EQ(model.uses_of(4).size(), 1u);
    EXPECT_TRUE(model.uses_of(7).empty());
}

TEST(ScriptModel, TheLevelEndsAtItsSecondMarkerOrAnotherHeader) {
    struct Case {
        std::string name;
        Lines lines;
        int last;
        // Empty when the level was not cut short by another header, whether it ended at its own
        // marker or at the end of the file.
        std::optional<int> next_header;
    };
    const Case cases[] = {
        {"second marker", {"[1]", "x, 1, nyc.cmp, 0,", "1 1 1 1 1 0", "-1", "-1", "after"}, 5, std::nullopt},
        {"another level's header", {"[1]", "x, 1, nyc.cmp, 0,", "1 1 1 1 1 0", "-1", "[2]", "-1"}, 4, 5},
        {"a header inside a comment", {"[1]", "x, 1, nyc.cmp, 0,", "1 1 1 1 1 0", "-1", "{[2]}", "-1"}, 6, std::nullopt},
        {"unclosed comment runs to the end", {"[1]", "x, 1, nyc.cmp, 0,", "{", "-1", "-1"}, 5, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MissionDocument doc = document_of(c.lines);
        const ScriptModel model = ScriptModel::build(doc, "[1]");
        EXPECT_EQ(model.last_line(), c.last);
        EXPECT_EQ(model.next_header(), c.next_header);
    }
}

TEST(ScriptModel, AHeaderInsideACommentIsNoHeader) {
    const MissionDocument doc = document_of({"{ [1] old copy", "}", "[1]", "x, 1, nyc.cmp, 0,", "1 1 1 1 1 0", "-1", "-1"});
    EXPECT_EQ(ScriptModel::build(doc, "[1]").header_line(), 3);
    const FileOutline outline = FileOutline::read(doc);
    EXPECT_FALSE(outline.unclosed_comment());
    const MissionDocument open = document_of({"[1]", "x, 1, nyc.cmp, 0,", "1 1 1 1 1 0", "-1", "{ a", "b", "-1"});
    // The outline reports the line where the open comment begins, 5, not the last line it
    // swallows.
    EXPECT_EQ(FileOutline::read(open).unclosed_comment(), 5);
}

// Every field of every line, and the level's outline, as a text to compare.
std::string describe(const MissionDocument& doc, const ScriptModel& model) {
    // A missing end or next header is written as 0. Lines are counted from 1, so 0 cannot be
    // confused with a real line.
    std::string text = "header " + std::to_string(model.header_line()) + " last " + std::to_string(model.last_line()) +
                       " ends " + std::to_string(model.objects_end().value_or(0)) + "," +
                       std::to_string(model.program_end().value_or(0)) + " next " +
                       std::to_string(model.next_header().value_or(0)) + "\n";
    for (int i = 1; i <= doc.line_count; ++i) {
        const ScriptLine& l = model.line(i);
        // A line without a number prints "-", which keeps it apart from one numbered 0.
        text += std::to_string(i) + ": " + std::to_string(static_cast<int>(l.part)) + " " +
                std::to_string(static_cast<int>(l.form)) + " " + (l.has_number ? std::to_string(l.number) : "-") + " " +
                std::string(l.keyword_span.of(doc.line(i))) + " " + std::to_string(l.value_count);
        for (const Reference& r : model.references(l)) {
            text += " [" + std::to_string(static_cast<int>(r.names)) + std::to_string(static_cast<int>(r.link)) + " ";
            // Resolved lines are printed as well as the reference itself, so an index of numbers
            // left stale by an update shows up as a difference even where the line's own fields
            // are right.
            for (int t : model.targets(r)) text += std::to_string(t) + ",";
            text += "]";
        }
        text += "\n";
    }
    return text;
}

// Random edits of a level with comments, markers, headers and shared
// numbers: after each, the updated model reads as one built afresh, and the
// table of the other kinds' objects that followed the lines it read again is
// the table of the fresh model, as is the table read with no model.
TEST(ScriptModel, UpdateAfterEachEditMatchesAFreshBuild) {
    // The pieces are picked to disturb lines far from the edit. A lone "{" turns what follows into
    // a comment up to the next "}", an extra "-1" moves the border between objects and program,
    // and another "[1]" or "[2]" can move the level's start or end. Several numbers are shared, so
    // an edit also changes what other lines' values lead to.
    const std::vector<std::string> pieces = {
        "5 (1,1,4) PARKED 1 0", "6 (2,2,4) TRIGGER 30 0", "7 (3,3,4) PLAYER 5 0", "-1", "{", "}", "{ -1 }",
        "30 DESTROY 5 31 -1 0 0", "31 DONOWT 0 0 0 0 0", "STARTUP 6 0 -1 0 0", "", "[1]", "[2]", "x, 1, nyc.cmp, 0,",
        "1 1 1 1 1 0", "5 KICKSTART 30 0 -1 -1 0 { note", "} 40 SURVIVE 0 0 0 0 0", "-1 {", "30 DONOWT 0 0 0 0 0",
        "9 (3,3,4) DOOR 1 2 3", "8 (70,70,2) PED 1 0 0", "{ 9 (4,4,4) DOOR 1 2 3 }"};
    // A fixed seed with a plain remainder gives the same edits on each run, so the round and step
    // printed on failure can be replayed.
    std::mt19937 random(22);
    for (int round = 0; round < 40; ++round) {
        Lines lines = {"[1]", "x, 1, nyc.cmp, 0,", "1 1 1 1 1 0"};
        for (int i = 0; i < 12; ++i) lines.push_back(pieces[random() % pieces.size()]);
        MissionDocument doc = document_of(lines);
        // The model and the table of objects are carried through the 30 steps rather than rebuilt,
        // so a wrong update also spoils the steps after it.
        ScriptModel model = ScriptModel::build(doc, "[1]");
        std::vector<OtherObject> others = other_objects(doc, model);
        ObjectTables tables;
        for (int step = 0; step < 30; ++step) {
            const int count = doc.line_count;
            // Kind 0 inserts, 1 removes and 2 replaces. With a single line left a removal becomes
            // a replacement, so the document never runs empty.
            const int kind = static_cast<int>(random() % 3);
            // An insertion may also go just past the last line: with 15 lines it picks from 1 to
            // 16, the other kinds from 1 to 15.
            const int at = 1 + static_cast<int>(random() % static_cast<unsigned>(count + (kind == 0 ? 1 : 0)));
            const std::string text = pieces[random() % pieces.size()];
            Reread reread;
            if (kind == 0) {
                insert_line_at(doc, tables, at, text);
                // The document is edited first and the model told afterwards, by the line and how
                // many lines were removed and added there: 0 and 1 for an insertion, 1 and 0 for a
                // removal, 1 and 1 for a replacement.
                reread = model.update(doc, at, 0, 1);
            } else if (kind == 1 && count > 1) {
                ASSERT_TRUE(remove_line_at(doc, tables, at));
                reread = model.update(doc, at, 1, 0);
            } else {
                replace_line(doc, at, text);
                reread = model.update(doc, at, 1, 1);
            }
            // Needs the updated model and the stretch that update reported, so it has to follow
            // the update and run once per edit.
            follow_reread(others, doc, model, reread);
            const ScriptModel fresh = ScriptModel::build(doc, "[1]");
            // The models are compared first: the tables below are derived from them, so a
            // difference here explains one there.
            ASSERT_EQ(describe(doc, model), describe(doc, fresh)) << "round " << round << " step " << step;
            ASSERT_EQ(others, other_objects(doc, fresh)) << "round " << round << " step " << step;
            ASSERT_EQ(other_objects_of_level(doc, "[1]"), others) << "round " << round << " step " << step;
        }
    }
}

// The outline passes over runs of lines whose texts follow one another in
// memory in one search. After edits the bytes between two such lines can be
// those of a line removed or replaced (a tag, a "{"), and an added line lies
// elsewhere: the outline of the edited file read as it was is the outline
// of the same lines read afresh.
TEST(ScriptModel, OutlineAfterEditsMatchesAFreshRead) {
    // The first piece is a plain line with no bracket or brace; the others include tags, comment
    // braces and a tag amid other text.
    const std::vector<std::string> pieces = {"5 (1,1,4) PARKED 1 0", "[1]", "[2]", "{", "}", "{ a }", "-1", "",
                                             "30 DESTROY 5 31 -1 0 0 {", "x [3] y"};
    std::mt19937 random(135);
    for (int round = 0; round < 30; ++round) {
        std::string bytes;
        // Between 40 and 439 lines. Seven draws in eight take the plain piece, which gives long
        // runs without a tag or brace, broken now and then by one that matters.
        const int count = 40 + static_cast<int>(random() % 400);
        for (int i = 0; i < count; ++i)
            bytes += (random() % 8 == 0 ? pieces[random() % pieces.size()] : pieces[0]) + "\r\n";
        MissionDocument doc;
        // Read from one block of bytes instead of a list of lines, since the test is about lines
        // that lie next to each other in memory.
        ASSERT_TRUE(read_mission_bytes(doc, bytes).ok());
        ObjectTables tables;
        for (int step = 0; step < 20; ++step) {
            const int at = 1 + static_cast<int>(random() % static_cast<unsigned>(doc.line_count));
            const std::string text = pieces[random() % pieces.size()];
            const int kind = static_cast<int>(random() % 3);
            if (kind == 0) {
                insert_line_at(doc, tables, at, text);
            } else if (kind == 1 && doc.line_count > 1) {
                ASSERT_TRUE(remove_line_at(doc, tables, at));
            } else {
                replace_line(doc, at, text);
            }
            Lines lines;
            // The texts are copied out, so the fresh document shares no bytes with the edited one
            // and has no leftovers between its lines.
            for (int i = 1; i <= doc.line_count; ++i) lines.emplace_back(doc.line(i));
            const FileOutline edited = FileOutline::read(doc), fresh = FileOutline::read(document_of(lines));
            ASSERT_EQ(edited.tag_lines, fresh.tag_lines) << "round " << round << " step " << step;
            ASSERT_EQ(edited.open_before, fresh.open_before) << "round " << round << " step " << step;
        }
    }
}

} // namespace
} // namespace morvex
