#include "map_canvas.h"

#include <algorithm>
#include <vector>

#include <QCursor>
#include <QScrollBar>

#include "icons/future_car.xpm"
#include "icons/parked_car.xpm"
#include "icons/player.xpm"
#include "icons/powerup.xpm"
#include "icons/trigger.xpm"
#include "latin1.h"
#include "map_canvas_impl.h"
#include "other_objects_tracker.h"
#include "script_format.h"

namespace morvex {

using namespace canvas;

namespace {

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

const char* const* icon_source(ObjectKind kind) {
    static const char* const* const sources[kind_count] = {parked_car_xpm, powerup_xpm, player_xpm, trigger_xpm,
                                                           future_car_xpm};
    return sources[kind_slot(kind)];
}

std::array<IconPicture, kind_count> icon_pictures() {
    std::array<IconPicture, kind_count> pictures;
    for (ObjectKind k : object_kinds) pictures[kind_slot(k)] = IconPicture(icon_source(k));
    return pictures;
}

std::array<IconSize, kind_count> sizes_of(const std::array<IconPicture, kind_count>& pictures) {
    std::array<IconSize, kind_count> sizes;
    for (std::size_t i = 0; i < pictures.size(); ++i) sizes[i] = {pictures[i].width, pictures[i].height};
    return sizes;
}

// Why a move cannot be written into the line, or an empty text when it can.
QString move_refusal(std::string_view line, int line_index) {
    const CoordinateField field = coordinate_field(line);
    if (field == CoordinateField::rewritable) return {};
    const bool no_open = field == CoordinateField::no_open;
    return QStringLiteral("The co-ordinates on line %1 cannot be rewritten, because the line has %2. "
                          "The object stays where it is.\n\n%3")
        .arg(line_index)
        .arg(no_open ? QStringLiteral("no \" (\" (a blank, then an opening parenthesis) in front of them")
                     : QStringLiteral("no \")\" after them"))
        .arg(shown(line));
}

} // namespace

canvas::IconPicture::IconPicture(const char* const* xpm) {
    if (!xpm) return;
    image = QImage(xpm).convertToFormat(QImage::Format_RGB32);
    bits = image.constBits();
    stride = image.bytesPerLine();
    width = image.width();
    height = image.height();
}

MapCanvas::Impl::Impl(MapCanvas* owner) : q(owner), pictures(icon_pictures()), icons(sizes_of(pictures)) {
    label_font = QFont("Arial");
    label_font.setPointSizeF(8.25);
    // The labels are plain red on the map, without blended edges.
    label_font.setStyleStrategy(QFont::NoAntialias);
}

void MapCanvas::Impl::touch(ObjectKind kind, int index) {
    if (const IconStore::Icon* ic = icons.find(kind, index)) q->update(outer_rect_of(*ic));
}

void MapCanvas::Impl::update_whole() {
    if (whole_update_asked) return;
    whole_update_asked = true;
    q->update();
}

std::optional<std::size_t> MapCanvas::Impl::selected_marker() const {
    return other_line ? markers.find_line(*other_line) : std::nullopt;
}

QRect MapCanvas::Impl::marker_widget_rect(std::size_t i) const {
    const PixelBox b = markers.box(i);
    return QRect(QPoint(b.left, b.top) - origin_pixel(), QSize(marker_side, marker_side));
}

void MapCanvas::Impl::touch_marker(std::optional<std::size_t> i) {
    if (i) q->update(marker_widget_rect(*i).adjusted(-1, -1, 1, 1));
}

void MapCanvas::Impl::clear_other_selection() {
    touch_marker(selected_marker());
    other_line.reset();
}

void MapCanvas::Impl::follow_others() {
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
void MapCanvas::Impl::ask_to_move_other(long long x, long long y) {
    const auto i = selected_marker();
    if (!i || !others) return;
    (void)others->move(markers[*i], std::clamp(x, 0LL, 255LL), std::clamp(y, 0LL, 255LL));
}

// Zoom and scroll show each kind's icons again only when its Objects item is
// checked, so an icon placed while its kind is hidden goes with the rest.
void MapCanvas::Impl::on_scroll(QScrollBar* bar, int& last_value, int value) {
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

// The icons keep their places at every zoom (see IconStore::Icon): a zoom
// only shows the bars or hides them and shows the checked kinds.
void MapCanvas::Impl::relayout_for_zoom() {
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
    markers.set_zoom(zoom());
    refresh_visibility();
    q->update();
}

// The object's line, when the attached level has one for it.
std::optional<int> MapCanvas::Impl::line_of(ObjectKind kind, int index) const {
    if (!doc || !level || !level->object_tables.has(kind, index)) return std::nullopt;
    return level->object_tables.line_of(kind, index);
}

// An object whose line cannot take new co-ordinates does not move at all, so
// that its icon and its line never disagree. The user hears why the first time
// it happens to the object.
bool MapCanvas::Impl::may_move(ObjectKind kind, int index) {
    const auto line = line_of(kind, index);
    if (!line) return true;
    const QString refusal = move_refusal(doc->line(*line), *line);
    if (refusal.isEmpty()) return true;
    if (icons.first_refusal(kind, index)) emit q->moveRefused(kind, index, refusal);
    return false;
}

// Asks the session to give the object's line the block under the icon's
// present position. The canvas writes no line itself.
void MapCanvas::Impl::ask_to_move(ObjectKind kind, int index, MoveInput input) {
    const IconStore::Icon* ic = icons.find(kind, index);
    if (!ic || !session || !line_of(kind, index)) return;
    const QPointF at = twips_of(*ic);
    (void)session->move_object(kind, index, twips_to_block_x(at.x(), zoom()), twips_to_block_y(at.y(), zoom()),
                               input);
}

// The session moved an object: its icon goes to the line's block unless it lies
// on that block already (a drop or an arrow press put it there, to the pixel the
// user chose).
void MapCanvas::Impl::follow_move(ObjectKind kind, int index) {
    const IconStore::Icon* ic = icons.find(kind, index);
    const auto line = line_of(kind, index);
    if (!ic || !line) return;
    const auto [x, y] = object_block(doc->line(*line));
    const QPointF at = twips_of(*ic);
    if (twips_to_block_x(at.x(), zoom()) == static_cast<long long>(x) &&
        twips_to_block_y(at.y(), zoom()) == static_cast<long long>(y))
        return;
    q->move_icon_to_block(kind, index, x, y);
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
            if (index <= icon_count(kind)) d->icons.insert_hidden(kind, index);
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
    std::array<std::size_t, kind_count> counts{};
    for (ObjectKind k : object_kinds) counts[kind_slot(k)] = static_cast<std::size_t>(tables.count(k));
    d->icons.reserve(counts);
    // A level just loaded comes with its objects in file order and their
    // blocks; a line with no comment reads the same whole.
    const std::vector<ScannedObject>& loaded = d->session->loaded_objects();
    std::size_t total = 0;
    for (std::size_t n : counts) total += n;
    if (loaded.size() == total) {
        for (const ScannedObject& o : loaded) {
            const std::string_view line = d->doc->line(o.line);
            const bool plain = line.find('{') == std::string_view::npos && line.find('}') == std::string_view::npos;
            const auto [x, y] = plain ? std::pair{o.x, o.y} : object_block(line);
            place_icon(o.kind, o.index, x, y);
        }
    } else {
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
        std::stable_sort(order.begin(), order.end(),
                         [](const Placing& a, const Placing& b) { return a.line < b.line; });
        for (const Placing& p : order) {
            const auto [x, y] = object_block(d->doc->line(p.line));
            place_icon(p.kind, p.index, x, y);
        }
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
    d->icons.clear();
    update();
}

void MapCanvas::place_icon(ObjectKind kind, int index, double x, double y) {
    if (index < 1 || index > line_limit) return;
    // A load has asked for a whole repaint already; one icon more repaints its
    // own region, and where it stood before.
    const bool own_region = !d->whole_update_asked;
    if (own_region) d->touch(kind, index);
    // The store holds the map at 100 %.
    d->icons.place(kind, index, block_to_twips_x(x, 1), block_to_twips_y(y, 1));
    if (own_region) d->touch(kind, index);
}

void MapCanvas::remove_icon(ObjectKind kind, int index) {
    if (!d->icons.find(kind, index)) return;
    if ((d->dragging || d->armed) && d->dragged.kind == kind) d->cancel_drag();
    d->touch(kind, index);
    d->icons.remove(kind, index);
}

void MapCanvas::move_icon_to_block(ObjectKind kind, int index, double x, double y) {
    if (!d->icons.find(kind, index)) return;
    d->touch(kind, index);
    d->icons.move(kind, index, block_to_twips_x(x, 1), block_to_twips_y(y, 1));
    d->touch(kind, index);
}

int MapCanvas::icon_count(ObjectKind kind) const { return d->icons.count(kind); }

QPointF MapCanvas::icon_position(ObjectKind kind, int index) const {
    const IconStore::Icon* ic = d->icons.find(kind, index);
    return ic ? d->twips_of(*ic) : QPointF();
}

bool MapCanvas::icon_visible(ObjectKind kind, int index) const {
    const IconStore::Icon* ic = d->icons.find(kind, index);
    return ic && ic->visible;
}

std::optional<std::pair<ObjectKind, int>> MapCanvas::icon_at(QPoint widget_point) const {
    return d->hit(widget_point);
}

QRect MapCanvas::icon_rect(ObjectKind kind, int index) const {
    const IconStore::Icon* ic = d->icons.find(kind, index);
    return ic ? d->rect_of(*ic) : QRect();
}

void MapCanvas::scroll_to_icon(ObjectKind kind, int index) {
    const IconStore::Icon* ic = d->icons.find(kind, index);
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
    const int left = d->icons.left(*ic, z);
    const int top = d->icons.top(*ic, z);
    centred(d->h, left, pic.width, view_area.width());
    centred(d->v, top, pic.height, view_area.height());
}

QPoint MapCanvas::map_to_widget(QPointF twips) const {
    return QPoint(to_pixel(twips.x() - d->origin_x()), to_pixel(twips.y() - d->origin_y()));
}

QPointF MapCanvas::widget_to_map(QPoint widget_point) const {
    return QPointF(widget_point.x() * twips_per_pixel + d->origin_x(),
                   widget_point.y() * twips_per_pixel + d->origin_y());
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
    if (s.kind != kind || s.index != index || !d->icons.find(kind, index)) return;
    if (!d->may_move(kind, index)) return;
    d->touch(kind, index);
    const QPointF stored = d->stored_twips(map_twips);
    d->icons.move(kind, index, stored.x(), stored.y());
    d->icons.bring_to_front(kind, index);
    d->touch(kind, index);
    d->ask_to_move(kind, index, MoveInput::drop);
}

void MapCanvas::set_kind_visible(ObjectKind kind, bool visible) {
    d->kind_shown[kind_slot(kind)] = visible;
    d->icons.set_kind_visible(kind, visible);
    update();
}

bool MapCanvas::kind_visible(ObjectKind kind) const { return d->kind_shown[kind_slot(kind)]; }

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
    d->view.zoom_factor = new_zoom_factor;
    d->relayout_for_zoom();
}

QScrollBar* MapCanvas::hscroll() const { return d->h; }
QScrollBar* MapCanvas::vscroll() const { return d->v; }

} // namespace morvex
