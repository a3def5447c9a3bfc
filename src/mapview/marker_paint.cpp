/*
 * Draws the map's markers straight into 32-bit pixel rows, without a QPainter. For each rectangle
 * to repaint, the marker layer lists the markers that meet it from bottom to top, and their opaque
 * pixels are copied over whatever is there. The pictures pass through three tables, each built on
 * first use from the one before: images by family, plain words by family, then pointers by
 * keyword. The layer's zoom must be the one that the origin was worked out for.
 */
#include "marker_paint.h"

#include <algorithm>
#include <array>

#include "icons/marker_doors.xpm"
#include "icons/marker_dummies.xpm"
#include "icons/marker_other.xpm"
#include "icons/marker_peds.xpm"
#include "icons/marker_phones.xpm"
#include "icons/marker_triggers.xpm"

namespace morvex {

const QImage& marker_picture(ObjectFamily family) {
    static const std::array<QImage, family_count> pictures = [] {
        // Indexed by the family's number, so this order must match the values of ObjectFamily.
        const char* const* const sources[family_count] = {marker_doors_xpm, marker_phones_xpm, marker_triggers_xpm,
                                                          marker_peds_xpm,  marker_dummies_xpm, marker_other_xpm};
        std::array<QImage, family_count> made;
        for (int f = 0; f < family_count; ++f)
            made[static_cast<size_t>(f)] = QImage(sources[f]).convertToFormat(QImage::Format_ARGB32);
        return made;
    }();
    return pictures[static_cast<size_t>(family)];
}

namespace {

// A picture's pixels as plain words, 0 where it is see-through.
struct MarkerPixels {
    std::array<QRgb, marker_side * marker_side> pixels{};
};

const std::array<MarkerPixels, family_count>& marker_pixels() {
    static const std::array<MarkerPixels, family_count> all = [] {
        std::array<MarkerPixels, family_count> made;
        for (int f = 0; f < family_count; ++f) {
            const QImage& picture = marker_picture(static_cast<ObjectFamily>(f));
            for (int y = 0; y < marker_side; ++y)
                for (int x = 0; x < marker_side; ++x) {
                    const QRgb c = picture.pixel(x, y);
                    // Alpha is forced to full so that 0 is free to mean see-through: opaque black
                    // is stored as 0xff000000 and still gets painted.
                    made[static_cast<size_t>(f)].pixels[static_cast<size_t>(y * marker_side + x)] =
                        qAlpha(c) != 0 ? (c | 0xff000000u) : 0;
                }
        }
        return made;
    }();
    return all;
}

void paint_one(const MarkerPixels& picture, const PixelRows& rows, const QRect& clip, QPoint corner) {
    // QRect's right and bottom are inclusive, hence the + 1. With the corner at x = -2 and a clip
    // starting at 0, x runs from 0 to 2 and paints the picture's last three columns.
    const int x0 = std::max(corner.x(), clip.left()), x1 = std::min(corner.x() + marker_side, clip.right() + 1);
    const int y0 = std::max(corner.y(), clip.top()), y1 = std::min(corner.y() + marker_side, clip.bottom() + 1);
    for (int y = y0; y < y1; ++y) {
        // Shifted so that widget x indexes both rows: with the corner at x = 10, the third row
        // starts at from[10], which is pixels[10].
        const QRgb* from = picture.pixels.data() + (y - corner.y()) * marker_side - corner.x();
        QRgb* to = rows.at(0, y);
        for (int x = x0; x < x1; ++x)
            if (from[x] != 0) to[x] = from[x];
    }
}

// Each keyword's picture, looked up once: a full frame paints every marker.
const std::vector<const MarkerPixels*>& picture_of_kind() {
    // The pointers stay valid because they point into the static array of marker_pixels(). Entries
    // follow the order of other_kinds(), which an object's kind indexes.
    static const std::vector<const MarkerPixels*> all = [] {
        std::vector<const MarkerPixels*> made;
        for (const OtherKind& kind : other_kinds()) made.push_back(&marker_pixels()[static_cast<size_t>(kind.family)]);
        return made;
    }();
    return all;
}

} // namespace

void paint_markers(const MarkerLayer& layer, const PixelRows& rows, const std::vector<QRect>& area, QPoint origin,
                   std::optional<std::size_t> selected) {
    // Reused for every rectangle, as over() clears it first.
    std::vector<std::size_t> shown;
    const auto& pictures = picture_of_kind();
    for (const QRect& clip : area) {
        // With room for the selection border.
        const QRect map = clip.translated(origin).adjusted(-1, -1, 1, 1);
        // A clip of x 0 to 99 with origin 200 asks for [199, 301): a marker at 300 has its border
        // at 299, which is widget pixel 99.
        layer.over({map.left(), map.top(), map.right() + 1, map.bottom() + 1}, shown);
        for (const std::size_t i : shown) {
            const PixelBox b = layer.box(i);
            const QPoint corner = QPoint(b.left, b.top) - origin;
            paint_one(*pictures[layer[i].kind], rows, clip, corner);
            // Drawn right after its own picture, so markers higher in the stack cover the border
            // too. An empty selection equals no index.
            if (selected == i)
                paint_border(rows, clip, QRect(corner, QSize(marker_side, marker_side)).adjusted(-1, -1, 1, 1));
        }
    }
}

} // namespace morvex
