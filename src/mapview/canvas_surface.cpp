/*
 * Decides whether a painter's target can be written to directly and describes its pixels if so; a
 * failed condition gives no surface. The result points into the image without owning it.
 */
#include "canvas_surface.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

namespace morvex {

std::optional<Surface> direct_surface(QPainter& p) {
    QPaintEngine* engine = p.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice()) return std::nullopt;
    if (engine->paintDevice()->devType() != QInternal::Image) return std::nullopt;
    auto* image = static_cast<QImage*>(engine->paintDevice());
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return std::nullopt;
    // A shared image would be copied by bits(), away from the painter's pixels.
    if (!image->isDetached() || image->devicePixelRatio() != 1.0) return std::nullopt;
    if (p.hasClipping() || p.opacity() != 1.0 || p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return std::nullopt;
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxTranslate) return std::nullopt;
    // The cast cuts off fractions, so a shift of 2.5 becomes 2, differs from the original and is
    // refused.
    const QPoint shift(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
    if (shift.x() != t.dx() || shift.y() != t.dy()) return std::nullopt;
    // With a shift of (10, 20), widget pixel (0, 0) is image pixel (10, 20), and the rectangle
    // starts at (-10, -20).
    return Surface{image->bits(), image->bytesPerLine(), shift, image->rect().translated(-shift)};
}

} // namespace morvex
