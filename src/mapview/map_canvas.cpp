#include "map_canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "icons/future_car.xpm"
#include "icons/parked_car.xpm"
#include "icons/player.xpm"
#include "icons/powerup.xpm"
#include "icons/trigger.xpm"

namespace morvex {

namespace {

// The main window's outer size in twips. Its allowances over the 512-pixel client
// area are what the window is built with; the grid and the bars are laid out from
// them, so their small offsets (a horizontal line half a pixel above its mark, a
// bar a fraction of a pixel off the edge) are those of the window.
constexpr double window_w = 512 * twips_per_pixel_x + 120; // 7800
constexpr double window_h = 512 * twips_per_pixel_y + 690; // 8370

// Map-plane co-ordinates of the quarter lines at 100 %. The horizontal lines use
// an allowance of 705 twips, not the 690 of the window height, so they sit a few
// twips above the 128-, 256- and 384-pixel marks.
constexpr double line2_x = (window_w - 120) / 2; // Line2, block 128
constexpr double line3_x = line2_x / 2;          // Line3, block 64
constexpr double line1_x = line2_x + line3_x;    // Line1, block 192
constexpr double line5_y = (window_h - 705) / 2; // Line5
constexpr double line4_y = line5_y / 2;          // Line4
constexpr double line6_y = line5_y + line4_y;    // Line6
constexpr double label_w = 495;
constexpr double label_h = 255;

const QColor window_grey(128, 128, 128);
const QColor panel_grey(192, 192, 192);
const QColor grid_yellow(255, 255, 0);
const QColor label_red(255, 0, 0);

// Screen pixels of a distance in twips, rounded down. Far-off positions (a
// file may hold any number as a co-ordinate) are held well outside the window
// so that rectangles built from them never overflow.
int to_pixel(double twips, double per_pixel) {
    constexpr double far_off = 1e7;
    const double pixels = std::floor(twips / per_pixel);
    if (!(pixels > -far_off)) return static_cast<int>(-far_off); // NaN included
    if (pixels > far_off) return static_cast<int>(far_off);
    return static_cast<int>(pixels);
}
int pixel_x(double twips) { return to_pixel(twips, twips_per_pixel_x); }
int pixel_y(double twips) { return to_pixel(twips, twips_per_pixel_y); }

QRect twips_rect(double left, double top, double width, double height) {
    return QRect(pixel_x(left), pixel_y(top), pixel_x(width), pixel_y(height));
}

// The bars and the grey panels of the zoomed view, fixed to the window.
const QRect vscroll_rect = twips_rect(window_w - 350, 0, 255, window_h - 900);
const QRect hscroll_rect = twips_rect(15, window_h - 920, window_w - 330, 255);
const QRect shape1_rect = twips_rect(window_w - 350 + 15, 0, 375, window_h);
const QRect shape2_rect = twips_rect(15, window_h - 920 + 120, window_w, 255);

struct ZoomSteps {
    int maximum;
    int small_change;
};
ZoomSteps zoom_steps(int zoom) {
    if (zoom == 4) return {390, 4};
    if (zoom == 2) return {264, 4};
    return {264, 2};
}
constexpr int large_change = 8;

struct Icon {
    double x = 0; // map-plane twips of the top-left corner
    double y = 0;
    bool visible = false;
    std::uint64_t stamp = 0; // stacking order: higher lies above
};

struct Ref {
    int kind;
    int index;
};

QImage icon_picture(int kind) {
    static const char* const* const sources[kind_count] = {parked_car_xpm, powerup_xpm, player_xpm,
                                                           trigger_xpm, future_car_xpm};
    return QImage(sources[kind - 1]).convertToFormat(QImage::Format_RGB32);
}

bool valid_kind(int kind) { return kind >= 1 && kind <= kind_count; }

} // namespace

struct MapCanvas::Impl {
    MapCanvas* q;
    MissionDocument* doc = nullptr;
    LevelState* level = nullptr;
    Selection own_selection; // used until a level is attached
    ViewState view;
    QScrollBar* h = nullptr;
    QScrollBar* v = nullptr;

    std::array<std::vector<Icon>, kind_count> icons;
    std::array<bool, kind_count> kind_shown{true, true, true, true, true};
    std::array<QImage, kind_count> pictures;
    std::uint64_t last_stamp = 0;
    std::vector<Ref> stack; // bottom to top, valid unless stack_dirty
    bool stack_dirty = false;

