// What the user does on the map: presses, drags and drops, double clicks, the
// wheel, the arrow keys (through the window and the focused bars), and what a
// tooltip says about the point the pointer rests on.
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>

#include "latin1.h"
#include "map_canvas_impl.h"
#include "other_objects_tracker.h"

namespace morvex {

using namespace canvas;

namespace {

QString kind_name(ObjectKind kind) {
    static const char* const names[kind_count] = {"Parked car", "Powerup", "Player", "Trigger", "Future car"};
    return QString::fromLatin1(names[kind_slot(kind)]);
}

// A line as a tooltip shows it: at most 200 bytes, then "...".
QString tooltip_line(std::string_view line) {
    constexpr std::size_t longest = 200;
    if (line.size() <= longest) return shown(line);
    return shown(std::string(line.substr(0, longest)) + "...");
}

} // namespace

std::optional<std::pair<ObjectKind, int>> MapCanvas::Impl::hit(QPoint p) const {
    if (over_bar(p)) return std::nullopt;
    const QPoint m = p + origin_pixel();
    return icons.hit(m.x(), m.y(), zoom());
}

// The grid labels' boxes in widget pixels: Label1 to Label3 at the top edge
// over their vertical lines, Label4 to Label6 at the left edge.
std::array<QRect, 6> MapCanvas::Impl::label_rects() const {
    const int z = zoom();
    const int lw = to_pixel(label_w);
    const int lh = to_pixel(label_h);
    const double ox = origin_x();
    const double oy = origin_y();
    return {QRect(to_pixel(line3_x * z - ox), 0, lw, lh), QRect(to_pixel(line2_x * z - ox), 0, lw, lh),
            QRect(to_pixel(line1_x * z - ox), 0, lw, lh), QRect(0, to_pixel(line4_y * z - oy), lw, lh),
            QRect(0, to_pixel(line5_y * z - oy), lw, lh), QRect(0, to_pixel(line6_y * z - oy), lw, lh)};
}

bool MapCanvas::Impl::over_map(QPoint p) const {
    if (!q->rect().contains(p)) return false;
    if (over_bar(p)) return false;
    if (bars_shown() && (shape1_rect.contains(p) || shape2_rect.contains(p))) return false;
    const QPointF m = q->widget_to_map(p);
    const double map_w = q->width() * zoom() * twips_per_pixel;
    const double map_h = q->height() * zoom() * twips_per_pixel;
    return m.x() >= 0 && m.y() >= 0 && m.x() < map_w && m.y() < map_h;
}

// A release ends a drag on the map picture only where nothing else lies over
// it: no icon (the dragged one included, which still stands where it was), no
// grid label, no bar or panel, and inside the map itself.
bool MapCanvas::Impl::over_map_picture(QPoint p) const {
    if (!over_map(p)) return false;
    if (view.grid_shown) {
        for (const QRect& box : label_rects())
            if (box.contains(p)) return false;
    }
    return !hit(p);
}

QRect MapCanvas::Impl::drag_outline() const {
    if (dragging_marker) return QRect(drag_point, QSize(marker_side, marker_side));
    return QRect(drag_point, picture(dragged.kind).size());
}

void MapCanvas::Impl::cancel_drag() {
    armed = false;
    if (!dragging) return;
    dragging = false;
    q->update(drag_outline().adjusted(-1, -1, 1, 1));
}

std::optional<std::size_t> MapCanvas::Impl::marker_hit(QPoint p) const {
    if (!others_shown || over_bar(p)) return std::nullopt;
    const QPoint m = p + origin_pixel();
    return markers.hit(m.x(), m.y());
}

bool MapCanvas::Impl::arrow_move(int key) {
    int dx = 0;
    int dy = 0;
    switch (key) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    default: return false;
    }
    if (const auto m = selected_marker()) {
        ask_to_move_other(markers[*m].x + dx, markers[*m].y + dy);
        return true;
    }
    const Selection s = selection();
    if (!s.has()) return false;
    const IconStore::Icon* ic = icons.find(s.kind, s.index);
    if (!ic || !may_move(s.kind, s.index)) return false;
    // One block at 100 %; half a block when zoomed, so that a focused bar's
    // second handling makes a whole block.
    const int step = zoom() == 1 ? 2 : zoom();
    const QPointF to = twips_of(*ic) + QPointF(dx * step * twips_per_pixel, dy * step * twips_per_pixel);
    touch(s.kind, s.index);
    const QPointF stored = stored_twips(to);
    icons.move(s.kind, s.index, stored.x(), stored.y());
    touch(s.kind, s.index);
    ask_to_move(s.kind, s.index, MoveInput::key);
    return true;
}

MapCanvas::Impl::Pointed MapCanvas::Impl::pointed_at(QPoint p) const {
    if (const auto found = hit(p)) {
        QString text = QStringLiteral("%1 %2").arg(kind_name(found->first)).arg(found->second);
        if (const auto line = line_of(found->first, found->second))
            text += QStringLiteral(", line %1:\n").arg(*line) + tooltip_line(doc->line(*line));
        return {text, rect_of(*icons.find(found->first, found->second))};
    }
    if (const auto m = marker_hit(p)) {
        const OtherObject& o = markers[*m];
        const QString name = others ? others->name_of(o) : QString();
        return {QStringLiteral("%1, line %2:\n").arg(name).arg(o.line) + tooltip_line(doc->line(o.line)),
                marker_widget_rect(*m)};
    }
    if (!over_map(p)) return {};
    const QPointF m = q->widget_to_map(p);
    const long long bx = twips_to_block_x(m.x(), zoom());
    const long long by = twips_to_block_y(m.y(), zoom());
    const int side = 2 * zoom();
    const QPoint corner = QPoint(static_cast<int>(bx), static_cast<int>(by)) * side - origin_pixel();
    return {QStringLiteral("Block %1, %2").arg(bx).arg(by), QRect(corner, QSize(side, side))};
}

