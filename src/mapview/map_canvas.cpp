#include "map_canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include "icons/future_car.xpm"
#include "canvas_backdrop.h"
#include "canvas_surface.h"
#include "latin1.h"
#include "icons/parked_car.xpm"
#include "icons/player.xpm"
#include "icons/powerup.xpm"
#include "icons/trigger.xpm"
#include "marker_layer.h"
#include "marker_paint.h"
#include "other_objects_tracker.h"
#include "script_format.h"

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

// Icons stand for a level's object lines, so there are never more of one
// kind than a file has lines; the index is held in as many bits as that takes.
constexpr int index_bits = 17;
static_assert(line_limit < 1 << index_bits);

// One icon. Icons live in slots that keep their place while other icons come
// and go, so the stacking order and the tiles can name them by slot; `index`
// is the icon's present 1-based index within its kind. A full level has tens
// of thousands of them, so the small fields share one word.
struct Icon {
    double x = 0; // map-plane twips of the top-left corner
    double y = 0;
    int left = 0; // the same in map pixels, rounded down
    int top = 0;
    std::uint32_t order = 0; // place in the stack: higher lies above
    std::uint32_t index : index_bits = 0;
    std::uint32_t tile : 10 = 0; // of tile_side * tile_side
    std::uint32_t kind : 3 = 0; // an ObjectKind
    std::uint32_t visible : 1 = 0;
    std::uint32_t refusal_told : 1 = 0; // the user has heard that its line cannot take a move

    void put(double twips_x, double twips_y) {
        x = twips_x;
        y = twips_y;
        left = pixel_x(x);
        top = pixel_y(y);
    }
};
static_assert(sizeof(Icon) == 32);

ObjectKind kind_of(const Icon& ic) { return static_cast<ObjectKind>(ic.kind); }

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

    explicit IconPicture(const char* const* xpm = nullptr) {
        if (!xpm) return;
        image = QImage(xpm).convertToFormat(QImage::Format_RGB32);
        bits = image.constBits();
        stride = image.bytesPerLine();
        width = image.width();
        height = image.height();
    }
    QSize size() const { return QSize(width, height); }
};

IconPicture icon_picture(ObjectKind kind) {
    static const char* const* const sources[kind_count] = {parked_car_xpm, powerup_xpm, player_xpm,
                                                           trigger_xpm, future_car_xpm};
    return IconPicture(sources[kind_slot(kind)]);
}


QString kind_name(ObjectKind kind) {
    static const char* const names[kind_count] = {"Parked car", "Powerup", "Player", "Trigger", "Future car"};
    return QString::fromLatin1(names[kind_slot(kind)]);
}


// Icons are sorted into a fixed grid of tiles over the map, each 16 x zoom
// pixels square, so that a point or a small area finds its icons among a few.
// An icon belongs to the tile of its top-left corner; icons off the map go
// into the edge tiles. A tile is wider than any icon with its selection
// border, so the icons over a point lie in at most two tiles each way: the
// point's own and the one up or left of it.
constexpr int tile_side = 32;
static_assert(tile_side * tile_side <= 1 << 10, "Icon::tile holds a tile's number");
constexpr int tile_pixels = 16;
// A paint over more than this share of the icons walks the whole stack, which
// is in order already, rather than collecting and sorting them.
constexpr int whole_stack_share = 4;

// Why a move cannot be written into the line, or an empty text when it can.
QString move_refusal(std::string_view line, int line_index) {
    if (replace_coordinates(line, {})) return {};
    const bool no_open = line.find(" (") == std::string::npos;
    return QStringLiteral("The co-ordinates on line %1 cannot be rewritten, because the line has %2. "
                          "The object stays where it is.\n\n%3")
        .arg(line_index)
        .arg(no_open ? QStringLiteral("no \" (\" (a blank, then an opening parenthesis) in front of them")
                     : QStringLiteral("no \")\" after them"))
        .arg(shown(line));
}

} // namespace

struct MapCanvas::Impl {
    MapCanvas* q;
    DocumentSession* session = nullptr;
    const MissionDocument* doc = nullptr;
    const LevelState* level = nullptr;
    Selection own_selection; // used until a session is attached
    ViewState view;
    QScrollBar* h = nullptr;
    QScrollBar* v = nullptr;

