/*
 * Checks how the class field of an object's script line is matched to a named car or powerup. The
 * lookup cases go from an object's kind to its catalogue and from the field's text to an entry,
 * and another test holds the order and size of the tables themselves. The last tests look at the
 * list built from a catalogue, where a selection is a zero-based row, not a code. Adding or
 * removing an entry therefore shifts the rows and counts expected here.
 */
#include <gtest/gtest.h>

#include "catalogues.h"
#include "script_format.h"

namespace morvex {
namespace {

struct LookupCase {
    ObjectKind kind;
    const char* class_field;
    const char* name; // "" when no entry matches
};

// GoogleTest finds this by argument-dependent lookup and prints it for a failing case; the
// brackets keep the trailing blank of "15 " visible.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << kind_keyword(c.kind) << " [" << c.class_field << "]"; }

class CatalogueLookupTest : public testing::TestWithParam<LookupCase> {};

TEST_P(CatalogueLookupTest, FindsTheEntryOfTheCode) {
    auto found = find_catalogue_entry(catalogue_for_kind(GetParam().kind), GetParam().class_field);
    // A missing entry is turned into an empty string, so one comparison covers both the cases with
    // a match and those without.
    EXPECT_EQ(found ? std::string(found->name) : std::string(), GetParam().name);
}

// Text that is no number acts as code 0: "abc" finds Beast GTS among the cars, but nothing among
// the powerups, which have no code 0.
INSTANTIATE_TEST_SUITE_P(Codes, CatalogueLookupTest,
                         testing::Values(LookupCase{ObjectKind::parked_car, "0", "Beast GTS"}, LookupCase{ObjectKind::future_car, "0", "Beast GTS"},
                                         LookupCase{ObjectKind::powerup, "0", ""}, LookupCase{ObjectKind::parked_car, "37", "TANK!"},
                                         LookupCase{ObjectKind::parked_car, "88", "Helicopter"}, LookupCase{ObjectKind::parked_car, "7", ""},
                                         LookupCase{ObjectKind::parked_car, "89", ""}, LookupCase{ObjectKind::parked_car, "-1", ""},
                                         LookupCase{ObjectKind::powerup, "15 ", "Extra Life (Audio Diff)"},
                                         LookupCase{ObjectKind::powerup, "15", "Extra Life (Audio Diff)"},
                                         LookupCase{ObjectKind::powerup, "13", "Extra Life"}, LookupCase{ObjectKind::powerup, "5.5", ""},
                                         LookupCase{ObjectKind::parked_car, "abc", "Beast GTS"}, LookupCase{ObjectKind::powerup, "abc", ""}));

TEST(Catalogues, AreInAscendingCodeOrderWithTheirPositions) {
    for (auto catalogue : {car_models(), powerup_types()}) {
        for (size_t i = 0; i < catalogue.size(); ++i) {
            EXPECT_EQ(catalogue[i].position, static_cast<int>(i));
            if (i) {
                // Strictly less, so a code listed twice fails as well as one out of order.
                EXPECT_LT(catalogue[i - 1].code, catalogue[i].code);
            }
        }
    }
    EXPECT_EQ(car_models().size(), 38u);
    EXPECT_EQ(powerup_types().size(), 12u);
}

TEST(FillClassList, CarListSelectsTheObjectsModel) {
    ClassList list = fill_class_list(ObjectKind::parked_car, "22");
    ASSERT_EQ(list.items.size(), 38u);
    // The codes have gaps, so code 22 stands at row 15 and code 37 at row 24.
    EXPECT_EQ(list.selected, 15);
    EXPECT_EQ(list.box_text, "Taxi");
    EXPECT_EQ(list.items[24].text, "TANK!");
    EXPECT_EQ(list.items[24].value, "37");
}

TEST(FillClassList, UnknownCodeSelectsNothingAndKeepsItsText) {
    ClassList list = fill_class_list(ObjectKind::future_car, "7");
    EXPECT_EQ(list.items.size(), 38u);
    EXPECT_FALSE(list.selected.has_value());
    EXPECT_EQ(list.box_text, "7");
    EXPECT_EQ(fill_class_list(ObjectKind::powerup, "0").items.size(), 12u);
}

TEST(FillClassList, PlayersAndTriggersShowTheirFieldAsTheOnlyItem) {
    for (ObjectKind kind : {ObjectKind::player, ObjectKind::trigger}) {
        ClassList list = fill_class_list(kind, "0x");
        ASSERT_EQ(list.items.size(), 1u);
        EXPECT_EQ(list.items[0].text, "0x");
        EXPECT_EQ(list.items[0].value, "0x");
        // Nothing is selected even though the only item has the very text of the box.
        EXPECT_FALSE(list.selected.has_value());
        EXPECT_EQ(list.box_text, "0x");
    }
}

} // namespace
} // namespace morvex
