#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "properties_model.h"

namespace morvex {
namespace {

// What the dialog's boxes hold when it opens: the line's own texts and class.
PropertiesEdit initial_edit(const PropertiesFields& fields) {
    // props_changed is left as PropertiesEdit sets it up; a test that wants a write sets it
    // itself. The amount box takes everything after the class, so "20 30" is one text here.
    PropertiesEdit edit;
    edit.x = fields.x;
    edit.y = fields.y;
    edit.z = fields.z;
    edit.selected_item = fields.class_list.selected;
    edit.class_text = fields.class_list.box_text;
    edit.amount = fields.rest_field;
    return edit;
}

// A one-object level: line 3 holds the object, entry 1 of its kind names it.
struct OneObject {
    // ok() needs doc and fields after the constructor has run; level serves the first reading
    // alone.
    MissionDocument doc;
    LevelState level;
    PropertiesFields fields;

    OneObject(const std::string& line, ObjectKind kind) {
        start_document(doc, {"[1]", "Easy, 22, nyc.cmp, 0,", line, "-1"});
        set_level_header(doc, level, "[1]", 1);
        level.object_tables.of(kind).push_back(3);
        auto read = read_properties(doc, level, 1, kind);
        EXPECT_TRUE(read);
        if (read) fields = *read;
    }
    // Applies the edit against the fields as first read and changes doc in place. fields is not
    // read again, so a second call would still start from the old line.
    std::optional<std::pair<double, double>> ok(const PropertiesEdit& edit) {
        return apply_properties(doc, fields, edit);
    }
};

// head runs up to the class field and includes the blank before it: head, class_field, a space and
// rest give the line again, or just head and class_field when rest is empty.
struct CutCase {
    const char* line;
    ObjectKind kind;
    const char* type, *x, *y, *z, *class_field, *rest, *head;
};

// GoogleTest would otherwise print the struct's raw bytes. It finds this function by argument
// lookup, so it must stay in the struct's namespace.
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.line; }

class PropertiesCutTest : public testing::TestWithParam<CutCase> {};

// The ASSERT keeps an empty optional from being read; the rest are EXPECTs, so one run shows every
// field that was cut wrongly.
TEST_P(PropertiesCutTest, ShowsTheFieldsAsTheLineHoldsThem) {
    const CutCase& c = GetParam();
    auto fields = read_properties_line(c.line, c.kind);
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->type_text, c.type);
    EXPECT_EQ(fields->x, c.x);
    EXPECT_EQ(fields->y, c.y);
    EXPECT_EQ(fields->z, c.z);
    EXPECT_EQ(fields->class_field, c.class_field);
    EXPECT_EQ(fields->rest_field, c.rest);
    EXPECT_EQ(fields->edited_line_head, c.head);
}

// The second number before the bracket may be present ("12 1 (") or absent ("3 ("); either way it
// belongs to head. TRIGGER 4 ends with its class and so has an empty rest.
INSTANTIATE_TEST_SUITE_P(
    Lines, PropertiesCutTest,
    testing::Values(
        CutCase{"12 1 (5,6,2) PARKED 14 90", ObjectKind::parked_car, "Car", "5", "6", "2", "14", "90", "12 1 (5,6,2) PARKED "},
        CutCase{"3 (10,20,4) PLAYER 0 256", ObjectKind::player, "Player", "10", "20", "4", "0", "256", "3 (10,20,4) PLAYER "},
        // Texts are not trimmed, and the rest keeps all its fields.
        CutCase{"7 1 ( 5, 06 ,4 ) POWERUP 15 20 30", ObjectKind::powerup, "Powerup", " 5", " 06 ", "4 ", "15", "20 30",
                "7 1 ( 5, 06 ,4 ) POWERUP "},
        CutCase{"9 (1,2,3) TRIGGER 4", ObjectKind::trigger, "Trigger", "1", "2", "3", "4", "", "9 (1,2,3) TRIGGER "},
        CutCase{"8 (100,200,4) FUTURECAR 37 0", ObjectKind::future_car, "Future Car", "100", "200", "4", "37", "0",
                "8 (100,200,4) FUTURECAR "}));

// The code 14 on a PARKED line appears in the class box as its name, "Penetrator"; the number
// itself stays in class_field.
TEST(PropertiesModel, FillsTheClassListFromTheCatalogue) {
    auto car = read_properties_line("12 1 (5,6,2) PARKED 14 90", ObjectKind::parked_car);
    ASSERT_TRUE(car);
    EXPECT_EQ(car->class_list.items.size(), 38u);
    EXPECT_EQ(car->class_list.box_text, "Penetrator");
    auto player = read_properties_line("3 (10,20,4) PLAYER 0 256", ObjectKind::player);
    ASSERT_TRUE(player);
    ASSERT_EQ(player->class_list.items.size(), 1u);
    EXPECT_EQ(player->class_list.items[0].value, "0");
    // The kind must agree with the line's keyword: a PLAYER line asked for as a parked car gives
    // no fields.
    EXPECT_FALSE(read_properties_line("3 (10,20,4) PLAYER 0 256", ObjectKind::parked_car));
}