    std::vector<Icon> icon_slots;
    std::vector<int> free_slots;
    std::array<std::vector<int>, kind_count> by_kind; // index - 1 -> slot
    std::array<bool, kind_count> kind_shown{true, true, true, true, true};
    std::array<IconPicture, kind_count> pictures;
    // Slots bottom to top; -1 where an icon left or went to the top.
    std::vector<int> stack;
    std::size_t stack_holes = 0;
    std::vector<std::vector<int>> tiles = std::vector<std::vector<int>>(tile_side * tile_side);
    std::vector<int> collected;
    std::vector<int> tiles_seen;
    // The largest icon picture: an icon whose corner lies up to this far left
    // of or above a pixel may still cover it, its border included.
    QSize reach;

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
    Ref dragged{ObjectKind::parked_car, 0};
    QPoint press_point;
    QPoint drag_point;
    std::optional<QPoint> press_global;
    int wheel_rest = 0;
    bool cross_cursor = false;

    explicit Impl(MapCanvas* owner) : q(owner) {
        for (ObjectKind k : object_kinds) {
            pictures[kind_slot(k)] = icon_picture(k);
            reach = reach.expandedTo(pictures[kind_slot(k)].size());
        }
        label_font = QFont("Arial");
        label_font.setPointSizeF(8.25);
        // The labels are plain red on the map, without blended edges.
        label_font.setStyleStrategy(QFont::NoAntialias);
    }

    Selection& selection() { return session ? session->selection() : own_selection; }
    int zoom() const { return view.zoom_factor; }
    double origin_x() const { return view.last_hscroll_value * zoom() * twips_per_pixel_x; }
    double origin_y() const { return view.last_vscroll_value * zoom() * twips_per_pixel_y; }
    // The view's top-left corner in map pixels (a whole number of them).
    QPoint origin_pixel() const { return QPoint(pixel_x(origin_x()), pixel_y(origin_y())); }

    std::vector<int>& of(ObjectKind kind) { return by_kind[kind_slot(kind)]; }
    const std::vector<int>& of(ObjectKind kind) const { return by_kind[kind_slot(kind)]; }
    const IconPicture& picture(ObjectKind kind) const { return pictures[kind_slot(kind)]; }

    int slot_of(ObjectKind kind, int index) const {
        if (index < 1 || index > static_cast<int>(of(kind).size())) return -1;
        return of(kind)[static_cast<size_t>(index - 1)];
    }
    Icon* icon(ObjectKind kind, int index) {
        const int s = slot_of(kind, index);
        return s < 0 ? nullptr : &icon_slots[static_cast<size_t>(s)];
    }
    const Icon* icon(ObjectKind kind, int index) const {
        const int s = slot_of(kind, index);
        return s < 0 ? nullptr : &icon_slots[static_cast<size_t>(s)];
    }
    Icon& at(int slot) { return icon_slots[static_cast<size_t>(slot)]; }

    QRect rect_of(const Icon& ic) const {
        const IconPicture& pic = picture(kind_of(ic));
        const QPoint origin = origin_pixel();
        return QRect(ic.left - origin.x(), ic.top - origin.y(), pic.width, pic.height);
    }
    // The icon with room for the selection border around it.
    QRect outer_rect_of(const Icon& ic) const { return rect_of(ic).adjusted(-1, -1, 1, 1); }

    void touch(ObjectKind kind, int index) {
        if (Icon* ic = icon(kind, index)) q->update(outer_rect_of(*ic));
    }

    // A load places thousands of icons in a row; one whole repaint serves them
    // all, asked for once until it has been painted.
    bool whole_update_asked = false;
    void update_whole() {
        if (whole_update_asked) return;
        whole_update_asked = true;
        q->update();
    }

    // -- Stacking order.
    void push_on_top(int slot) {
        at(slot).order = static_cast<std::uint32_t>(stack.size());
        stack.push_back(slot);
    }
    void leave_stack(int slot) {
        stack[at(slot).order] = -1;
        ++stack_holes;
    }
    void bring_to_front(int slot) {
        if (at(slot).order + 1 == stack.size()) return;
        leave_stack(slot);
        push_on_top(slot);
        close_stack_holes();
    }
    // The holes left behind are closed now and then in one pass that keeps the order.
    void close_stack_holes() {
        if (stack_holes < 4096 || stack_holes * 2 < stack.size()) return;
        std::size_t kept = 0;
        for (const int slot : stack) {
            if (slot < 0) continue;
            at(slot).order = static_cast<std::uint32_t>(kept);
            stack[kept++] = slot;
        }
        stack.resize(kept);
        stack_holes = 0;
    }

