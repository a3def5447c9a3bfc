/*
 * Checks the mapping between map blocks and twips in both directions, with x and y held to the
 * same expected value in each case. A block is 2 pixels wide at 100 % and a pixel is 15 twips, so
 * a block spans 30 twips times the zoom. The twips here already include the zoom: block 100 at
 * zoom 2 begins at pixel 400, which is 6000 twips.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "map_geometry.h"

namespace morvex {
namespace {

struct BlockCase {
    double block;
    int zoom;
    double twips;
};

class BlockToTwips : public testing::TestWithParam<BlockCase> {};

TEST_P(BlockToTwips, GivesTheBlocksTopLeftOnBothAxes) {
    const BlockCase c = GetParam();
    EXPECT_DOUBLE_EQ(block_to_twips_x(c.block, c.zoom), c.twips);
    EXPECT_DOUBLE_EQ(block_to_twips_y(c.block, c.zoom), c.twips);
}

INSTANTIATE_TEST_SUITE_P(Mapping, BlockToTwips,
                         testing::Values(BlockCase{0, 1, 0}, BlockCase{1, 1, 30},
                                         BlockCase{255, 1, 7650},            // pixel 510
                                         BlockCase{100, 2, 6000},            // pixel 400
                                         BlockCase{255, 4, 2040 * 15.0},     // pixel 2040 of 2048
                                         BlockCase{10, 4, 80 * 15.0}));

struct TwipsCase {
    double twips;
    int zoom;
    long long block;
};

class TwipsToBlock : public testing::TestWithParam<TwipsCase> {};

// Rounding towards zero would pass for positive twips but put -1 in block 0 instead of block -1.
// The cases therefore sit on both sides of an edge: -30 is still block -1, while -31 is block -2.
// At zoom 2 a block spans 60 twips, so 5970 gives 99 and 6029 gives 100.
TEST_P(TwipsToBlock, TakesTheFloorOnBothAxes) {
    const TwipsCase c = GetParam();
    EXPECT_EQ(twips_to_block_x(c.twips, c.zoom), c.block);
    EXPECT_EQ(twips_to_block_y(c.twips, c.zoom), c.block);
}

INSTANTIATE_TEST_SUITE_P(Mapping, TwipsToBlock,
                         testing::Values(TwipsCase{29, 1, 0}, TwipsCase{30, 1, 1},
                                         TwipsCase{-1, 1, -1}, TwipsCase{-30, 1, -1},
                                         TwipsCase{-31, 1, -2}, TwipsCase{7679, 1, 255},
                                         TwipsCase{5970, 2, 99}, TwipsCase{6029, 2, 100},
                                         TwipsCase{6030, 2, 100}, TwipsCase{7.5, 1, 0},
                                         // Numbers no map holds saturate.
                                         TwipsCase{1e300, 1, std::numeric_limits<long long>::max()},
                                         TwipsCase{-HUGE_VAL, 1, std::numeric_limits<long long>::min()}));

} // namespace
} // namespace morvex