TEST(PropertiesModel, OkWithoutAChangeLeavesTheLineAndTheDocumentAlone) {
    OneObject object("12 1 (5,6,2) PARKED 14 90", ObjectKind::parked_car);
    PropertiesEdit edit = initial_edit(object.fields);
    // With props_changed set, a text typed with no item selected would be written as the class.
    // The flag is not set here, so the difference must be ignored.
    edit.class_text = "typed but not chosen";
    edit.selected_item.reset();
    EXPECT_FALSE(object.ok(edit));
    EXPECT_EQ(object.doc.line(3), "12 1 (5,6,2) PARKED 14 90");
}

// The loader cuts a line's co-ordinates at its first "(", but they can only be
// written back after a " (": for a line without one the icon must stay where
// the line puts it, and only a changed class or Angle/Amount is written.
TEST(PropertiesModel, CoordinatesThatCannotBeWrittenBackKeepTheIconOnTheLine) {
    // block is what ok() should return: empty if nothing was written, otherwise the place the line
    // still gives.
    struct Case {
        const char* what;
        std::function<void(PropertiesEdit&)> edit;
        const char* expected;
        std::optional<std::pair<double, double>> block;
    };
    // In the second case X is typed as 9 but the bracket keeps its 1; the write comes from the
    // amount, 0 to 90.
    const std::vector<Case> cases = {
        {"only X and Y changed", [](PropertiesEdit& e) { e.x = "9"; e.y = "8"; }, "5(1,2,3) PARKED 0 0", std::nullopt},
        {"the angle changed too", [](PropertiesEdit& e) { e.x = "9"; e.amount = "90"; }, "5(1,2,3) PARKED 0 90",
         std::make_pair(1.0, 2.0)},
        {"the class changed", [](PropertiesEdit& e) { e.selected_item.reset(); e.class_text = "22"; },
         "5(1,2,3) PARKED 22 0", std::make_pair(1.0, 2.0)},
    };
    // A fresh document for each case, since a write in one would change the line the next starts
    // from.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OneObject object("5(1,2,3) PARKED 0 0", ObjectKind::parked_car);
        PropertiesEdit edit = initial_edit(object.fields);
        c.edit(edit);
        // Set for all cases, so that the empty result of the first comes from its coordinates and
        // not from an edit that was passed over.
        edit.props_changed = true;
        EXPECT_EQ(object.ok(edit), c.block);
        EXPECT_EQ(object.doc.line(3), c.expected);
        EXPECT_EQ(object_block(object.doc.line(3)), std::make_pair(1.0, 2.0));
    }
}

// block is no optional here: each case must return a place, even when X and Y were not touched.
struct ApplyCase {
    const char* name;
    const char* line;
    ObjectKind kind;
    // The fields are passed in so that an edit can find an item by name and need not know its
    // index.
    std::function<void(PropertiesEdit&, const PropertiesFields&)> edit;
    const char* expected;
    std::pair<double, double> block;
};

void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.name; }

class PropertiesApplyTest : public testing::TestWithParam<ApplyCase> {};

TEST_P(PropertiesApplyTest, RebuildsTheLine) {
    const ApplyCase& c = GetParam();
    OneObject object(c.line, c.kind);
    PropertiesEdit edit = initial_edit(object.fields);
    c.edit(edit, object.fields);
    edit.props_changed = true;
    // An empty optional compares unequal to a pair, so the last check also demands that a place
    // comes back.
    auto block = object.ok(edit);
    EXPECT_EQ(object.doc.line(3), c.expected);
    // The icon follows the X and Y boxes, edited or not.
    EXPECT_EQ(block, c.block);
}

// Returns the first item whose text matches exactly. A misspelt name gives -1, which selected_item
// would hold as a value rather than as "none", so names must be spelt as in the catalogue.
int item_named(const PropertiesFields& fields, const std::string& name) {
    for (size_t i = 0; i < fields.class_list.items.size(); ++i)
        if (fields.class_list.items[i].text == name) return static_cast<int>(i);
    return -1;
}

