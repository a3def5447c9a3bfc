#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>

#include "marker_layer.h"

// The pictures of the markers, one per family, and their painting into the
// canvas's pixels.
namespace morvex {

// The family's picture: marker_side pixels square, see-through around its shape.
const QImage& marker_picture(ObjectFamily family);

// 32-bit pixel rows to paint into: widget pixel (x, y) is the rows' (x, y) + shift.
struct PixelRows {
    uchar* bits = nullptr;
    qsizetype stride = 0;
    QPoint shift;
    QRgb* at(int x, int y) const {
        return reinterpret_cast<QRgb*>(bits + static_cast<qsizetype>(y + shift.y()) * stride) + (x + shift.x());
    }
};

// Draws the one-pixel black frame `outer` of a selected picture, where it lies
// in `clip`, into any rows with at(x, y) giving widget pixel (x, y).
template <typename Rows>
void paint_border(const Rows& rows, const QRect& clip, const QRect& outer) {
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

// Paints the markers that meet the widget pixels of `area`, bottom to top, the
// selected one with a black border; `origin` is the view's top-left corner in
// map pixels.
void paint_markers(const MarkerLayer& layer, const PixelRows& rows, const std::vector<QRect>& area, QPoint origin,
                   std::optional<std::size_t> selected);

} // namespace morvex