bool MapCanvas::handle_window_key(int key) { return d->arrow_move(key); }

bool MapCanvas::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == d->h || watched == d->v) && event->type() == QEvent::KeyPress) {
        // A hidden bar has no key handling of its own, and must not scroll.
        if (!static_cast<QWidget*>(watched)->isVisible()) return true;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == d->v && (key == Qt::Key_Left || key == Qt::Key_Right))
            d->h->setFocus(Qt::OtherFocusReason);
        else if (watched == d->h && (key == Qt::Key_Up || key == Qt::Key_Down))
            d->v->setFocus(Qt::OtherFocusReason);
        d->arrow_move(key);
        // The bar that got the key still scrolls by its small change: Left and
        // Up towards the start, Right and Down towards the end, whatever the
        // bar's direction. (Qt's own handling turns Left and Right round on
        // these bars.)
        auto* bar = static_cast<QScrollBar*>(watched);
        if (key == Qt::Key_Left || key == Qt::Key_Up) {
            bar->setValue(bar->value() - bar->singleStep());
            return true;
        }
        if (key == Qt::Key_Right || key == Qt::Key_Down) {
            bar->setValue(bar->value() + bar->singleStep());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool MapCanvas::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Nothing pops up over a press or a drag.
        const Impl::Pointed pointed = d->armed || d->dragging ? Impl::Pointed{} : d->pointed_at(help->pos());
        if (pointed.text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        // A line may hold what looks like markup, but a tooltip is read as
        // markup only by its first line, the kind's or the block's.
        QToolTip::showText(help->globalPos(), pointed.text, this, pointed.area);
        return true;
    }
    return QWidget::event(event);
}

void MapCanvas::mousePressEvent(QMouseEvent* event) {
    if (d->dragging) return;
    QToolTip::hideText();
    const QPoint at = event->position().toPoint();
    const auto hit = d->hit(at);
    if (!hit) {
        // The icons lie over the markers: a marker is pressed only where no icon is.
        if (const auto m = d->marker_hit(at)) {
            const int line = d->markers[*m].line;
            d->press_global = event->globalPosition().toPoint();
            select_other(line, event->button());
            d->press_global.reset();
            if (event->button() != Qt::LeftButton || d->other_line != line) return;
            d->armed = true;
            d->dragging_marker = true;
            d->press_point = at;
            return;
        }
        QWidget::mousePressEvent(event);
        return;
    }
    d->press_global = event->globalPosition().toPoint();
    select_object(hit->first, hit->second, event->button());
    d->press_global.reset();
    if (event->button() != Qt::LeftButton) return;
    const Selection s = d->selection();
    if (s.kind != hit->first || s.index != hit->second) return;
    d->armed = true;
    d->dragging_marker = false;
    d->dragged = {hit->first, hit->second};
    d->press_point = at;
}

// The press before the double click has selected the icon already; it is
// selected here only when the double click comes alone.
void MapCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    const auto hit = d->hit(event->position().toPoint());
    if (event->button() != Qt::LeftButton) return;
    if (!hit) {
        const auto m = d->marker_hit(event->position().toPoint());
        if (!m) return;
        const int line = d->markers[*m].line;
        if (d->other_line != line) select_other(line, event->button());
        d->cancel_drag();
        emit otherDoubleClicked(line);
        return;
    }
    const Selection s = d->selection();
    if (s.kind != hit->first || s.index != hit->second) {
        d->press_global = event->globalPosition().toPoint();
        select_object(hit->first, hit->second, event->button());
        d->press_global.reset();
    }
    // The Properties dialog that opens takes the release; no drag is left behind.
    d->cancel_drag();
    emit objectDoubleClicked(hit->first, hit->second);
}

void MapCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (d->armed && (at - d->press_point).manhattanLength() >= QApplication::startDragDistance()) {
        d->armed = false;
        d->dragging = true;
    }
    if (d->dragging) {
        update(d->drag_outline().adjusted(-1, -1, 1, 1));
        d->drag_point = at;
        update(d->drag_outline().adjusted(-1, -1, 1, 1));
    }
    const bool over_icon = d->hit(at).has_value() || d->marker_hit(at).has_value();
    if (over_icon != d->cross_cursor) {
        d->cross_cursor = over_icon;
        if (over_icon)
            setCursor(Qt::CrossCursor);
        else
            unsetCursor();
    }
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) d->armed = false;
    if (!d->dragging || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    const Ref dragged = d->dragged;
    const bool marker = d->dragging_marker;
    d->cancel_drag();
    if (!d->over_map_picture(at)) return;
    if (!marker) return drop_object(dragged.kind, dragged.index, widget_to_map(at));
    // The marker's top-left corner lands where the pointer is, as an icon's does.
    const QPointF m = widget_to_map(at);
    d->ask_to_move_other(twips_to_block_x(m.x(), d->zoom()), twips_to_block_y(m.y(), d->zoom()));
}

void MapCanvas::wheelEvent(QWheelEvent* event) {
    if (!d->bars_shown()) {
        event->ignore();
        return;
    }
    const QPoint delta = event->angleDelta();
    const bool sideways = (event->modifiers() & Qt::ShiftModifier) || (delta.y() == 0 && delta.x() != 0);
    QScrollBar* bar = sideways ? d->h : d->v;
    d->wheel_rest += delta.y() != 0 ? delta.y() : delta.x();
    const int notches = d->wheel_rest / 120;
    d->wheel_rest -= notches * 120;
    if (notches != 0)
        bar->setValue(bar->value() - notches * bar->singleStep() * QApplication::wheelScrollLines());
    event->accept();
}

} // namespace morvex