    QImage background;
    QImage scaled_background;
    int scaled_zoom = 0;
    QImage frame;
    QFont label_font;

    bool dragging = false;
    Ref dragged{0, 0};
    QPoint drag_point;
    std::optional<QPoint> press_global;
    int wheel_rest = 0;
    bool cross_cursor = false;

    explicit Impl(MapCanvas* owner) : q(owner) {
        for (int k = 1; k <= kind_count; ++k) pictures[static_cast<size_t>(k - 1)] = icon_picture(k);
        label_font = QFont("Arial");
        label_font.setPointSizeF(8.25);
        // The labels are plain red on the map, without blended edges.
        label_font.setStyleStrategy(QFont::NoAntialias);
    }

    Selection& selection() { return level ? level->selection : own_selection; }
    int zoom() const { return view.zoom_factor; }
    double origin_x() const { return view.last_hscroll_value * zoom() * twips_per_pixel_x; }
    double origin_y() const { return view.last_vscroll_value * zoom() * twips_per_pixel_y; }

    std::vector<Icon>& of(int kind) { return icons[static_cast<size_t>(kind - 1)]; }
    const QImage& picture(int kind) const { return pictures[static_cast<size_t>(kind - 1)]; }

    Icon* icon(int kind, int index) {
        if (!valid_kind(kind) || index < 1 || index > static_cast<int>(of(kind).size())) return nullptr;
        return &of(kind)[static_cast<size_t>(index - 1)];
    }

    QRect rect_of(int kind, const Icon& ic) const {
        const QImage& pic = picture(kind);
        return QRect(pixel_x(ic.x - origin_x()), pixel_y(ic.y - origin_y()), pic.width(), pic.height());
    }
    // The icon with room for the selection border around it.
    QRect outer_rect_of(int kind, const Icon& ic) const { return rect_of(kind, ic).adjusted(-1, -1, 1, 1); }

    void touch(int kind, int index) {
        if (Icon* ic = icon(kind, index)) q->update(outer_rect_of(kind, *ic));
    }

    const std::vector<Ref>& ordered() {
        if (!stack_dirty) return stack;
        stack.clear();
        for (int k = 1; k <= kind_count; ++k)
            for (int i = 1; i <= static_cast<int>(of(k).size()); ++i) stack.push_back({k, i});
        std::sort(stack.begin(), stack.end(), [this](const Ref& a, const Ref& b) {
            return icon(a.kind, a.index)->stamp < icon(b.kind, b.index)->stamp;
        });
        stack_dirty = false;
        return stack;
    }

    void bring_to_front(int kind, int index) {
        Icon* ic = icon(kind, index);
        if (!ic) return;
        ic->stamp = ++last_stamp;
        if (stack_dirty) return;
        auto found = std::find_if(stack.rbegin(), stack.rend(), [&](const Ref& r) {
            return r.kind == kind && r.index == index;
        });
        if (found == stack.rend()) {
            stack_dirty = true;
            return;
        }
        std::rotate(std::prev(found.base()), found.base(), stack.end());
    }

    bool bars_shown() const { return zoom() != 1; }

    bool over_bar(QPoint p) const {
        return bars_shown() && (vscroll_rect.contains(p) || hscroll_rect.contains(p));
    }

    std::optional<std::pair<int, int>> hit(QPoint p) {
        if (over_bar(p)) return std::nullopt;
        const auto& st = ordered();
        for (auto r = st.rbegin(); r != st.rend(); ++r) {
            const Icon& ic = *icon(r->kind, r->index);
            if (ic.visible && rect_of(r->kind, ic).contains(p)) return std::make_pair(r->kind, r->index);
        }
        return std::nullopt;
    }

    // The grid labels' boxes in widget pixels: Label1 to Label3 at the top edge
    // over their vertical lines, Label4 to Label6 at the left edge.
    std::array<QRect, 6> label_rects() const {
        const int z = zoom();
        const int lw = pixel_x(label_w);
        const int lh = pixel_y(label_h);
        const double ox = origin_x();
        const double oy = origin_y();
        return {QRect(pixel_x(line3_x * z - ox), 0, lw, lh), QRect(pixel_x(line2_x * z - ox), 0, lw, lh),
                QRect(pixel_x(line1_x * z - ox), 0, lw, lh), QRect(0, pixel_y(line4_y * z - oy), lw, lh),
                QRect(0, pixel_y(line5_y * z - oy), lw, lh), QRect(0, pixel_y(line6_y * z - oy), lw, lh)};
    }

