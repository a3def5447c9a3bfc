// Feeds arbitrary bytes to the city map reader, first as a whole file and then
// in the compact form of tests/citymap/compact_city_map.h, which spreads a few
// base table entries over the whole map so that short inputs reach the column
// and block checks. Every map that reads is rendered and its districts walked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "../tests/citymap/compact_city_map.h"
#include "city_map.h"
#include "city_map_render.h"

using namespace morvex;

namespace {

void check(std::span<const std::uint8_t> bytes) {
    const CityMapRead read = read_city_map_bytes(bytes);
    if (!read) {
        if (read.error.empty()) std::abort(); // a refusal must say why
        return;
    }
    const CityMap& map = *read.map;
    if (map.columns.size() != std::size_t(city_map_side) * city_map_side) std::abort();
    std::size_t name_bytes = 0;
    for (const District& district : map.districts) name_bytes += district.name.size();
    if (name_bytes > map.districts.size() * city_map_district_name_size) std::abort();
    const PixelBuffer picture = render_city_map(map);
    if (picture.width != city_picture_side || picture.height != city_picture_side ||
        picture.pixels.size() != std::size_t(city_picture_side) * city_picture_side)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check({data, size});
    static std::vector<std::uint8_t> expanded;
    if (test::expand_compact_city_map(data, size, expanded)) check(expanded);
    return 0;
}
