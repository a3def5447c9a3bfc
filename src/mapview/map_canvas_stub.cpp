// Placeholder until the real canvas lands: keeps the interface linkable.
#include "map_canvas.h"

#include <QScrollBar>

namespace morvex {

// Reached through d and freed by the destructor; deleting it frees nothing that its raw pointers
// refer to.
struct MapCanvas::Impl {
    // Borrowed, and null until attach() is called: the canvas does not delete the document or the
    // level.
    MissionDocument* doc = nullptr;
    LevelState* level = nullptr;
    ViewState view;
    // Both bars are child widgets of the canvas, so Qt deletes them along with it.
    QScrollBar* h = nullptr;
    QScrollBar* v = nullptr;
};

MapCanvas::MapCanvas(QWidget* parent) : QWidget(parent), d(new Impl) {
    d->h = new QScrollBar(Qt::Horizontal, this);
    d->h->setObjectName("HScroll1");
    d->v = new QScrollBar(Qt::Vertical, this);
    d->v->setObjectName("VScroll1");
    // An explicit hide is needed: Qt shows a child along with its parent unless the child was
    // hidden by name.
    d->h->hide();
    d->v->hide();
    setFixedSize(512, 512);
}
MapCanvas::~MapCanvas() { delete d; }
// Replaces both pointers together without deleting the old ones; the view state keeps its values.
void MapCanvas::attach(MissionDocument* doc, LevelState* level) { d->doc = doc; d->level = level; }
// Hands out the live state, so a write through the reference takes effect at once but triggers no
// repaint by itself.
ViewState& MapCanvas::view() { return d->view; }
const ViewState& MapCanvas::view() const { return d->view; }
void MapCanvas::clear_icons() {}
void MapCanvas::place_icon(int, int, double, double) {}
void MapCanvas::remove_icon(int, int) {}
void MapCanvas::move_icon_to_block(int, int, double, double) {}
int MapCanvas::icon_count(int) const { return 0; }
QPointF MapCanvas::icon_position(int, int) const { return {}; }
bool MapCanvas::icon_visible(int, int) const { return false; }
std::optional<std::pair<int, int>> MapCanvas::icon_at(QPoint) const { return std::nullopt; }
void MapCanvas::select_object(int, int, Qt::MouseButton) {}
void MapCanvas::select_none() {}
void MapCanvas::set_kind_visible(int, bool) {}
void MapCanvas::set_grid_shown(bool) {}
void MapCanvas::set_background(const QImage&) {}
void MapCanvas::clear_background() {}
bool MapCanvas::has_background() const { return false; }
void MapCanvas::apply_zoom(int) {}
// Not null, since the constructor makes both bars.
QScrollBar* MapCanvas::hscroll() const { return d->h; }
QScrollBar* MapCanvas::vscroll() const { return d->v; }
bool MapCanvas::handle_window_key(int) { return false; }
void MapCanvas::paintEvent(QPaintEvent*) {}
void MapCanvas::mousePressEvent(QMouseEvent*) {}
void MapCanvas::mouseMoveEvent(QMouseEvent*) {}
void MapCanvas::mouseReleaseEvent(QMouseEvent*) {}
void MapCanvas::wheelEvent(QWheelEvent*) {}

} // namespace morvex
