#pragma once

// A top-down schematic picture of a city map, two pixels a square, in the
// map's own layout: x to the right, y down, as the editor lays out its blocks.
#include "city_map.h"
#include "pixel_buffer.h"

namespace morvex {

constexpr int city_picture_pixels_per_square = 2;
constexpr int city_picture_side = city_map_side * city_picture_pixels_per_square; // 512

namespace city_colours {
constexpr Colour air = rgb(0, 0, 0);
constexpr Colour water = rgb(40, 90, 200);
constexpr Colour road = rgb(64, 64, 64);
constexpr Colour pavement = rgb(176, 176, 176);
constexpr Colour field = rgb(60, 150, 50);
constexpr Colour building_low = rgb(100, 62, 30);   // one level high
constexpr Colour building_high = rgb(222, 186, 140); // six levels high
constexpr Colour railway = rgb(215, 60, 45);
constexpr Colour unknown = rgb(150, 60, 160);       // block types the game does not use
} // namespace city_colours

// The colour of a building whose highest block is `level` levels above the
// ground block (0 = a one-level building).
Colour building_colour(int level);

// The 512 x 512 picture: each square takes the colour of its highest block that
// is not air. Railway squares carry two pixels of the railway colour on a
// diagonal, so tracks read as a dotted line over the ground colour.
PixelBuffer render_city_map(const CityMap& map);

} // namespace morvex