    // -- Tiles.
    int tile_of(int map_pixel) const {
        if (map_pixel < 0) return 0;
        return std::min(map_pixel / (tile_pixels * zoom()), tile_side - 1);
    }
    std::uint32_t tile_index(const Icon& ic) const {
        return static_cast<std::uint32_t>(tile_of(ic.top) * tile_side + tile_of(ic.left));
    }
    void enter_tile(int slot) {
        Icon& ic = at(slot);
        ic.tile = tile_index(ic);
        tiles[ic.tile].push_back(slot);
    }
    void leave_tile(int slot) {
        std::vector<int>& t = tiles[at(slot).tile];
        *std::find(t.begin(), t.end(), slot) = t.back();
        t.pop_back();
    }
    void moved(int slot) {
        if (tile_index(at(slot)) == at(slot).tile) return;
        leave_tile(slot);
        enter_tile(slot);
    }
    void retile_all() {
        for (auto& t : tiles) t.clear();
        for (ObjectKind k : object_kinds)
            for (const int slot : of(k)) enter_tile(slot);
    }
    // The tiles that may hold icons over the given map pixels (with their
    // borders), each once, into `tiles_seen`.
    void tiles_over(const std::vector<QRect>& map_areas) {
        tiles_seen.clear();
        for (const QRect& m : map_areas)
            for (int ty = tile_of(m.top() - reach.height()); ty <= tile_of(m.bottom() + 1); ++ty)
                for (int tx = tile_of(m.left() - reach.width()); tx <= tile_of(m.right() + 1); ++tx)
                    tiles_seen.push_back(ty * tile_side + tx);
        std::sort(tiles_seen.begin(), tiles_seen.end());
        tiles_seen.erase(std::unique(tiles_seen.begin(), tiles_seen.end()), tiles_seen.end());
    }

    bool bars_shown() const { return zoom() != 1; }

    bool over_bar(QPoint p) const {
        return bars_shown() && (vscroll_rect.contains(p) || hscroll_rect.contains(p));
    }

    // The top-most visible icon under a widget point: only the icons of the
    // tiles around the point are looked at.
    std::optional<std::pair<ObjectKind, int>> hit(QPoint p) {
        if (over_bar(p)) return std::nullopt;
        tiles_over({QRect(p + origin_pixel(), QSize(1, 1))});
        const Icon* best = nullptr;
        for (const int t : tiles_seen)
            for (const int slot : tiles[static_cast<size_t>(t)]) {
                const Icon& ic = at(slot);
                if (ic.visible && (!best || ic.order > best->order) && rect_of(ic).contains(p)) best = &ic;
            }
        if (!best) return std::nullopt;
        return std::make_pair(kind_of(*best), static_cast<int>(best->index));
    }

