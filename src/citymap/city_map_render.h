#pragma once

// A top-down schematic picture of a city map, two pixels a square, in the
// map's own layout: x to the right, y down, as the editor lays out its blocks.
#include <QImage>
#include <QRgb>

#include "city_map.h"

namespace morvex {

constexpr int city_picture_pixels_per_square = 2;
constexpr int city_picture_side = city_map_side * city_picture_pixels_per_square; // 512

namespace city_colours {
constexpr QRgb air = qRgb(0, 0, 0);
constexpr QRgb water = qRgb(40, 90, 200);
constexpr QRgb road = qRgb(64, 64, 64);
constexpr QRgb pavement = qRgb(176, 176, 176);
constexpr QRgb field = qRgb(60, 150, 50);
constexpr QRgb building_low = qRgb(100, 62, 30);   // one level high
constexpr QRgb building_high = qRgb(222, 186, 140); // six levels high
constexpr QRgb railway = qRgb(215, 60, 45);
constexpr QRgb unknown = qRgb(150, 60, 160);       // block types the game does not use
} // namespace city_colours

// The colour of a building whose highest block is `level` levels above the
// ground block (0 = a one-level building).
QRgb building_colour(int level);

// The 512 x 512 picture: each square takes the colour of its highest block that
// is not air. Railway squares carry two pixels of the railway colour on a
// diagonal, so tracks read as a dotted line over the ground colour.
QImage render_city_map(const CityMap& map);

} // namespace morvex
