/*
 * Checks the picture drawn from a city map, in which a map square becomes two by two pixels. The
 * drawing tests build a small map with CityMapWriter, turn it into bytes, pass these through the
 * real reader and render the result, so a failure can come from the reader as well as the
 * renderer. Expected colours are taken from city_colours and building_colour, so the palette can
 * change without edits here as long as the colours stay distinct and higher buildings stay
 * lighter.
 */
#include <gtest/gtest.h>

#include "city_map.h"
#include "city_map_render.h"
#include "city_map_writer.h"

namespace morvex {
namespace {

using test::CityMapWriter;

CityMap read(const CityMapWriter& writer) {
    const std::string file = writer.bytes();
    // The span only views file, which is destroyed on return, so the map handed back must not
    // point into it.
    CityMapRead result = read_city_map_bytes(
        std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    EXPECT_TRUE(result) << result.error;
    // EXPECT_TRUE records a refused file but does not stop the test, so an empty map is returned
    // instead of dereferencing a missing one.
    return result ? std::move(*result.map) : CityMap{};
}

// All four pixels of a square, with a failure when they differ.
Colour square_pixel(const PixelBuffer& picture, int x, int y) {
    // The top left pixel stands for the square and the other three are compared with it. This
    // suits only squares of one colour, not those with a railway.
    const Colour colour = picture.pixel(2 * x, 2 * y);
    EXPECT_EQ(picture.pixel(2 * x + 1, 2 * y), colour);
    EXPECT_EQ(picture.pixel(2 * x, 2 * y + 1), colour);
    EXPECT_EQ(picture.pixel(2 * x + 1, 2 * y + 1), colour);
    return colour;
}

int brightness(Colour colour) { return red_of(colour) + green_of(colour) + blue_of(colour); }

struct TypeCase {
    int type;
    Colour colour;
};

TEST(CityMapRender, EachGroundTypeGetsItsColour) {
    const TypeCase cases[] = {
        {test::cmp_water, city_colours::water},       {test::cmp_road, city_colours::road},
        {test::cmp_pavement, city_colours::pavement}, {test::cmp_field, city_colours::field},
        {test::cmp_building, building_colour(0)},
    };
    CityMapWriter writer;
    int x = 10;
    // Squares 10 to 14 of row 20 get a column of one block each, so the building's top is at level
    // 0 and building_colour(0) is the colour to expect.
    for (const TypeCase& c : cases)
        writer.set_square(x++, 20, writer.add_column({writer.add_block(test::cmp_block(c.type))}));
    const PixelBuffer picture = render_city_map(read(writer));
    ASSERT_EQ(picture.width, 512);
    ASSERT_EQ(picture.height, 512);
    ASSERT_EQ(picture.pixels.size(), 512u * 512u);
    x = 10;
    for (const TypeCase& c : cases) EXPECT_EQ(square_pixel(picture, x++, 20), c.colour);
    // Square (9, 20) was never set and still has the writer's column 0, which holds no blocks.
    EXPECT_EQ(square_pixel(picture, 9, 20), city_colours::air);
}

TEST(CityMapRender, ColoursAreDistinct) {
    const Colour colours[] = {city_colours::air,  city_colours::water,    city_colours::road,
                            city_colours::pavement, city_colours::field, building_colour(0),
                            city_colours::railway};
    // Starting j after i compares each pair once, 21 pairs for the seven colours, and never a
    // colour with itself.
    for (std::size_t i = 0; i < std::size(colours); ++i)
        for (std::size_t j = i + 1; j < std::size(colours); ++j)
            EXPECT_NE(colours[i], colours[j]) << i << " " << j;
}

TEST(CityMapRender, TallerBuildingsAreLighter) {
    CityMapWriter writer;
    const auto pavement = writer.add_block(test::cmp_block(test::cmp_pavement));
    const auto building = writer.add_block(test::cmp_block(test::cmp_building));
    writer.set_square(0, 0, writer.add_column({building}));
    writer.set_square(1, 0, writer.add_column({building, building, building}));
    // Six blocks fill a column: pavement at level 0 and buildings at levels 1 to 5. The tops of
    // the three squares are therefore at levels 0, 2 and 5.
    writer.set_square(2, 0, writer.add_column({pavement, building, building, building, building,
                                               building}));
    const PixelBuffer picture = render_city_map(read(writer));
    const int one = brightness(square_pixel(picture, 0, 0));
    const int three = brightness(square_pixel(picture, 1, 0));
    const int six = brightness(square_pixel(picture, 2, 0));
    EXPECT_GT(three, one);
    EXPECT_GT(six, three);
}

TEST(CityMapRender, HighestBlockThatIsNotAirDecides) {
    CityMapWriter writer;
    const auto air = writer.add_block(test::cmp_block(test::cmp_air));
    const auto road = writer.add_block(test::cmp_block(test::cmp_road));
    const auto water = writer.add_block(test::cmp_block(test::cmp_water));
    const auto building = writer.add_block(test::cmp_block(test::cmp_building));
    writer.set_square(0, 0, writer.add_column({road, building}));      // a building on a road
    writer.set_square(1, 0, writer.add_column({water, road, air, air})); // a bridge over water
    writer.set_square(2, 0, writer.add_column({air, air, air}));        // air blocks only
    const PixelBuffer picture = render_city_map(read(writer));
    // The shade follows the level of the top block, not the number of building blocks: there is
    // one building here, but it stands at level 1.
    EXPECT_EQ(square_pixel(picture, 0, 0), building_colour(1));
    EXPECT_EQ(square_pixel(picture, 1, 0), city_colours::road);
    EXPECT_EQ(square_pixel(picture, 2, 0), city_colours::air);
    EXPECT_EQ(square_pixel(picture, 3, 0), city_colours::air); // no blocks at all
}

// The picture keeps the map's layout: square (x, y) at pixel (2x, 2y).
TEST(CityMapRender, SquaresKeepTheirPlace) {
    CityMapWriter writer;
    const auto water = writer.add_column({writer.add_block(test::cmp_block(test::cmp_water))});
    writer.set_square(3, 200, water);
    writer.set_square(255, 255, water);
    const PixelBuffer picture = render_city_map(read(writer));
    EXPECT_EQ(picture.pixel(6, 400), city_colours::water);
    // The last pixel of the picture, at the bottom right of square (255, 255): 2 * 255 + 1 = 511.
    EXPECT_EQ(picture.pixel(511, 511), city_colours::water);
    // This pixel belongs to square (200, 3), which would be water if x and y were swapped.
    EXPECT_EQ(picture.pixel(400, 6), city_colours::air);
}

TEST(CityMapRender, RailwayDrawsADiagonalOverTheGround) {
    CityMapWriter writer;
    // The 0x80 goes into type_map_ext and marks the railway; the block's type stays road.
    const auto rail = writer.add_block(test::cmp_block(test::cmp_road, 0x80));
    writer.set_square(4, 4, writer.add_column({rail}));
    const PixelBuffer picture = render_city_map(read(writer));
    EXPECT_EQ(picture.pixel(8, 8), city_colours::railway);
    EXPECT_EQ(picture.pixel(9, 9), city_colours::railway);
    // The line takes only the top left and bottom right pixels, so the other two must still show
    // the road.
    EXPECT_EQ(picture.pixel(9, 8), city_colours::road);
    EXPECT_EQ(picture.pixel(8, 9), city_colours::road);
}

} // namespace
} // namespace morvex
