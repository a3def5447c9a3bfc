// The markers of the other kinds: where they lie at each zoom, which one a
// point finds, and what painting them writes.
#include <algorithm>

#include <gtest/gtest.h>

#include <QImage>

#include "marker_layer.h"
#include "marker_paint.h"

namespace morvex {
namespace {

OtherObject object_at(int line, int x, int y, const char* keyword = "DOOR") {
    OtherObject o;
    o.line = line;
    o.x = x;
    o.y = y;
    o.kind = static_cast<std::uint8_t>(*other_kind_index(keyword));
    return o;
}

class MarkerLayerZoom : public testing::TestWithParam<int> {};

TEST_P(MarkerLayerZoom, MarkerStandsAtItsBlocksCornerAndIsFoundThere) {
    const int zoom = GetParam();
    MarkerLayer layer;
    layer.set_zoom(zoom);
    // Block 7 ends a tile: at 100 % its marker reaches into the next one.
    layer.set({object_at(10, 7, 20), object_at(11, 100, 100), object_at(12, 100, 100, "PED")});
    const PixelBox b = layer.box(0);
    EXPECT_EQ(b.left, 7 * 2 * zoom);
    EXPECT_EQ(b.top, 20 * 2 * zoom);
    EXPECT_EQ(b.right - b.left, marker_side);
    EXPECT_EQ(layer.hit(b.left, b.top), 0u);
    EXPECT_EQ(layer.hit(b.right - 1, b.bottom - 1), 0u);
    EXPECT_EQ(layer.hit(b.right, b.top), std::nullopt);
    EXPECT_EQ(layer.hit(b.left - 1, b.top), std::nullopt);
    // Where two share a block the later line's lies on top.
    EXPECT_EQ(layer.hit(200 * zoom + 1, 200 * zoom + 1), 2u);
    std::vector<std::size_t> over;
    layer.over({0, 0, 512 * zoom, 512 * zoom}, over);
    EXPECT_EQ(over, (std::vector<std::size_t>{0, 1, 2}));
}

INSTANTIATE_TEST_SUITE_P(Zooms, MarkerLayerZoom, testing::Values(1, 2, 4));

// The hit test looks only at the tiles near the point; it must find what a
// look over every marker finds: the top-most one covering the point.
TEST_P(MarkerLayerZoom, HitFindsTheTopMostMarkerOverThePointAsAFullLookDoes) {
    const int zoom = GetParam();
    std::uint32_t seed = 7;
    auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
    };
    // Crowded, so that markers overlap across tile edges, with some off the map.
    std::vector<OtherObject> objects;
    for (int i = 0; i < 250; ++i) objects.push_back(object_at(i + 1, next(44) - 4, next(44) - 4));
    MarkerLayer layer;
    layer.set_zoom(zoom);
    layer.set(objects);
    layer.move(5, 16, 16);
    // Every marker's box laid over a grid of the area in file order: the
    // last one written at a point is the top one there.
    const int first = -10, side = 90 * zoom;
    std::vector<std::optional<std::size_t>> top(static_cast<std::size_t>(side * side));
    for (std::size_t i = 0; i < layer.size(); ++i) {
        const PixelBox b = layer.box(i);
        for (int y = std::max(b.top, first); y < std::min(b.bottom, first + side); ++y)
            for (int x = std::max(b.left, first); x < std::min(b.right, first + side); ++x)
                top[static_cast<std::size_t>((y - first) * side + x - first)] = i;
    }
    for (int y = first; y < first + side; ++y)
        for (int x = first; x < first + side; ++x)
            ASSERT_EQ(layer.hit(x, y), top[static_cast<std::size_t>((y - first) * side + x - first)]) << x << ", " << y;
}

TEST(MarkerLayer, MoveTakesTheMarkerToItsNewBlockAndKeepsTheOrder) {
    MarkerLayer layer;
    layer.set_zoom(4);
    layer.set({object_at(10, 1, 1), object_at(11, 50, 50), object_at(12, 200, 3)});
    layer.move(0, 50, 50);
    EXPECT_EQ(layer.hit(8 + 1, 8 + 1), std::nullopt);
    // The moved marker is the earlier line: the one already there stays on top.
    EXPECT_EQ(layer.hit(400 + 1, 400 + 1), 1u);
    layer.move(1, 2, 2);
    EXPECT_EQ(layer.hit(400 + 1, 400 + 1), 0u);
    EXPECT_EQ(layer.find_line(12), 2u);
    EXPECT_EQ(layer.find_line(13), std::nullopt);
}

TEST(MarkerLayer, OffTheMapMarkersAreFoundWhereTheyLie) {
    MarkerLayer layer;
    layer.set({object_at(10, -3, 300), object_at(11, 1000000000, 0)});
    EXPECT_EQ(layer.hit(-6, 600), 0u);
    std::vector<std::size_t> over;
    layer.over({0, 0, 512, 512}, over);
    EXPECT_TRUE(over.empty());
}

TEST(MarkerPaint, WritesThePicturesOpaquePixelsAtTheMarkersCorner) {
    const QRgb grey = qRgb(128, 128, 128);
    for (const int zoom : {1, 2, 4}) {
        MarkerLayer layer;
        layer.set_zoom(zoom);
        layer.set({object_at(10, 3, 4, "PED")});
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(grey);
        const QPoint origin(2, 0); // the view scrolled two map pixels across
        paint_markers(layer, {image.bits(), image.bytesPerLine(), {}}, {image.rect()}, origin, std::nullopt);
        const QImage& picture = marker_picture(ObjectFamily::peds);
        const QPoint corner = QPoint(3 * 2 * zoom, 4 * 2 * zoom) - origin;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QPoint in_picture = QPoint(x, y) - corner;
                QRgb want = grey;
                if (picture.rect().contains(in_picture) && qAlpha(picture.pixel(in_picture)) != 0)
                    want = picture.pixel(in_picture) | 0xff000000u;
                ASSERT_EQ(image.pixel(x, y), want) << "zoom " << zoom << " at " << x << "," << y;
            }
    }
}

TEST(MarkerPaint, FamiliesHaveDifferentPictures) {
    for (int a = 0; a < family_count; ++a)
        for (int b = a + 1; b < family_count; ++b)
            EXPECT_NE(marker_picture(static_cast<ObjectFamily>(a)), marker_picture(static_cast<ObjectFamily>(b)));
}

} // namespace
} // namespace morvex
