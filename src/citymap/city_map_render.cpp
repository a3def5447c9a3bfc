/*
 * Turns a city map into a picture by choosing one colour for each square and filling a two-by-two
 * group of pixels with it. The top block's type picks a fixed colour, except for buildings, whose
 * level picks a shade between two end colours. A railway square then shows the railway colour in
 * two of its four pixels.
 */
#include "city_map_render.h"

#include <algorithm>

namespace morvex {

namespace {

// Multiplies before dividing, since step / steps alone is 0 below the last step. From 100 to 222
// in 5 steps, step 2 gives 100 + 244 / 5 = 148.
int mix(int from, int to, int step, int steps) { return from + (to - from) * step / steps; }

Colour ground_colour(BlockType type) {
    switch (type) {
    case BlockType::air: return city_colours::air;
    case BlockType::water: return city_colours::water;
    case BlockType::road: return city_colours::road;
    case BlockType::pavement: return city_colours::pavement;
    case BlockType::field: return city_colours::field;
    case BlockType::building: return building_colour(0);
    case BlockType::unknown6:
    case BlockType::unknown7: break;
    }
    return city_colours::unknown;
}

Colour square_colour(const CityMap::TopBlock& top) {
    if (top.block->type() == BlockType::building) return building_colour(top.level);
    return ground_colour(top.block->type());
}

} // namespace

Colour building_colour(int level) {
    using namespace city_colours;
    // A level out of range takes the nearest end shade; unclamped, a channel could leave 0 to 255
    // and wrap in rgb.
    const int step = std::clamp(level, 0, city_map_levels - 1);
    const int steps = city_map_levels - 1;
    return rgb(mix(red_of(building_low), red_of(building_high), step, steps),
               mix(green_of(building_low), green_of(building_high), step, steps),
               mix(blue_of(building_low), blue_of(building_high), step, steps));
}

PixelBuffer render_city_map(const CityMap& map) {
    PixelBuffer picture(city_picture_side, city_picture_side);
    for (int y = 0; y < city_map_side; ++y) {
        Colour* upper = picture.row(2 * y);
        Colour* lower = picture.row(2 * y + 1);
        for (int x = 0; x < city_map_side; ++x) {
            const auto top = map.top_block(x, y);
            const Colour colour = top ? square_colour(*top) : city_colours::air;
            // Only the top block's railway flag counts, so track under a higher block is not
            // drawn.
            const bool rails = top && top->block->railway();
            upper[2 * x] = rails ? city_colours::railway : colour;
            upper[2 * x + 1] = colour;
            lower[2 * x] = colour;
            lower[2 * x + 1] = rails ? city_colours::railway : colour;
        }
    }
    return picture;
}

} // namespace morvex
