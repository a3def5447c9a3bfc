// The fuzzer's seed corpus (fuzz/corpus/fuzz_city_map) is made here, so every
// seed is a file of this project's own making:
//   MORVEX_WRITE_CITY_MAP_SEEDS=fuzz/corpus/fuzz_city_map tests/citymap/citymap_tests
// Without the variable the test only checks that the seeds still mean what
// their names say.
#include <cstdlib>
#include <map>

#include <gtest/gtest.h>

#include "city_map.h"
#include "compact_city_map.h"
#include "test_files.h"

namespace morvex {
namespace {

using test::CityMapWriter;

// A small city: water, a road grid with a railway, pavements, a park and
// buildings of one to six levels, with districts, objects and routes.
CityMapWriter seed_city(std::vector<std::uint32_t>& entries) {
    CityMapWriter writer;
    const auto water = writer.add_block(test::cmp_block(test::cmp_water));
    const auto road = writer.add_block(test::cmp_block(test::cmp_road, 0, 0x03));
    const auto rail = writer.add_block(test::cmp_block(test::cmp_road, 0x80));
    const auto pavement = writer.add_block(test::cmp_block(test::cmp_pavement));
    const auto field = writer.add_block(test::cmp_block(test::cmp_field));
    const auto building = writer.add_block(test::cmp_block(test::cmp_building, 0, 0x80 | (3 << 8)));
    const auto air = writer.add_block(test::cmp_block(test::cmp_air));
    entries = {
        writer.add_column({water}),
        writer.add_column({road}),
        writer.add_column({rail}),
        writer.add_column({pavement}),
        writer.add_column({field}),
        writer.add_column({pavement, building}),
        writer.add_column({pavement, building, building, building}),
        writer.add_column({road, building, building, building, building, building}),
        writer.add_column({water, air, road}),
        0,
    };
    writer.object_positions = std::string(2 * 14, '\x11');
    writer.routes = "\x01\x02\x03\x04\x05";
    writer.add_district(0, 0, 128, 128, 1, "Harbour");
    writer.add_district(128, 128, 128, 128, 2, "Heights");
    return writer;
}

std::map<std::string, std::string> seeds() {
    std::map<std::string, std::string> out;
    std::vector<std::uint32_t> entries;
    const CityMapWriter city = seed_city(entries);
    out["compact_city"] = test::compact_city_map(city, entries);
    auto bad = entries;
    bad[3] = 100000;
    out["compact_base_beyond_columns"] = test::compact_city_map(city, bad);

    CityMapWriter tall;
    tall.add_raw_column(9, {});
    out["compact_height_nine"] = test::compact_city_map(tall, {0, 2});
    CityMapWriter unknown;
    out["compact_unknown_block"] = test::compact_city_map(unknown, {unknown.add_column({0, 0, 7})});

    const std::string empty_map = CityMapWriter().bytes();
    out["raw_header"] = empty_map.substr(0, 28);
    out["raw_short_header"] = empty_map.substr(0, 11);
    out["raw_base_table_fragment"] = empty_map.substr(0, 600);
    return out;
}

bool reads(const std::string& compact) {
    std::vector<std::uint8_t> file;
    const auto* data = reinterpret_cast<const std::uint8_t*>(compact.data());
    return test::expand_compact_city_map(data, compact.size(), file) &&
           read_city_map_bytes(file).map.has_value();
}

TEST(CityMapFuzzSeeds, CompactFormsExpandAsMeant) {
    const auto all = seeds();
    EXPECT_TRUE(reads(all.at("compact_city")));
    EXPECT_FALSE(reads(all.at("compact_base_beyond_columns")));
    EXPECT_FALSE(reads(all.at("compact_height_nine")));
    EXPECT_FALSE(reads(all.at("compact_unknown_block")));
}

// The fuzz target's corpus holds these seeds as they are made here. After a
// change of the seeds, MORVEX_WRITE_CITY_MAP_SEEDS=fuzz/corpus/fuzz_city_map
// writes them there first.
TEST(CityMapFuzzSeeds, TheCorpusHoldsTheSeeds) {
    const std::string corpus = MORVEX_SOURCE_DIR "/fuzz/corpus/fuzz_city_map";
    if (const char* folder = std::getenv("MORVEX_WRITE_CITY_MAP_SEEDS")) {
        std::filesystem::create_directories(folder);
        for (const auto& [name, bytes] : seeds()) test::write_bytes(std::string(folder) + "/" + name, bytes);
    }
    for (const auto& [name, bytes] : seeds()) {
        ASSERT_TRUE(std::filesystem::exists(corpus + "/" + name)) << name;
        EXPECT_EQ(test::read_bytes(corpus + "/" + name), bytes) << name;
    }
}

} // namespace
} // namespace morvex
