/*
 * Checks that the map reader returns the contents of a well-formed file and refuses a damaged one
 * with a message that says what is wrong. CityMapWriter makes the files in memory; damage is done
 * by cutting bytes, by overwriting header fields afterwards, or by writing a bad offset or column
 * in the first place. One table of damages drives both the test of each message and the check that
 * no two are equal. The last test reads through the file system instead.
 */
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "city_map.h"
#include "city_map_writer.h"
#include "test_files.h"

namespace morvex {
namespace {

using test::CityMapWriter;
using testing::HasSubstr;

// Callers pass a temporary string and use the result after it is gone, so the map must not point
// into the file's bytes.
CityMapRead read(const std::string& file) {
    return read_city_map_bytes(
        std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
}

TEST(CityMapReader, ReadsColumnsBlocksAndHeader) {
    CityMapWriter writer;
    writer.style = 3;
    writer.sample = 9;
    // With road as type 2 the first word is 0x20 | 0x0A | 0x80 | 0x1100 = 0x11AA: arrows in the
    // low four bits, type in the next three, then the flat bit, and the slope from bit 8 up. The
    // railway bit is separate, in the extension byte.
    const auto road = writer.add_block(test::cmp_block(test::cmp_road, 0x80, 0x0A | 0x80 | (17 << 8)));
    const auto building = writer.add_block(test::cmp_block(test::cmp_building));
    const auto column = writer.add_column({road, building, building});
    writer.set_square(255, 0, column);
    writer.set_square(0, 255, column);

    const CityMapRead result = read(writer.bytes());
    ASSERT_TRUE(result) << result.error;
    const CityMap& map = *result.map;
    EXPECT_EQ(map.style, 3);
    EXPECT_EQ(map.sample, 9);
    ASSERT_EQ(map.columns.size(), 65536u);
    // A column stores 6 minus its number of blocks, so the writer's empty column 0 has height 6
    // and must read back as a count of 0.
    EXPECT_EQ(map.column(0, 0).count, 0);
    const Column& square = map.column(255, 0);
    ASSERT_EQ(square.count, 3);
    // Blocks are in order from the ground up, so index 0 is the road.
    EXPECT_EQ(square.blocks[0], road);
    EXPECT_EQ(square.blocks[2], building);
    EXPECT_EQ(map.column(0, 255).count, 3);

    const Block& block = map.blocks[road];
    EXPECT_EQ(block.type(), BlockType::road);
    EXPECT_EQ(block.arrows(), 0x0A);
    EXPECT_TRUE(block.flat());
    EXPECT_EQ(block.slope(), 17);
    EXPECT_TRUE(block.railway());
    EXPECT_EQ(block.left, 1);
    EXPECT_EQ(block.lid, 5);
    EXPECT_FALSE(map.blocks[building].railway());
}

TEST(CityMapReader, TopBlockSkipsAirAboveAndBetween) {
    CityMapWriter writer;
    const auto air = writer.add_block(test::cmp_block(test::cmp_air));
    const auto field = writer.add_block(test::cmp_block(test::cmp_field));
    const auto building = writer.add_block(test::cmp_block(test::cmp_building));
    writer.set_square(1, 1, writer.add_column({field, air, building, air}));
    writer.set_square(2, 1, writer.add_column({air, air, air, air, air, air}));
    const CityMapRead result = read(writer.bytes());
    ASSERT_TRUE(result) << result.error;

    const auto top = result.map->top_block(1, 1);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->block->type(), BlockType::building);
    // Levels count from 0 at the ground: the air at level 3 is passed over, and the air at level 1
    // does not lower the building's level.
    EXPECT_EQ(top->level, 2);
    // Six air blocks and no blocks at all give the same answer: no top block.
    EXPECT_FALSE(result.map->top_block(2, 1));
    EXPECT_FALSE(result.map->top_block(3, 1));
}

// The sections after the blocks are found from the header's sizes in the file's
// order, so a map with object positions and routes still finds its districts.
TEST(CityMapReader, FindsDistrictsAfterObjectsAndRoutes) {
    CityMapWriter writer;
    // The objects take 42 bytes, the routes 21 and the location data 108, so the districts start
    // 171 bytes after the blocks. The filler bytes would show up in the district fields if a
    // section were not skipped in full.
    writer.object_positions = std::string(3 * 14, '\x55');
    writer.routes = std::string(21, '\x66');
    writer.add_district(10, 20, 30, 40, 5, "Park");
    writer.add_district(0, 0, 255, 255, 1, std::string(30, 'A')); // fills the field, no NUL
    const CityMapRead result = read(writer.bytes());
    ASSERT_TRUE(result) << result.error;
    ASSERT_EQ(result.map->districts.size(), 2u);
    const District& park = result.map->districts[0];
    EXPECT_EQ(park.name, "Park");
    EXPECT_EQ(park.x, 10);
    EXPECT_EQ(park.y, 20);
    EXPECT_EQ(park.w, 30);
    EXPECT_EQ(park.h, 40);
    EXPECT_EQ(park.sample, 5);
    EXPECT_EQ(result.map->districts[1].name, std::string(30, 'A'));
}

TEST(CityMapReader, AcceptsAColumnThatEndsExactlyAtTheColumnData) {
    CityMapWriter writer;
    const auto water = writer.add_block(test::cmp_block(test::cmp_water));
    // The empty column takes bytes 0 and 1, and this one starts at byte 2 with a height and six
    // block numbers, 14 bytes. It ends at 16, exactly the size of the column data, which must
    // still be accepted.
    writer.fill(writer.add_column({water, water, water, water, water, water}));
    const CityMapRead result = read(writer.bytes());
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.map->column(128, 128).count, 6);
}

// The name becomes part of the test's name, so it must be unique and free of spaces and
// punctuation. The maker is a plain function pointer, so its lambdas cannot capture anything, and
// message need only be a part of the full error.
struct Damage {
    const char* name;
    std::string (*make)();
    const char* message;
};

// The smallest useful file: one air block on one square and one district. The district is the last
// section, so cutting the final byte shortens it.
std::string valid_file() {
    CityMapWriter writer;
    writer.set_square(5, 7, writer.add_column({0}));
    writer.add_district(1, 1, 1, 1, 1, "Docks");
    return writer.bytes();
}

const Damage damages[] = {
    {"ZeroLength", [] { return std::string(); }, "the file is empty"},
    {"TruncatedHeader", [] { return valid_file().substr(0, 27); },
     "the file is 27 bytes long, too short for the 28-byte header"},
    {"WrongVersion",
     [] {
         std::string file = valid_file();
         CityMapWriter::poke32(file, test::cmp_version_at, 330);
         return file;
     },
     "the header gives version 330"},
    {"TruncatedBaseTable", [] { return valid_file().substr(0, 100000); },
     "too short for the header and the base table"},
    {"TruncatedSections",
     [] {
         std::string file = valid_file();
         file.pop_back();
         return file;
     },
     "the file is truncated"},
    {"HugeSectionSize",
     [] {
         std::string file = valid_file();
         // Added up in 32 bits, the section sizes would wrap round to 262322, less than the file's
         // 262329 bytes, and the file would seem complete. The sum needs a wider type.
         CityMapWriter::poke32(file, test::cmp_column_size_at, 0xFFFFFFFF);
         return file;
     },
     "the file is truncated"},
    {"BlockDataNotWholeRecords",
     [] {
         std::string file = valid_file();
         // Size 13 also makes the sections 5 bytes longer than the file, so whole records must be
         // checked before the total length for this message to appear.
         CityMapWriter::poke32(file, test::cmp_block_size_at, 13);
         return file;
     },
     "the block data size 13 is not a whole number of 8-byte records"},
    {"NavigationDataNotWholeRecords",
     [] {
         std::string file = valid_file();
         CityMapWriter::poke32(file, test::cmp_district_size_at, 34);
         return file;
     },
     "the navigation data size 34"},
    {"BaseOffsetBeyondColumnData",
     [] {
         CityMapWriter writer;
         writer.set_square(5, 7, 4000);
         return writer.bytes();
     },
     "the base table entry of square (5, 7) points at byte 4000, beyond the column data of 2 bytes"},
    {"ColumnHeightAboveSix",
     [] {
         CityMapWriter writer;
         // Height 7 would mean 6 - 7 = -1 blocks. The column starts at byte 2, after the empty
         // one.
         writer.set_square(9, 3, writer.add_raw_column(7, {0, 0}));
         return writer.bytes();
     },
     "the column of square (9, 3) (column byte 2) has height 7, above 6"},
    {"ColumnRunsPastColumnData",
     [] {
         CityMapWriter writer;
         // Three blocks would need bytes 2 to 9, but the column data ends after byte 5.
         writer.set_square(0, 1, writer.add_raw_column(3, {0})); // says 3 blocks, holds 1
         return writer.bytes();
     },
     "the column of square (0, 1) (column byte 2) runs past the end of the column data"},
    {"BlockNumberBeyondBlockData",
     [] {
         CityMapWriter writer;
         // Only block 0 exists, so number 1 is the first one out of range. The message counts z
         // from the top: the second block from the ground is at z = 5 - 1 = 4.
         writer.set_square(2, 4, writer.add_column({0, 1}));
         return writer.bytes();
     },
     "the column of square (2, 4) names block 1 at level z = 4, beyond the block data of 1 blocks"},
};

class CityMapDamage : public testing::TestWithParam<Damage> {};

TEST_P(CityMapDamage, IsRefusedWithItsOwnMessage) {
    const CityMapRead result = read(GetParam().make());
    EXPECT_FALSE(result);
    EXPECT_THAT(result.error, HasSubstr(GetParam().message));
}

std::string damage_name(const testing::TestParamInfo<Damage>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Files, CityMapDamage, testing::ValuesIn(damages), damage_name);

TEST(CityMapDamage, MessagesAreAllDifferent) {
    std::set<std::string> messages;
    // Whole messages are compared, so the two damages that share the words "the file is truncated"
    // must still differ in the rest of their text.
    for (const Damage& damage : damages) messages.insert(read(damage.make()).error);
    EXPECT_EQ(messages.size(), std::size(damages));
}

TEST(CityMapFile, ReadsAFileAndReportsAMissingOne) {
    test::TempDir dir;
    test::write_bytes(dir.file("NYC.CMP"), valid_file());
    const CityMapRead good = read_city_map(dir.file("NYC.CMP"));
    ASSERT_TRUE(good) << good.error;
    EXPECT_EQ(good.map->districts.at(0).name, "Docks");

    const CityMapRead missing = read_city_map(dir.file("SANB.CMP"));
    EXPECT_FALSE(missing);
    EXPECT_THAT(missing.error, HasSubstr("cannot read the file"));

    // A folder exists but is not a readable map; only the refusal is checked, not its wording.
    const CityMapRead folder = read_city_map(dir.path().string());
    EXPECT_FALSE(folder);
}

} // namespace
} // namespace morvex
