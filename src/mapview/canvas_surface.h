#pragma once

#include <optional>

#include <QImage>
#include <QPoint>
#include <QRect>

class QPainter;

// Plain writes of the map canvas's pixels into the image a painter draws into.
namespace morvex {

// The pixels a paint writes into: an image's rows, and where widget pixels lie
// in them.
struct Surface {
    uchar* bits = nullptr;
    qsizetype stride = 0;
    QPoint shift; // widget pixel (x, y) is the image's (x, y) + shift
    QRect rect;   // the widget pixels the image holds

    QRgb* at(int x, int y) const {
        return reinterpret_cast<QRgb*>(bits + static_cast<qsizetype>(y + shift.y()) * stride) + (x + shift.x());
    }
};

// The image a widget painter draws into, when the canvas can write its pixels
// there itself as well: a raster image of 32-bit opaque-capable pixels, reached
// by a whole-pixel shift alone, with nothing (clipping, opacity, blending) the
// painter would apply to its own drawing but not to plain writes. That is the
// window's backing store on the usual platforms, and an image given to render().
std::optional<Surface> direct_surface(QPainter& p);

} // namespace morvex
