#include <gtest/gtest.h>

#include "catalogues.h"

namespace morvex {
namespace {

struct LookupCase {
    int kind;
    const char* class_field;
    const char* name; // "" when no entry matches
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.kind << " [" << c.class_field << "]"; }

class CatalogueLookupTest : public testing::TestWithParam<LookupCase> {};

TEST_P(CatalogueLookupTest, FindsTheEntryOfTheCode) {
    auto found = find_catalogue_entry(catalogue_for_kind(GetParam().kind), GetParam().class_field);
    EXPECT_EQ(found ? std::string(found->name) : std::string(), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Codes, CatalogueLookupTest,
                         testing::Values(LookupCase{1, "0", "Beast GTS"}, LookupCase{5, "0", "Beast GTS"},
                                         LookupCase{2, "0", ""}, LookupCase{1, "37", "TANK!"},
                                         LookupCase{1, "88", "Helicopter"}, LookupCase{1, "7", ""},
                                         LookupCase{1, "89", ""}, LookupCase{1, "-1", ""},
                                         LookupCase{2, "15 ", "Extra Life (Audio Diff)"},
                                         LookupCase{2, "15", "Extra Life (Audio Diff)"},
                                         LookupCase{2, "13", "Extra Life"}, LookupCase{2, "5.5", ""},
                                         LookupCase{1, "abc", "Beast GTS"}, LookupCase{2, "abc", ""}));

TEST(Catalogues, AreInAscendingCodeOrderWithTheirPositions) {
    for (auto catalogue : {car_models(), powerup_types()}) {
        for (size_t i = 0; i < catalogue.size(); ++i) {
            EXPECT_EQ(catalogue[i].position, static_cast<int>(i));
            if (i) {
                EXPECT_LT(catalogue[i - 1].code, catalogue[i].code);
            }
        }
    }
    EXPECT_EQ(car_models().size(), 38u);
    EXPECT_EQ(powerup_types().size(), 12u);
}

TEST(FillClassList, CarListSelectsTheObjectsModel) {
    ClassList list = fill_class_list(1, "22");
    ASSERT_EQ(list.items.size(), 38u);
    EXPECT_EQ(list.selected, 15);
    EXPECT_EQ(list.box_text, "Taxi");
    EXPECT_EQ(list.items[24].text, "TANK!");
    EXPECT_EQ(list.items[24].value, "37");
}

TEST(FillClassList, UnknownCodeSelectsNothingAndKeepsItsText) {
    ClassList list = fill_class_list(5, "7");
    EXPECT_EQ(list.items.size(), 38u);
    EXPECT_FALSE(list.selected.has_value());
    EXPECT_EQ(list.box_text, "7");
    EXPECT_EQ(fill_class_list(2, "0").items.size(), 12u);
}

TEST(FillClassList, PlayersAndTriggersShowTheirFieldAsTheOnlyItem) {
    for (int kind : {3, 4}) {
        ClassList list = fill_class_list(kind, "0x");
        ASSERT_EQ(list.items.size(), 1u);
        EXPECT_EQ(list.items[0].text, "0x");
        EXPECT_EQ(list.items[0].value, "0x");
        EXPECT_FALSE(list.selected.has_value());
        EXPECT_EQ(list.box_text, "0x");
    }
}

} // namespace
} // namespace morvex
