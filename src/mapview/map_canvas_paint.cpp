// The map canvas's paint: the map's grey and picture, the grid and panels, the
// markers, the icons and a drag's outline, written into the painter's image.
#include <algorithm>

#include <QPaintEvent>
#include <QPainter>

#include "map_canvas_impl.h"
#include "marker_paint.h"

namespace morvex {

using namespace canvas;

// The grey of the window and the stretched picture over the map.
void MapCanvas::Impl::fill_map(const Surface& surface, const QRect& area) {
    const QRgb grey = window_grey.rgb();
    const QPoint origin = origin_pixel();
    const QSize map(q->width() * zoom(), q->height() * zoom());
    if (!backdrop.empty()) backdrop.fit(map);
    // The columns of the area that lie over the map.
    const int first = std::clamp(-origin.x(), area.left(), area.right() + 1);
    const int end = std::clamp(map.width() - origin.x(), first, area.right() + 1);
    // `line` points at the area's left edge; the map's columns are at
    // [first, end) of the widget, [lead, lead + span) of the line.
    const int width = area.width();
    const int lead = first - area.left();
    const int span = end - first;
    // A zoomed map shows each picture row on several rows in a row; those
    // after the first are copies of it.
    const QRgb* sampled = nullptr;
    int sampled_row = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QRgb* line = surface.at(area.left(), y);
        const int map_row = y + origin.y();
        if (backdrop.empty() || map_row < 0 || map_row >= map.height() || first == end) {
            std::fill(line, line + width, grey);
            sampled = nullptr;
            continue;
        }
        std::fill(line, line + lead, grey);
        const int row = backdrop.rows[static_cast<size_t>(map_row)];
        if (sampled && row == sampled_row)
            std::copy(sampled + lead, sampled + lead + span, line + lead);
        else
            backdrop.sample_row(map_row, first + origin.x(), span, line + lead);
        sampled = line;
        sampled_row = row;
        std::fill(line + lead + span, line + width, grey);
    }
}

void MapCanvas::Impl::paint_scene(QPainter& p) {
    const double ox = origin_x();
    const double oy = origin_y();
    const int z = zoom();
    const int full_w = to_pixel(window_w);
    const int full_h = to_pixel(window_h);
    if (view.grid_shown) {
        // Vertical lines follow the map across and span the window downwards;
        // their labels stay at the top edge. The horizontal ones the other way.
        for (const double x : {line3_x, line2_x, line1_x}) p.fillRect(to_pixel(x * z - ox), 0, 1, full_h, grid_yellow);
        for (const double y : {line4_y, line5_y, line6_y}) p.fillRect(0, to_pixel(y * z - oy), full_w, 1, grid_yellow);
        p.setFont(label_font);
        p.setPen(label_red);
        const std::array<QRect, 6> boxes = label_rects();
        const char* const texts[] = {"64", "127", "191", "64", "127", "191"};
        for (size_t i = 0; i < boxes.size(); ++i) p.drawText(boxes[i], Qt::AlignLeft | Qt::AlignTop, texts[i]);
    }
    p.fillRect(0, 0, full_w, 1, Qt::black); // Line8
    p.fillRect(0, 0, 1, full_h, Qt::black); // Line12
    if (bars_shown()) {
        p.fillRect(shape1_rect, panel_grey);
        p.fillRect(shape2_rect, panel_grey);
    }
}