INSTANTIATE_TEST_SUITE_P(
    Edits, PropertiesApplyTest,
    testing::Values(
        ApplyCase{"TaxiChosen", "12 1 (5,6,2) PARKED 14 90", ObjectKind::parked_car,
                  [](PropertiesEdit& e, const PropertiesFields& f) {
                      // The item supplies the code: Taxi is 22, which replaces 14, while the 90
                      // behind it stays.
                      e.selected_item = item_named(f, "Taxi");
                      e.class_text = "Taxi";
                  },
                  "12 1 (5,6,2) PARKED 22 90", {5, 6}},
        ApplyCase{"PlayerXChanged", "3 (10,20,4) PLAYER 0 256", ObjectKind::player,
                  [](PropertiesEdit& e, const PropertiesFields&) { e.x = "11"; },
                  "3 (11,20,4) PLAYER 0 256", {11, 20}},
        ApplyCase{"OnlyZChangedIsNotForcedTo4", "12 1 (5,6,2) PARKED 14 90", ObjectKind::parked_car,
                  [](PropertiesEdit& e, const PropertiesFields&) { e.z = normalise_box("7", z_limit); },
                  "12 1 (5,6,7) PARKED 14 90", {5, 6}},
        ApplyCase{"BoxRulesApplied", "12 1 (5,6,2) PARKED 14 90 30", ObjectKind::parked_car,
                  [](PropertiesEdit& e, const PropertiesFields&) {
                      // 300 is cut to 255 and Z 9 to 8, but -5 passes, as the limits work upwards
                      // only.
                      e.x = normalise_box("300", coordinate_limit);
                      e.y = normalise_box("-5", coordinate_limit);
                      e.z = normalise_box("9", z_limit);
                      // An empty box becomes "0". It replaces the whole rest, so "90 30" turns
                      // into a single 0.
                      e.amount = normalise_box("", std::nullopt);
                  },
                  "12 1 (255,-5,8) PARKED 14 0", {255, -5}},
        // A code the catalogue lacks selects no item; OK writes the box's own text.
        ApplyCase{"CodeMissingFromTheCatalogueSurvives", "4 1 (1,2,4) PARKED 7 0", ObjectKind::parked_car,
                  [](PropertiesEdit& e, const PropertiesFields&) { e.x = "3"; },
                  "4 1 (3,2,4) PARKED 7 0", {3, 2}},
        ApplyCase{"PowerupCodeMissingFromTheCatalogueSurvives", "4 1 (1,2,4) POWERUP 5 20", ObjectKind::powerup,
                  [](PropertiesEdit& e, const PropertiesFields&) { e.amount = "25"; },
                  "4 1 (1,2,4) POWERUP 5 25", {1, 2}},
        ApplyCase{"TypedClassTextWrittenWhenNoItemSelected", "3 (10,20,4) TRIGGER 0 256", ObjectKind::trigger,
                  [](PropertiesEdit& e, const PropertiesFields&) {
                      // The item is cleared first because a selected item's code is written in
                      // preference to the box text.
                      e.selected_item.reset();
                      e.class_text = "12";
                  },
                  "3 (10,20,4) TRIGGER 12 256", {10, 20}},
        ApplyCase{"LineEndingWithItsClassGetsNoTrailingSpace", "9 (1,2,3) TRIGGER 4", ObjectKind::trigger,
                  [](PropertiesEdit& e, const PropertiesFields&) { e.y = "5"; },
                  "9 (1,5,3) TRIGGER 4", {1, 5}},
        ApplyCase{"UneditedCoordinateTextsKeptAsTyped", "7 1 ( 5, 06 ,4 ) POWERUP 15 20 30", ObjectKind::powerup,
                  [](PropertiesEdit& e, const PropertiesFields& f) {
                      // class_text keeps its opening text here, yet 15 becomes 13: the selected
                      // item decides.
                      e.selected_item = item_named(f, "Extra Life");
                  },
                  "7 1 ( 5, 06 ,4 ) POWERUP 13 20 30", {5, 6}}),
    [](const auto& c) { return std::string(c.param.name); });

struct BoxCase {
    const char* text;
    std::optional<long long> limit;
    const char* expected;
};

// The brackets make an empty text visible in the output.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << "[" << c.text << "]"; }

class BoxRuleTest : public testing::TestWithParam<BoxCase> {};

TEST_P(BoxRuleTest, Normalises) {
    EXPECT_EQ(normalise_box(GetParam().text, GetParam().limit), GetParam().expected);
}

// Fractions round down, so 12.7 gives 12 and -2.5 gives -3. Blanks inside are dropped ("20 30"
// gives 2030), exponents are read (1E3 is 1000, then cut to 255), and text without a number gives
// 0. With no limit, 1E400 ends at the largest long long.
INSTANTIATE_TEST_SUITE_P(
    Texts, BoxRuleTest,
    testing::Values(BoxCase{"300", 255, "255"}, BoxCase{"255", 255, "255"}, BoxCase{"256", 255, "255"},
                    BoxCase{"9", 8, "8"}, BoxCase{"8", 8, "8"}, BoxCase{"-5", 255, "-5"},
                    BoxCase{"-300", 255, "-300"}, BoxCase{"", 255, "0"}, BoxCase{"", std::nullopt, "0"},
                    BoxCase{"-", 255, "0"}, BoxCase{"abc", 8, "0"}, BoxCase{"12.7", 255, "12"},
                    BoxCase{"-2.5", 255, "-3"}, BoxCase{"20 30", std::nullopt, "2030"},
                    BoxCase{"99999", std::nullopt, "99999"}, BoxCase{"1E3", 255, "255"},
                    BoxCase{"1E400", std::nullopt, "9223372036854775807"}));

} // namespace
} // namespace morvex
