#pragma once

// The map canvas's own state, shared by its three files: map_canvas.cpp (the
// wiring: the session, the icons' commands, the view menu), map_canvas_paint.cpp
// (the pixels of a paint) and map_canvas_events.cpp (the mouse, the keys and the
// tooltips). Nothing outside the canvas includes it.
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QScrollBar>
#include <QString>

#include "canvas_backdrop.h"
#include "canvas_surface.h"
#include "icon_store.h"
#include "map_canvas.h"
#include "marker_layer.h"
#include "window_units.h"

namespace morvex::canvas {

// The main window's outer size in twips. Its allowances over the 512-pixel client
// area are what the window is built with; the grid and the bars are laid out from
// them, so their small offsets (a horizontal line half a pixel above its mark, a
// bar a fraction of a pixel off the edge) are those of the window.
constexpr double window_w = main_window_width_twips;
constexpr double window_h = main_window_height_twips;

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

// Screen pixels of a distance in twips, rounded down. Far-off positions are
// held well outside the window so that rectangles built from them never overflow.
inline int to_pixel(double twips) {
    constexpr double far_off = 1e7;
    const double pixels = std::floor(twips / twips_per_pixel);
    if (!(pixels > -far_off)) return static_cast<int>(-far_off); // NaN included
    if (pixels > far_off) return static_cast<int>(far_off);
    return static_cast<int>(pixels);
}

inline QRect twips_rect(double left, double top, double width, double height) {
    return QRect(to_pixel(left), to_pixel(top), to_pixel(width), to_pixel(height));
}

// The bars and the grey panels of the zoomed view, fixed to the window.
inline const QRect vscroll_rect = twips_rect(window_w - 350, 0, 255, window_h - 900);
inline const QRect hscroll_rect = twips_rect(15, window_h - 920, window_w - 330, 255);
inline const QRect shape1_rect = twips_rect(window_w - 350 + 15, 0, 375, window_h);
inline const QRect shape2_rect = twips_rect(15, window_h - 920 + 120, window_w, 255);

inline const QColor window_grey(128, 128, 128);
inline const QColor panel_grey(192, 192, 192);
inline const QColor grid_yellow(255, 255, 0);
inline const QColor label_red(255, 0, 0);

struct Ref {
    ObjectKind kind;
    int index;
};

// An icon's picture, with what copying it takes at hand.
struct IconPicture {
    QImage image;
    const uchar* bits = nullptr;
    qsizetype stride = 0;
    int width = 0;
    int height = 0;

    explicit IconPicture(const char* const* xpm = nullptr);
    QSize size() const { return QSize(width, height); }
};

} // namespace morvex::canvas

namespace morvex {

struct MapCanvas::Impl {
    MapCanvas* q;
    DocumentSession* session = nullptr;
    const MissionDocument* doc = nullptr;
    const LevelState* level = nullptr;
    Selection own_selection; // used until a session is attached
    ViewState view;
    QScrollBar* h = nullptr;
    QScrollBar* v = nullptr;

    std::array<canvas::IconPicture, kind_count> pictures;
    IconStore icons;
    std::array<bool, kind_count> kind_shown{true, true, true, true, true};

    // The objects of the other kinds, as markers under the icons.
    OtherObjectsTracker* others = nullptr;
    MarkerLayer markers;
    bool others_shown = true;
    std::optional<int> other_line; // the selected one's line
    bool dragging_marker = false;  // the armed or running drag is of that marker

    Backdrop backdrop;
    // Where the painter's own image cannot take plain writes (a pixmap, a
    // scaled screen), the canvas paints here first and then draws it.
    QImage frame;
    QFont label_font;

    // A left press on an icon arms a drag; it starts once the pointer has gone
    // the platform's drag distance.
    bool armed = false;
    bool dragging = false;
    canvas::Ref dragged{ObjectKind::parked_car, 0};
    QPoint press_point;
    QPoint drag_point;
    std::optional<QPoint> press_global;
    int wheel_rest = 0;
    bool cross_cursor = false;

    // A load places thousands of icons in a row; one whole repaint serves them
    // all, asked for once until it has been painted.
    bool whole_update_asked = false;

    explicit Impl(MapCanvas* owner);

    Selection& selection() { return session ? session->selection() : own_selection; }
    int zoom() const { return view.zoom_factor; }
    double origin_x() const { return view.last_hscroll_value * zoom() * twips_per_pixel; }
    double origin_y() const { return view.last_vscroll_value * zoom() * twips_per_pixel; }
    // The view's top-left corner in map pixels (a whole number of them).
    QPoint origin_pixel() const { return QPoint(canvas::to_pixel(origin_x()), canvas::to_pixel(origin_y())); }
    const canvas::IconPicture& picture(ObjectKind kind) const { return pictures[kind_slot(kind)]; }

    // The icon's twips at the present zoom, and twips at the present zoom as
    // the store holds them (at 100 %).
    QPointF twips_of(const IconStore::Icon& icon) const {
        const IconStore::Twips t = icons.twips(icon);
        return QPointF(t.x * zoom(), t.y * zoom());
    }
    QPointF stored_twips(QPointF twips) const { return twips / zoom(); }

    QRect rect_of(const IconStore::Icon& icon) const {
        const canvas::IconPicture& pic = picture(icon.object_kind());
        const QPoint origin = origin_pixel();
        return QRect(icons.left(icon, zoom()) - origin.x(), icons.top(icon, zoom()) - origin.y(), pic.width, pic.height);
    }
    // The icon with room for the selection border around it.
    QRect outer_rect_of(const IconStore::Icon& icon) const { return rect_of(icon).adjusted(-1, -1, 1, 1); }
    void touch(ObjectKind kind, int index);
    void update_whole();

    bool bars_shown() const { return zoom() != 1; }
    bool over_bar(QPoint p) const {
        return bars_shown() && (canvas::vscroll_rect.contains(p) || canvas::hscroll_rect.contains(p));
    }
    // The top-most visible icon under a widget point.
    std::optional<std::pair<ObjectKind, int>> hit(QPoint p) const;
    std::array<QRect, 6> label_rects() const;
    bool over_map(QPoint p) const;
    bool over_map_picture(QPoint p) const;
    QRect drag_outline() const;

    // -- Markers of the other kinds.
    std::optional<std::size_t> marker_hit(QPoint p) const;
    std::optional<std::size_t> selected_marker() const;
    QRect marker_widget_rect(std::size_t i) const;
    void touch_marker(std::optional<std::size_t> i);
    void clear_other_selection();
    void follow_others();
    void ask_to_move_other(long long x, long long y);

    void cancel_drag();
    void refresh_visibility() { icons.show_kinds(kind_shown); }
    void on_scroll(QScrollBar* bar, int& last_value, int value);
    void relayout_for_zoom();

    std::optional<int> line_of(ObjectKind kind, int index) const;
    bool may_move(ObjectKind kind, int index);
    void ask_to_move(ObjectKind kind, int index, MoveInput input);
    void follow_move(ObjectKind kind, int index);
    bool arrow_move(int key);

    // What the pointer rests on, and the widget pixels the text stays good for.
    struct Pointed {
        QString text;
        QRect area;
    };
    Pointed pointed_at(QPoint p) const;

    void render(const QRegion& region, QPainter& p, const Surface& surface);
    void fill_map(const Surface& surface, const QRect& area);
    void paint_scene(QPainter& p);
    void blit_icons(const Surface& surface, const std::vector<QRect>& area);
};

} // namespace morvex