// Icons are opaque little pictures, and a level may hold tens of thousands of
// them, so they are copied straight into the pixels rather than drawn one by one.
void MapCanvas::Impl::blit_icons(const Surface& surface, const std::vector<QRect>& area) {
    const Selection s = selection();
    const int selected_slot = s.has() ? icons.slot_of(s.kind, s.index) : -1;
    QRect bounds;
    for (const QRect& r : area) bounds |= r;
    const QPoint origin = origin_pixel();
    const int z = zoom();
    std::vector<PixelBox> map_areas;
    for (const QRect& r : area) {
        const QRect m = r.translated(origin);
        map_areas.push_back({m.left(), m.top(), m.right() + 1, m.bottom() + 1});
    }
    for (const int slot : icons.over(map_areas, z)) {
        if (slot < 0) continue;
        const IconStore::Icon& ic = icons.at(slot);
        if (!ic.visible) continue;
        const IconPicture& pic = picture(ic.object_kind());
        const int left = icons.left(ic, z) - origin.x();
        const int top = icons.top(ic, z) - origin.y();
        const bool selected = slot == selected_slot;
        const int border = selected ? 1 : 0;
        if (left - border > bounds.right() || top - border > bounds.bottom() ||
            left + pic.width + border <= bounds.left() || top + pic.height + border <= bounds.top())
            continue;
        for (const QRect& clip : area) {
            const int x0 = std::max(left, clip.left());
            const int x1 = std::min(left + pic.width, clip.right() + 1);
            const int y0 = std::max(top, clip.top());
            const int y1 = std::min(top + pic.height, clip.bottom() + 1);
            if (x0 >= x1 || y0 >= y1) continue;
            // Rows of a few pixels: a plain loop copies them faster than memcpy.
            const uchar* from = pic.bits + (y0 - top) * pic.stride + (x0 - left) * 4;
            for (int y = y0; y < y1; ++y, from += pic.stride) {
                QRgb* to = surface.at(x0, y);
                const auto* row = reinterpret_cast<const QRgb*>(from);
                for (int i = 0; i < x1 - x0; ++i) to[i] = row[i];
            }
        }
        if (!selected) continue;
        const QRect outer = QRect(left, top, pic.width, pic.height).adjusted(-1, -1, 1, 1);
        for (const QRect& clip : area) paint_border(surface, clip, outer);
    }
}

// One pass over the whole region: the map, the grid and panels, the icons,
// the drag outline.
void MapCanvas::Impl::render(const QRegion& region, QPainter& p, const Surface& surface) {
    std::vector<QRect> area;
    QRegion clip;
    for (const QRect& r : region) {
        const QRect clipped = r & surface.rect & q->rect();
        if (clipped.isEmpty()) continue;
        area.push_back(clipped);
        clip += clipped;
    }
    if (area.empty()) return;
    for (const QRect& r : area) fill_map(surface, r);
    p.save();
    p.setClipRegion(clip);
    paint_scene(p);
    p.restore();
    if (others_shown && markers.size() > 0)
        paint_markers(markers, PixelRows{surface.bits, surface.stride, surface.shift}, area, origin_pixel(),
                      selected_marker());
    blit_icons(surface, area);
    if (dragging) {
        // The outline shows where the icon's top-left corner will land; black
        // dots on white show on any city picture and on the bare grey.
        p.save();
        p.setClipRegion(clip);
        const QRect outline = drag_outline().adjusted(0, 0, -1, -1);
        p.setPen(QPen(Qt::white, 0));
        p.drawRect(outline);
        p.setPen(QPen(Qt::black, 0, Qt::DotLine));
        p.drawRect(outline);
        p.restore();
    }
}

void MapCanvas::paintEvent(QPaintEvent* event) {
    const QRegion region = event->region();
    if (region.contains(rect())) d->whole_update_asked = false;
    QPainter p(this);
    if (const std::optional<Surface> direct = direct_surface(p)) {
        d->render(region, p, *direct);
        return;
    }
    if (d->frame.size() != size()) d->frame = QImage(size(), QImage::Format_RGB32);
    {
        QPainter fp(&d->frame);
        d->render(region, fp, Surface{d->frame.bits(), d->frame.bytesPerLine(), QPoint(), d->frame.rect()});
    }
    // The finished frame goes to the screen as it stands, rectangle by rectangle.
    for (const QRect& area : region) p.drawImage(area.topLeft(), d->frame, area);
}

} // namespace morvex
