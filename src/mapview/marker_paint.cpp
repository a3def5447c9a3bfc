#include "marker_paint.h"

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

void paint_one(const QImage& picture, const PixelRows& rows, const QRect& clip, QPoint corner) {
    const QRect covered = QRect(corner, picture.size()) & clip;
    for (int y = covered.top(); y <= covered.bottom(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(picture.constScanLine(y - corner.y()));
        QRgb* to = rows.at(0, y);
        // The pictures are wholly see-through or wholly opaque, pixel by pixel.
        for (int x = covered.left(); x <= covered.right(); ++x)
            if (const QRgb c = from[x - corner.x()]; qAlpha(c) != 0) to[x] = c | 0xff000000u;
    }
}

void paint_border(const PixelRows& rows, const QRect& clip, const QRect& outer) {
    const QRgb black = qRgb(0, 0, 0);
    auto put = [&](int x, int y) {
        if (clip.contains(x, y)) *rows.at(x, y) = black;
    };
    for (int x = outer.left(); x <= outer.right(); ++x) {
        put(x, outer.top());
        put(x, outer.bottom());
    }
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
        put(outer.left(), y);
        put(outer.right(), y);
    }
}

} // namespace

void paint_markers(const MarkerLayer& layer, const PixelRows& rows, const std::vector<QRect>& area, QPoint origin,
                   std::optional<std::size_t> selected) {
    std::vector<std::size_t> shown;
    for (const QRect& clip : area) {
        // With room for the selection border.
        const QRect map = clip.translated(origin).adjusted(-1, -1, 1, 1);
        layer.over({map.left(), map.top(), map.right() + 1, map.bottom() + 1}, shown);
        for (const std::size_t i : shown) {
            const PixelBox b = layer.box(i);
            const QPoint corner = QPoint(b.left, b.top) - origin;
            paint_one(marker_picture(layer[i].kind_info().family), rows, clip, corner);
            if (selected == i)
                paint_border(rows, clip, QRect(corner, QSize(marker_side, marker_side)).adjusted(-1, -1, 1, 1));
        }
    }
}

} // namespace morvex