    // A release ends a drag on the map picture only where nothing else lies over
    // it: no icon (the dragged one included, which still stands where it was), no
    // grid label, no bar or panel, and inside the map itself.
    bool over_map_picture(QPoint p) {
        if (!q->rect().contains(p)) return false;
        if (over_bar(p)) return false;
        if (bars_shown() && (shape1_rect.contains(p) || shape2_rect.contains(p))) return false;
        if (view.grid_shown) {
            for (const QRect& box : label_rects())
                if (box.contains(p)) return false;
        }
        if (hit(p)) return false;
        const QPointF m = q->widget_to_map(p);
        const double map_w = q->width() * zoom() * twips_per_pixel_x;
        const double map_h = q->height() * zoom() * twips_per_pixel_y;
        return m.x() >= 0 && m.y() >= 0 && m.x() < map_w && m.y() < map_h;
    }

    QRect drag_outline() const {
        const QImage& pic = picture(dragged.kind);
        return QRect(drag_point, pic.size());
    }

    void cancel_drag() {
        if (!dragging) return;
        dragging = false;
        q->update(drag_outline().adjusted(-1, -1, 1, 1));
    }

    // Zoom and scroll show each kind's icons again only when its Objects item
    // is checked, so an icon placed while its kind is hidden goes with the rest.
    void refresh_visibility() {
        for (int k = 1; k <= kind_count; ++k)
            for (Icon& ic : of(k)) ic.visible = kind_shown[static_cast<size_t>(k - 1)];
    }

    void on_scroll(QScrollBar* bar, int& last_value, int value) {
        // At 100 % the whole map fits the window and there is nothing to scroll
        // to: a hidden bar that is set off its start goes straight back.
        if (!bars_shown() && value != 0) {
            bar->setValue(0);
            return;
        }
        last_value = value;
        refresh_visibility();
        q->update();
    }

    void relayout_for_zoom(double zoom_ratio) {
        const bool zoomed = zoom() != 1;
        // A hidden bar keeps the keyboard focus if it had it (nothing else in
        // the window takes it), and every key would still go to the bar. The
        // canvas takes the focus over, so the keys reach the window alone.
        QWidget* focused = q->window()->focusWidget();
        if (!zoomed && (focused == h || focused == v)) q->setFocus(Qt::OtherFocusReason);
        h->setVisible(zoomed);
        v->setVisible(zoomed);
        view.last_hscroll_value = 0;
        view.last_vscroll_value = 0;
        const double factor = zoom() * zoom_ratio;
        for (int k = 1; k <= kind_count; ++k)
            for (Icon& ic : of(k)) {
                ic.x *= factor;
                ic.y *= factor;
            }
        refresh_visibility();
        q->update();
    }

    // Rewrites the object's line from the icon's present position. Only a line
    // that was really rewritten marks the document changed.
    void write_line(int kind, int index) {
        Icon* ic = icon(kind, index);
        if (!ic || !doc || !level || index > level->object_tables.count(kind)) return;
        const int line = level->object_tables.line_of(kind, index);
        if (!rewrite_coordinates(*doc, line, twips_to_block_x(ic->x, zoom()), twips_to_block_y(ic->y, zoom())))
            return;
        doc->document_modified = true;
        emit q->objectMoved(kind, index);
    }

    bool arrow_move(int key) {
        int dx = 0;
        int dy = 0;
        switch (key) {
        case Qt::Key_Left: dx = -1; break;
        case Qt::Key_Right: dx = 1; break;
        case Qt::Key_Up: dy = -1; break;
        case Qt::Key_Down: dy = 1; break;
        default: return false;
        }
        const Selection s = selection();
        if (!s.has()) return false;
        Icon* ic = icon(s.kind, s.index);
        if (!ic) return false;
        // One block at 100 %; half a block when zoomed, so that a focused bar's
        // second handling makes a whole block.
        const int step = zoom() == 1 ? 2 : zoom();
        touch(s.kind, s.index);
        ic->x += dx * step * twips_per_pixel_x;
        ic->y += dy * step * twips_per_pixel_y;
        touch(s.kind, s.index);
        write_line(s.kind, s.index);
        return true;
    }