    // The icons that may show in `area`, bottom to top; the whole stack, with
    // its holes (-1), when that is the quicker walk.
    const std::vector<int>& icons_in(const std::vector<QRect>& area) {
        collected.clear();
        std::vector<QRect> map_areas;
        for (const QRect& r : area) map_areas.push_back(r.translated(origin_pixel()));
        tiles_over(map_areas);
        std::size_t listed = 0;
        for (const int t : tiles_seen) listed += tiles[static_cast<size_t>(t)].size();
        if (listed * whole_stack_share > stack.size() - stack_holes) return stack;
        for (const int t : tiles_seen)
            collected.insert(collected.end(), tiles[static_cast<size_t>(t)].begin(), tiles[static_cast<size_t>(t)].end());
        std::sort(collected.begin(), collected.end(), [this](int a, int b) { return at(a).order < at(b).order; });
        return collected;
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

    bool over_map(QPoint p) const {
        if (!q->rect().contains(p)) return false;
        if (over_bar(p)) return false;
        if (bars_shown() && (shape1_rect.contains(p) || shape2_rect.contains(p))) return false;
        const QPointF m = q->widget_to_map(p);
        const double map_w = q->width() * zoom() * twips_per_pixel_x;
        const double map_h = q->height() * zoom() * twips_per_pixel_y;
        return m.x() >= 0 && m.y() >= 0 && m.x() < map_w && m.y() < map_h;
    }

    // A release ends a drag on the map picture only where nothing else lies over
    // it: no icon (the dragged one included, which still stands where it was), no
    // grid label, no bar or panel, and inside the map itself.
    bool over_map_picture(QPoint p) {
        if (!over_map(p)) return false;
        if (view.grid_shown) {
            for (const QRect& box : label_rects())
                if (box.contains(p)) return false;
        }
        return !hit(p);
    }

    QRect drag_outline() const {
        if (dragging_marker) return QRect(drag_point, QSize(marker_side, marker_side));
        return QRect(drag_point, picture(dragged.kind).size());
    }

    // -- Markers of the other kinds.
    std::optional<std::size_t> marker_hit(QPoint p) const {
        if (!others_shown || over_bar(p)) return std::nullopt;
        const QPoint m = p + origin_pixel();
        return markers.hit(m.x(), m.y());
    }
    std::optional<std::size_t> selected_marker() const {
        return other_line ? markers.find_line(*other_line) : std::nullopt;
    }
    QRect marker_widget_rect(std::size_t i) const {
        const PixelBox b = markers.box(i);
        return QRect(QPoint(b.left, b.top) - origin_pixel(), QSize(marker_side, marker_side));
    }
    void touch_marker(std::optional<std::size_t> i) {
        if (i) q->update(marker_widget_rect(*i).adjusted(-1, -1, 1, 1));
    }
    void clear_other_selection() {
        touch_marker(selected_marker());
        other_line.reset();
    }
    void follow_others() {
        std::vector<OtherObject> fresh = others ? others->table() : std::vector<OtherObject>{};
        // After most edits the markers stand as they stood and only their lines
        // moved: nothing is painted again. A few that changed are painted where
        // they stood and where they stand; anything more, the whole map.
        std::vector<std::size_t> changed;
        bool few = fresh.size() == markers.size();
        for (std::size_t i = 0; few && i < fresh.size(); ++i) {
            const OtherObject& was = markers[i];
            if (was.x != fresh[i].x || was.y != fresh[i].y || was.kind != fresh[i].kind || was.pixels != fresh[i].pixels)
                changed.push_back(i);
            few = changed.size() <= 64;
        }
        if (few) {
            for (std::size_t i : changed) touch_marker(i);
            touch_marker(selected_marker()); // its border, should the selection go
        }
        markers.set(std::move(fresh));
        if (other_line && !markers.find_line(*other_line)) {
            other_line.reset();
            emit q->selectionCleared();
        }
        if (few)
            for (std::size_t i : changed) touch_marker(i);
        else update_whole();
    }
    // A drop or an arrow press on the selected marker: the tracker writes the line.
    void ask_to_move_other(long long x, long long y) {
        const auto i = selected_marker();
        if (!i || !others) return;
        (void)others->move(markers[*i], std::clamp(x, 0LL, 255LL), std::clamp(y, 0LL, 255LL));
    }

    void cancel_drag() {
        armed = false;
        if (!dragging) return;
        dragging = false;
        q->update(drag_outline().adjusted(-1, -1, 1, 1));
    }

    // Zoom and scroll show each kind's icons again only when its Objects item
    // is checked, so an icon placed while its kind is hidden goes with the rest.
    void refresh_visibility() {
        for (ObjectKind k : object_kinds)
            for (const int slot : of(k)) at(slot).visible = kind_shown[kind_slot(k)];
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
        for (ObjectKind k : object_kinds)
            for (const int slot : of(k)) {
                Icon& ic = at(slot);
                ic.put(ic.x * factor, ic.y * factor);
            }
        markers.set_zoom(zoom());
        refresh_visibility();
        retile_all();
        q->update();
    }

    // The object's line, when the attached level has one for it.
    std::optional<int> line_of(ObjectKind kind, int index) const {
        if (!doc || !level || !level->object_tables.has(kind, index))
            return std::nullopt;
        return level->object_tables.line_of(kind, index);
    }

    // An object whose line cannot take new co-ordinates does not move at all,
    // so that its icon and its line never disagree. The user hears why the
    // first time it happens to the object.
    bool may_move(ObjectKind kind, int index) {
        const auto line = line_of(kind, index);
        if (!line) return true;
        const QString refusal = move_refusal(doc->line(*line), *line);
        if (refusal.isEmpty()) return true;
        Icon* ic = icon(kind, index);
        if (ic && !ic->refusal_told) {
            ic->refusal_told = true;
            emit q->moveRefused(kind, index, refusal);
        }
        return false;
    }

    // Asks the session to give the object's line the block under the icon's
    // present position. The canvas writes no line itself.
    void ask_to_move(ObjectKind kind, int index, MoveInput input) {
        const Icon* ic = icon(kind, index);
        if (!ic || !session || !line_of(kind, index)) return;
        (void)session->move_object(kind, index, twips_to_block_x(ic->x, zoom()), twips_to_block_y(ic->y, zoom()),
                                   input);
    }

    // The session moved an object: its icon goes to the line's block unless it
    // lies on that block already (a drop or an arrow press put it there, to the
    // pixel the user chose).
    void follow_move(ObjectKind kind, int index) {
        Icon* ic = icon(kind, index);
        const auto line = line_of(kind, index);
        if (!ic || !line) return;
        const auto [x, y] = object_block(doc->line(*line));
        if (twips_to_block_x(ic->x, zoom()) == static_cast<long long>(x) &&
            twips_to_block_y(ic->y, zoom()) == static_cast<long long>(y))
            return;
        q->move_icon_to_block(kind, index, x, y);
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
        if (const auto m = selected_marker()) {
            ask_to_move_other(markers[*m].x + dx, markers[*m].y + dy);
            return true;
        }
        const Selection s = selection();
        if (!s.has()) return false;
        Icon* ic = icon(s.kind, s.index);
        if (!ic || !may_move(s.kind, s.index)) return false;
        // One block at 100 %; half a block when zoomed, so that a focused bar's
        // second handling makes a whole block.
        const int step = zoom() == 1 ? 2 : zoom();
        touch(s.kind, s.index);
        ic->put(ic->x + dx * step * twips_per_pixel_x, ic->y + dy * step * twips_per_pixel_y);
        moved(slot_of(s.kind, s.index));
        touch(s.kind, s.index);
        ask_to_move(s.kind, s.index, MoveInput::key);
        return true;
    }

    // What the pointer rests on, and the widget pixels the text stays good for.
    struct Pointed {
        QString text;
        QRect area;
    };
    Pointed pointed_at(QPoint p) {
        if (const auto found = hit(p)) {
            QString text = QStringLiteral("%1 %2").arg(kind_name(found->first)).arg(found->second);
            if (const auto line = line_of(found->first, found->second)) {
                std::string line_text(doc->line(*line));
                constexpr std::size_t longest = 200;
                if (line_text.size() > longest) line_text = line_text.substr(0, longest) + "...";
                text += QStringLiteral(", line %1:\n").arg(*line) + shown(line_text);
            }
            return {text, rect_of(*icon(found->first, found->second))};
        }
        if (const auto m = marker_hit(p)) {
            const OtherObject& o = markers[*m];
            std::string line_text(doc->line(o.line));
            constexpr std::size_t longest = 200;
            if (line_text.size() > longest) line_text = line_text.substr(0, longest) + "...";
            const QString name = others ? others->name_of(o) : QString();
            return {QStringLiteral("%1, line %2:\n").arg(name).arg(o.line) + shown(line_text), marker_widget_rect(*m)};
        }
        if (!over_map(p)) return {};
        const QPointF m = q->widget_to_map(p);
        const long long bx = twips_to_block_x(m.x(), zoom());
        const long long by = twips_to_block_y(m.y(), zoom());
        const int side = 2 * zoom();
        const QPoint corner = QPoint(static_cast<int>(bx), static_cast<int>(by)) * side - origin_pixel();
        return {QStringLiteral("Block %1, %2").arg(bx).arg(by), QRect(corner, QSize(side, side))};
    }

    void render(const QRegion& region, QPainter& p, const Surface& surface);
    void fill_map(const Surface& surface, const QRect& area);
    void paint_scene(QPainter& p);
    void blit_icons(const Surface& surface, const std::vector<QRect>& area);
};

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
// them, so they are copied straight into the pixels rather than drawn one by one.
void MapCanvas::Impl::blit_icons(const Surface& surface, const std::vector<QRect>& area) {
    const Selection s = selection();
    const int selected_slot = s.has() ? slot_of(s.kind, s.index) : -1;
    QRect bounds;
    for (const QRect& r : area) bounds |= r;
    const QPoint origin = origin_pixel();
    for (const int slot : icons_in(area)) {
        if (slot < 0) continue;
        const Icon& ic = at(slot);
        if (!ic.visible) continue;
        const IconPicture& pic = picture(kind_of(ic));
        const int left = ic.left - origin.x();
        const int top = ic.top - origin.y();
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
        const QRgb black = qRgb(0, 0, 0);
        for (const QRect& clip : area) {
            auto put = [&](int x, int y) {
                if (clip.contains(x, y)) *surface.at(x, y) = black;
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

void MapCanvas::attach(DocumentSession* session) {
    if (d->session) disconnect(d->session, nullptr, this, nullptr);
    d->session = session;
    d->doc = session ? &session->document() : nullptr;
    d->level = session ? &session->level() : nullptr;
    if (session) {
        connect(session, &DocumentSession::levelChanged, this, &MapCanvas::place_icons_from_level);
        connect(session, &DocumentSession::objectMoved, this,
                [this](ObjectKind kind, int index) { d->follow_move(kind, index); });
        connect(session, &DocumentSession::objectAdded, this, [this](ObjectKind kind, int index) {
            const ObjectTables& tables = d->level->object_tables;
            const auto [x, y] = tables.has(kind, index) ? object_block(d->doc->line(tables.line_of(kind, index)))
                                                        : std::pair{0.0, 0.0};
            // Undo puts a deleted object back at its old index: later icons move down one.
            if (index <= icon_count(kind)) insert_icon_slot(kind, index);
            place_icon(kind, index, x, y);
        });
        connect(session, &DocumentSession::objectRemoved, this, [this](ObjectKind kind, int index) {
            remove_icon(kind, index);
            d->selection().clear();
        });
        connect(session, &DocumentSession::showObject, this, [this](ObjectKind kind, int index) {
            select_object(kind, index, Qt::LeftButton);
            scroll_to_icon(kind, index);
        });
    }
    update();
}

// The view stays as it is: zoom, scroll position, grid and background are the
// canvas's own, and a hidden kind stays hidden. The icons are placed in the
// order of their lines, as loading the level places them, so that where
// objects share a block the one whose line comes later lies on top.
void MapCanvas::place_icons_from_level() {
    clear_icons();
    if (!d->level) return;
    d->update_whole();
    const ObjectTables& tables = d->level->object_tables;
    reserve_icons(tables);
    struct Placing {
        int line;
        ObjectKind kind;
        int index;
    };
    std::vector<Placing> order;
    for (ObjectKind kind : object_kinds) {
        const std::vector<int>& lines = tables.of(kind);
        for (size_t i = 0; i < lines.size(); ++i) order.push_back({lines[i], kind, static_cast<int>(i) + 1});
    }
    std::stable_sort(order.begin(), order.end(), [](const Placing& a, const Placing& b) { return a.line < b.line; });
    for (const Placing& p : order) {
        const auto [x, y] = object_block(d->doc->line(p.line));
        place_icon(p.kind, p.index, x, y);
    }
    for (ObjectKind kind : object_kinds)
        if (!kind_visible(kind)) set_kind_visible(kind, false);
}

void MapCanvas::reset_view() {
    apply_zoom(1);
    set_grid_shown(true);
    clear_background();
    for (ObjectKind kind : object_kinds) d->kind_shown[kind_slot(kind)] = true;
    clear_icons();
    d->selection().clear();
    d->other_line.reset();
    d->wheel_rest = 0;
}

ViewState& MapCanvas::view() { return d->view; }
const ViewState& MapCanvas::view() const { return d->view; }

void MapCanvas::clear_icons() {
    d->cancel_drag();
    d->icon_slots.clear();
    d->free_slots.clear();
    for (auto& list : d->by_kind) list.clear();
    for (auto& t : d->tiles) t.clear();
    d->stack.clear();
    d->stack_holes = 0;
    update();
}

namespace {

// Capacity for `wanted` entries: grown to it, or cut down to it when it holds
// more than twice that.
template <class T>
void fit_capacity(std::vector<T>& entries, std::size_t wanted) {
    wanted = std::max(wanted, entries.size());
    if (entries.capacity() >= wanted && entries.capacity() / 2 <= wanted) return;
    std::vector<T> fitted;
    fitted.reserve(wanted);
    fitted.insert(fitted.end(), entries.begin(), entries.end());
    entries.swap(fitted);
}

} // namespace

void MapCanvas::reserve_icons(const ObjectTables& tables) {
    // An insert or a kill frenzy after the load places a few icons more; the
    // room over keeps them from doubling the lists.
    auto with_room = [](std::size_t n) { return n + n / 32 + 32; };
    std::size_t total = 0;
    for (ObjectKind k : object_kinds) {
        const auto count = static_cast<std::size_t>(tables.count(k));
        total += std::max(count, d->of(k).size());
        fit_capacity(d->of(k), with_room(count));
    }
    fit_capacity(d->icon_slots, with_room(total));
    fit_capacity(d->stack, with_room(total));
}

void MapCanvas::place_icon(ObjectKind kind, int index, double x, double y) {
    if (index < 1 || index > line_limit) return;
    auto& list = d->of(kind);
    // A load has asked for a whole repaint already; one icon more repaints its
    // own region, and where it stood before.
    const bool own_region = !d->whole_update_asked;
    if (own_region && index <= static_cast<int>(list.size())) d->touch(kind, index);
    while (static_cast<int>(list.size()) < index) {
        int slot = 0;
        if (d->free_slots.empty()) {
            slot = static_cast<int>(d->icon_slots.size());
            d->icon_slots.emplace_back();
        } else {
            slot = d->free_slots.back();
            d->free_slots.pop_back();
            d->at(slot) = Icon();
        }
        Icon& fresh = d->at(slot);
        fresh.kind = static_cast<std::uint32_t>(kind);
        fresh.index = static_cast<int>(list.size()) + 1;
        list.push_back(slot);
        d->push_on_top(slot);
        d->enter_tile(slot);
    }
    const int slot = list[static_cast<size_t>(index - 1)];
    Icon& ic = d->at(slot);
    ic.put(block_to_twips_x(x, d->zoom()), block_to_twips_y(y, d->zoom()));
    ic.visible = true;
    d->moved(slot);
    d->bring_to_front(slot);
    if (own_region) d->touch(kind, index);
}

void MapCanvas::insert_icon_slot(ObjectKind kind, int index) {
    auto& list = d->of(kind);
    if (index < 1 || index > static_cast<int>(list.size())) return;
    int slot = 0;
    if (d->free_slots.empty()) {
        slot = static_cast<int>(d->icon_slots.size());
        d->icon_slots.emplace_back();
    } else {
        slot = d->free_slots.back();
        d->free_slots.pop_back();
        d->at(slot) = Icon();
    }
    Icon& fresh = d->at(slot);
    fresh.kind = static_cast<std::uint32_t>(kind);
    list.insert(list.begin() + (index - 1), slot);
    for (auto it = list.begin() + (index - 1); it != list.end(); ++it) d->at(*it).index = static_cast<std::uint32_t>(it - list.begin()) + 1;
    d->push_on_top(slot);
    d->enter_tile(slot);
}

void MapCanvas::remove_icon(ObjectKind kind, int index) {
    const int slot = d->slot_of(kind, index);
    if (slot < 0) return;
    if ((d->dragging || d->armed) && d->dragged.kind == kind) d->cancel_drag();
    d->touch(kind, index);
    d->leave_tile(slot);
    d->leave_stack(slot);
    d->close_stack_holes();
    auto& list = d->of(kind);
    list.erase(list.begin() + (index - 1));
    for (auto it = list.begin() + (index - 1); it != list.end(); ++it) --d->at(*it).index;
    d->free_slots.push_back(slot);
}

void MapCanvas::move_icon_to_block(ObjectKind kind, int index, double x, double y) {
    Icon* ic = d->icon(kind, index);
    if (!ic) return;
    d->touch(kind, index);
    ic->put(block_to_twips_x(x, d->zoom()), block_to_twips_y(y, d->zoom()));
    d->moved(d->slot_of(kind, index));
    d->touch(kind, index);
}

int MapCanvas::icon_count(ObjectKind kind) const {
    return static_cast<int>(d->of(kind).size());
}

QPointF MapCanvas::icon_position(ObjectKind kind, int index) const {
    const Icon* ic = d->icon(kind, index);
    return ic ? QPointF(ic->x, ic->y) : QPointF();
}

bool MapCanvas::icon_visible(ObjectKind kind, int index) const {
    const Icon* ic = d->icon(kind, index);
    return ic && ic->visible;
}

std::optional<std::pair<ObjectKind, int>> MapCanvas::icon_at(QPoint widget_point) const {
    return d->hit(widget_point);
}

QRect MapCanvas::icon_rect(ObjectKind kind, int index) const {
    const Icon* ic = d->icon(kind, index);
    return ic ? d->rect_of(*ic) : QRect();
}

void MapCanvas::scroll_to_icon(ObjectKind kind, int index) {
    const Icon* ic = d->icon(kind, index);
    if (!ic || !d->bars_shown()) return;
    // The part of the window the bars leave to the map.
    const QRect view_area(0, 0, vscroll_rect.left(), hscroll_rect.top());
    if (view_area.contains(d->outer_rect_of(*ic))) return;
    const IconPicture& pic = d->picture(kind);
    const int z = d->zoom();
    auto centred = [&](QScrollBar* bar, int map_pixel, int picture_side, int room) {
        const int value = (map_pixel + picture_side / 2 - room / 2) / z;
        bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
    };
    centred(d->h, ic->left, pic.width, view_area.width());
    centred(d->v, ic->top, pic.height, view_area.height());
}

QPoint MapCanvas::map_to_widget(QPointF twips) const {
    return QPoint(pixel_x(twips.x() - d->origin_x()), pixel_y(twips.y() - d->origin_y()));
}

QPointF MapCanvas::widget_to_map(QPoint widget_point) const {
    return QPointF(widget_point.x() * twips_per_pixel_x + d->origin_x(),
                   widget_point.y() * twips_per_pixel_y + d->origin_y());
}

void MapCanvas::select_object(ObjectKind kind, int index, Qt::MouseButton button) {
    if (index < 1) return;
    d->clear_other_selection();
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
    d->clear_other_selection();
    emit selectionCleared();
}

void MapCanvas::attach_other_objects(OtherObjectsTracker* tracker) {
    if (d->others) disconnect(d->others, nullptr, this, nullptr);
    d->others = tracker;
    if (tracker) connect(tracker, &OtherObjectsTracker::changed, this, [this] { d->follow_others(); });
    d->follow_others();
}

void MapCanvas::set_others_visible(bool visible) {
    if (visible == d->others_shown) return;
    d->others_shown = visible;
    if (!visible && d->other_line) select_none();
    update();
}

bool MapCanvas::others_visible() const { return d->others_shown; }

std::optional<OtherObject> MapCanvas::selected_other() const {
    const auto i = d->selected_marker();
    if (!i) return std::nullopt;
    return d->markers[*i];
}

void MapCanvas::select_other(int line, Qt::MouseButton button) {
    const auto i = d->markers.find_line(line);
    if (!i) return;
    Selection& s = d->selection();
    if (s.has()) d->touch(s.kind, s.index);
    s.clear();
    d->clear_other_selection();
    d->other_line = line;
    d->touch_marker(i);
    const QPoint global = d->press_global.value_or(QCursor::pos());
    d->press_global.reset();
    emit otherSelected(line, button, global);
}

QRect MapCanvas::marker_rect(int line) const {
    const auto i = d->markers.find_line(line);
    return i ? d->marker_widget_rect(*i) : QRect();
}

void MapCanvas::scroll_to_other(int line) {
    const auto i = d->markers.find_line(line);
    if (!i || !d->bars_shown()) return;
    const QRect view_area(0, 0, vscroll_rect.left(), hscroll_rect.top());
    if (view_area.contains(d->marker_widget_rect(*i))) return;
    const PixelBox b = d->markers.box(*i);
    const int z = d->zoom();
    auto centred = [z](QScrollBar* bar, int map_pixel, int room) {
        const int value = (map_pixel + marker_side / 2 - room / 2) / z;
        bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
    };
    centred(d->h, b.left, view_area.width());
    centred(d->v, b.top, view_area.height());
}

void MapCanvas::drop_object(ObjectKind kind, int index, QPointF map_twips) {
    // The dragged icon is always the selected one, since the press selected it;
    // anything else (the selection cleared under a drag) is not a drop.
    const Selection s = d->selection();
    if (s.kind != kind || s.index != index || !d->icon(kind, index)) return;
    if (!d->may_move(kind, index)) return;
    d->touch(kind, index);
    const int slot = d->slot_of(kind, index);
    Icon& ic = d->at(slot);
    ic.put(map_twips.x(), map_twips.y());
    d->moved(slot);
    d->bring_to_front(slot);
    d->touch(kind, index);
    d->ask_to_move(kind, index, MoveInput::drop);
}

void MapCanvas::set_kind_visible(ObjectKind kind, bool visible) {
    d->kind_shown[kind_slot(kind)] = visible;
    for (const int slot : d->of(kind)) {
        d->at(slot).visible = visible;
        d->bring_to_front(slot);
    }
    update();
}

bool MapCanvas::kind_visible(ObjectKind kind) const {
    return d->kind_shown[kind_slot(kind)];
}

void MapCanvas::set_grid_shown(bool shown) {
    d->view.grid_shown = shown;
    update();
}

void MapCanvas::set_background(const QImage& picture) {
    d->backdrop.set(picture);
    update();
}

void MapCanvas::clear_background() { set_background(QImage()); }

bool MapCanvas::has_background() const { return !d->backdrop.empty(); }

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