    void ensure_scaled_background() {
        if (scaled_zoom == zoom() && !scaled_background.isNull()) return;
        const QSize size(q->width() * zoom(), q->height() * zoom());
        scaled_background = background.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                .convertToFormat(QImage::Format_RGB32);
        scaled_zoom = zoom();
    }

    void render(const QRect& area);
    void paint_scene(QPainter& p);
    void blit_icons(const QRect& clip);
};

void MapCanvas::Impl::paint_scene(QPainter& p) {
    const double ox = origin_x();
    const double oy = origin_y();
    if (!background.isNull()) {
        ensure_scaled_background();
        p.drawImage(QPoint(-pixel_x(ox), -pixel_y(oy)), scaled_background);
    }
    const int z = zoom();
    const int full_w = pixel_x(window_w);
    const int full_h = pixel_y(window_h);
    if (view.grid_shown) {
        // Vertical lines follow the map across and span the window downwards;
        // their labels stay at the top edge. The horizontal ones the other way.
        for (const double x : {line3_x, line2_x, line1_x}) p.fillRect(pixel_x(x * z - ox), 0, 1, full_h, grid_yellow);
        for (const double y : {line4_y, line5_y, line6_y}) p.fillRect(0, pixel_y(y * z - oy), full_w, 1, grid_yellow);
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
// them, so they are copied straight into the frame rather than drawn one by one.
void MapCanvas::Impl::blit_icons(const QRect& area) {
    const QRect clip = area & frame.rect();
    if (clip.isEmpty()) return;
    uchar* bits = frame.bits();
    const qsizetype stride = frame.bytesPerLine();
    const Selection s = selection();
    auto put = [&](int x, int y, QRgb colour) {
        if (clip.contains(x, y)) reinterpret_cast<QRgb*>(bits + y * stride)[x] = colour;
    };
    for (const Ref& r : ordered()) {
        const Icon& ic = *icon(r.kind, r.index);
        if (!ic.visible) continue;
        const QRect box = rect_of(r.kind, ic);
        const bool selected = s.kind == r.kind && s.index == r.index;
        if (!(selected ? box.adjusted(-1, -1, 1, 1) : box).intersects(clip)) continue;
        const QImage& pic = picture(r.kind);
        const QRect part = box & clip;
        for (int y = part.top(); y <= part.bottom(); ++y) {
            const uchar* src = pic.constScanLine(y - box.top()) + (part.left() - box.left()) * 4;
            std::memcpy(bits + y * stride + part.left() * 4, src, static_cast<size_t>(part.width()) * 4);
        }
        if (!selected) continue;
        const QRect b = box.adjusted(-1, -1, 1, 1);
        const QRgb black = qRgb(0, 0, 0);
        for (int x = b.left(); x <= b.right(); ++x) {
            put(x, b.top(), black);
            put(x, b.bottom(), black);
        }
        for (int y = b.top(); y <= b.bottom(); ++y) {
            put(b.left(), y, black);
            put(b.right(), y, black);
        }
    }
}

void MapCanvas::Impl::render(const QRect& area) {
    {
        QPainter p(&frame);
        p.setClipRect(area);
        p.fillRect(area, window_grey);
        paint_scene(p);
    }
    blit_icons(area);
    if (dragging) {
        // The outline shows where the icon's top-left corner will land; black
        // dots on white show on any city picture and on the bare grey.
        QPainter p(&frame);
        p.setClipRect(area);
        const QRect outline = drag_outline().adjusted(0, 0, -1, -1);
        p.setPen(QPen(Qt::white, 0));
        p.drawRect(outline);
        p.setPen(QPen(Qt::black, 0, Qt::DotLine));
        p.drawRect(outline);
    }
}

MapCanvas::MapCanvas(QWidget* parent) : QWidget(parent), d(new Impl(this)) {
    setFixedSize(512, 512);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    d->h = new QScrollBar(Qt::Horizontal, this);
    d->h->setObjectName("HScroll1");
    d->h->setGeometry(hscroll_rect);
    d->v = new QScrollBar(Qt::Vertical, this);
    d->v->setObjectName("VScroll1");
    d->v->setGeometry(vscroll_rect);
    for (QScrollBar* bar : {d->h, d->v}) {
        const ZoomSteps steps = zoom_steps(1);
        bar->setRange(0, steps.maximum);
        bar->setSingleStep(steps.small_change);
        bar->setPageStep(large_change);
        // A dragged thumb moves the view only once it is let go.
        bar->setTracking(false);
        // A click on a bar gives it the keyboard focus, and the arrow keys then
        // move the selected object a second time.
        bar->setFocusPolicy(Qt::StrongFocus);
        bar->installEventFilter(this);
        bar->hide();
    }
    connect(d->h, &QScrollBar::valueChanged, this,
            [this](int value) { d->on_scroll(d->h, d->view.last_hscroll_value, value); });
    connect(d->v, &QScrollBar::valueChanged, this,
            [this](int value) { d->on_scroll(d->v, d->view.last_vscroll_value, value); });
}

MapCanvas::~MapCanvas() { delete d; }

void MapCanvas::attach(MissionDocument* doc, LevelState* level) {
    d->doc = doc;
    d->level = level;
    update();
}

ViewState& MapCanvas::view() { return d->view; }
const ViewState& MapCanvas::view() const { return d->view; }

void MapCanvas::clear_icons() {
    d->cancel_drag();
    for (auto& list : d->icons) list.clear();
    d->stack.clear();
    d->stack_dirty = false;
    update();
}

void MapCanvas::place_icon(int kind, int index, double x, double y) {
    if (!valid_kind(kind) || index < 1) return;
    auto& list = d->of(kind);
    while (static_cast<int>(list.size()) < index) {
        list.push_back(Icon{0, 0, false, ++d->last_stamp});
        if (!d->stack_dirty) d->stack.push_back({kind, static_cast<int>(list.size())});
    }
    Icon& ic = list[static_cast<size_t>(index - 1)];
    ic.x = block_to_twips_x(x, d->zoom());
    ic.y = block_to_twips_y(y, d->zoom());
    ic.visible = true;
    d->bring_to_front(kind, index);
    // A load places thousands of icons in a row; one whole repaint serves them all.
    update();
}

void MapCanvas::remove_icon(int kind, int index) {
    if (!d->icon(kind, index)) return;
    if (d->dragging && d->dragged.kind == kind) d->cancel_drag();
    d->touch(kind, index);
    auto& list = d->of(kind);
    list.erase(list.begin() + (index - 1));
    d->stack_dirty = true;
    update();
}

void MapCanvas::move_icon_to_block(int kind, int index, double x, double y) {
    Icon* ic = d->icon(kind, index);
    if (!ic) return;
    d->touch(kind, index);
    ic->x = block_to_twips_x(x, d->zoom());
    ic->y = block_to_twips_y(y, d->zoom());
    d->touch(kind, index);
}

int MapCanvas::icon_count(int kind) const {
    return valid_kind(kind) ? static_cast<int>(d->of(kind).size()) : 0;
}

QPointF MapCanvas::icon_position(int kind, int index) const {
    const Icon* ic = d->icon(kind, index);
    return ic ? QPointF(ic->x, ic->y) : QPointF();
}

bool MapCanvas::icon_visible(int kind, int index) const {
    const Icon* ic = d->icon(kind, index);
    return ic && ic->visible;
}

std::optional<std::pair<int, int>> MapCanvas::icon_at(QPoint widget_point) const {
    return d->hit(widget_point);
}

QRect MapCanvas::icon_rect(int kind, int index) const {
    const Icon* ic = d->icon(kind, index);
    return ic ? d->rect_of(kind, *ic) : QRect();
}

QPoint MapCanvas::map_to_widget(QPointF twips) const {
    return QPoint(pixel_x(twips.x() - d->origin_x()), pixel_y(twips.y() - d->origin_y()));
}

QPointF MapCanvas::widget_to_map(QPoint widget_point) const {
    return QPointF(widget_point.x() * twips_per_pixel_x + d->origin_x(),
                   widget_point.y() * twips_per_pixel_y + d->origin_y());
}

void MapCanvas::select_object(int kind, int index, Qt::MouseButton button) {
    if (!valid_kind(kind) || index < 1) return;
    Selection& s = d->selection();
    // The old selection only loses its border; its icon stays exactly where it is.
    if (s.has()) d->touch(s.kind, s.index);
    s.kind = kind;
    s.index = index;
    d->touch(kind, index);
    const QPoint global = d->press_global.value_or(QCursor::pos());
    d->press_global.reset();
    emit objectSelected(kind, index, button, global);
}

void MapCanvas::select_none() {
    d->cancel_drag();
    Selection& s = d->selection();
    if (s.has()) d->touch(s.kind, s.index);
    s.clear();
    emit selectionCleared();
}

void MapCanvas::drop_object(int kind, int index, QPointF map_twips) {
    // The dragged icon is always the selected one, since the press selected it;
    // anything else (the selection cleared under a drag) is not a drop.
    const Selection s = d->selection();
    if (s.kind != kind || s.index != index || !d->icon(kind, index)) return;
    if (d->doc) d->doc->document_modified = true;
    d->touch(kind, index);
    Icon* ic = d->icon(kind, index);
    ic->x = map_twips.x();
    ic->y = map_twips.y();
    d->bring_to_front(kind, index);
    d->touch(kind, index);
    d->write_line(kind, index);
}

void MapCanvas::set_kind_visible(int kind, bool visible) {
    if (!valid_kind(kind)) return;
    d->kind_shown[static_cast<size_t>(kind - 1)] = visible;
    for (Icon& ic : d->of(kind)) {
        ic.visible = visible;
        ic.stamp = ++d->last_stamp;
    }
    if (!d->of(kind).empty()) d->stack_dirty = true;
    update();
}

bool MapCanvas::kind_visible(int kind) const {
    return valid_kind(kind) && d->kind_shown[static_cast<size_t>(kind - 1)];
}

void MapCanvas::set_grid_shown(bool shown) {
    d->view.grid_shown = shown;
    update();
}

void MapCanvas::set_background(const QImage& picture) {
    d->background = picture;
    d->scaled_background = QImage();
    update();
}

void MapCanvas::clear_background() { set_background(QImage()); }

bool MapCanvas::has_background() const { return !d->background.isNull(); }

void MapCanvas::apply_zoom(int new_zoom_factor) {
    if (new_zoom_factor != 1 && new_zoom_factor != 2 && new_zoom_factor != 4) return;
    d->cancel_drag();
    // Back to the top-left corner first, at the old zoom.
    d->v->setValue(0);
    d->h->setValue(0);
    const ZoomSteps steps = zoom_steps(new_zoom_factor);
    for (QScrollBar* bar : {d->h, d->v}) bar->setMaximum(steps.maximum);
    for (QScrollBar* bar : {d->h, d->v}) {
        bar->setSingleStep(steps.small_change);
        bar->setPageStep(large_change);
    }
    const double zoom_ratio = 1.0 / d->view.zoom_factor;
    d->view.zoom_factor = new_zoom_factor;
    d->relayout_for_zoom(zoom_ratio);
}

QScrollBar* MapCanvas::hscroll() const { return d->h; }
QScrollBar* MapCanvas::vscroll() const { return d->v; }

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

void MapCanvas::paintEvent(QPaintEvent* event) {
    if (d->frame.size() != size()) d->frame = QImage(size(), QImage::Format_RGB32);
    const QRegion region = event->region();
    for (const QRect& area : region) d->render(area);
    QPainter p(this);
    for (const QRect& area : region) p.drawImage(area.topLeft(), d->frame, area);
}

void MapCanvas::mousePressEvent(QMouseEvent* event) {
    if (d->dragging) return;
    const QPoint at = event->position().toPoint();
    const auto hit = d->hit(at);
    if (!hit) {
        QWidget::mousePressEvent(event);
        return;
    }
    d->press_global = event->globalPosition().toPoint();
    select_object(hit->first, hit->second, event->button());
    d->press_global.reset();
    if (event->button() != Qt::LeftButton) return;
    const Selection s = d->selection();
    if (s.kind != hit->first || s.index != hit->second) return;
    d->dragging = true;
    d->dragged = {hit->first, hit->second};
    d->drag_point = at;
    update(d->drag_outline().adjusted(-1, -1, 1, 1));
}

void MapCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (d->dragging) {
        update(d->drag_outline().adjusted(-1, -1, 1, 1));
        d->drag_point = at;
        update(d->drag_outline().adjusted(-1, -1, 1, 1));
    }
    const bool over_icon = d->hit(at).has_value();
    if (over_icon != d->cross_cursor) {
        d->cross_cursor = over_icon;
        if (over_icon)
            setCursor(Qt::CrossCursor);
        else
            unsetCursor();
    }
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (!d->dragging || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    const Ref dragged = d->dragged;
    d->cancel_drag();
    if (d->over_map_picture(at)) drop_object(dragged.kind, dragged.index, widget_to_map(at));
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
