#pragma once

#include <optional>
#include <utility>

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QWidget>

#include "document_session.h"
#include "level.h"
#include "map_geometry.h"
#include "other_objects.h"

class QScrollBar;

namespace morvex {
class OtherObjectsTracker;
}

namespace morvex {

// The main window's client area: the background picture, the grid with its
// labels, the edge lines, the grey panels and scroll bars of the zoomed view and
// one icon per object, all painted by this one widget. It is 512 x 512 pixels.
//
// The canvas also carries what the user does on the map with the mouse and the
// arrow keys: selecting an icon, dragging it, moving it with the keys. For those
// it asks the attached session to move the object; it writes no line itself.
// A drag starts only once the pointer has gone QApplication::startDragDistance()
// from the press; less is a click that only selects. Resting the pointer shows
// what lies under it in a tooltip: the object and its line, or the block.
class MapCanvas : public QWidget {
    Q_OBJECT
public:
    explicit MapCanvas(QWidget* parent = nullptr);
    ~MapCanvas() override;

    // The session whose level the icons stand for. The canvas follows it: a
    // level made anew gets new icons, an object added, removed or moved gets
    // its icon added, removed or moved, and showObject selects the object and
    // scrolls to it. A drop or an arrow move asks it to move the object.
    void attach(DocumentSession* session);
    // The canvas as a fresh one starts: 100 %, the grid on, no background,
    // every kind shown, no icons, nothing selected.
    void reset_view();

    ViewState& view();
    const ViewState& view() const;

    // -- Icons. Index is 1-based within the kind, as in object_tables, and no
    // more than line_limit (a file has no more object lines).
    void clear_icons();
    // Creates icon `index` of the kind (index = count + 1), puts it at block (x, y)
    // at the current zoom, shows it and brings it to the top of the stack;
    // repaints its region unless the whole canvas is waiting to be painted.
    void place_icon(ObjectKind kind, int index, double x, double y);
    // Removes the icon; later icons of the kind move up one index.
    void remove_icon(ObjectKind kind, int index);
    // Moves the icon's top-left corner to block (x, y) at the current zoom.
    void move_icon_to_block(ObjectKind kind, int index, double x, double y);
    int icon_count(ObjectKind kind) const;
    QPointF icon_position(ObjectKind kind, int index) const; // map-plane twips
    bool icon_visible(ObjectKind kind, int index) const;
    // (kind, index) of the top-most visible icon under a point of the widget.
    std::optional<std::pair<ObjectKind, int>> icon_at(QPoint widget_point) const;
    // The widget pixels the icon covers in the current view (empty when there is
    // no such icon).
    QRect icon_rect(ObjectKind kind, int index) const;
    // When zoomed, scrolls the view so that the icon lies inside it, centred as
    // far as the bars go; nothing when it is in view already.
    void scroll_to_icon(ObjectKind kind, int index);
    // A map-plane position (twips) in widget pixels under the current view, and back.
    QPoint map_to_widget(QPointF twips) const;
    QPointF widget_to_map(QPoint widget_point) const;

    // -- Selection (LevelState::selection of the attached level).
    void select_object(ObjectKind kind, int index, Qt::MouseButton button);
    void select_none();
    // The end of a drag over the map picture: the icon's top-left corner goes to
    // `map_twips` unsnapped, comes to the front, and the session is asked to
    // give the object's line the block there. An object whose line has no
    // co-ordinates to rewrite stays where it is (see moveRefused).
    void drop_object(ObjectKind kind, int index, QPointF map_twips);

    // -- Objects of the other kinds (doors, phones, peds, ...): a marker each,
    // under the icons, from the tracker's table. A click selects one (and
    // no icon), a drag or an arrow key asks the tracker to move it.
    void attach_other_objects(OtherObjectsTracker* tracker);
    void set_others_visible(bool visible);
    bool others_visible() const;
    // The selected object of another kind; none while an icon is selected.
    std::optional<OtherObject> selected_other() const;
    void select_other(int line, Qt::MouseButton button);
    // The marker's widget pixels in the current view (empty when no object
    // of another kind is on that line).
    QRect marker_rect(int line) const;
    // When zoomed, scrolls the view so that the marker on `line` lies inside
    // it, as scroll_to_icon does for an icon.
    void scroll_to_other(int line);

    // -- View menu.
    void set_kind_visible(ObjectKind kind, bool visible); // also brings the kind's icons to the front
    // What set_kind_visible last said about the kind (true at the start). A zoom
    // or a scroll shows the kind's icons again only when it is true.
    bool kind_visible(ObjectKind kind) const;
    void set_grid_shown(bool shown);
    void set_background(const QImage& picture);    // stretched over the map
    void clear_background();
    bool has_background() const;
    // Steps 3 to 7 of a zoom command: back to the top-left corner, new bar
    // ranges, zoom_factor, relayout. The caller clears the selection first and
    // skips this when the zoom is already the checked one.
    void apply_zoom(int new_zoom_factor);

    QScrollBar* hscroll() const; // objectName "HScroll1"
    QScrollBar* vscroll() const; // objectName "VScroll1"

    // The main window's key preview hands every key here first. Returns true
    // when the key was an arrow key that moved the selected object. The window
    // must still let the key go on to the focused control: a focused scroll bar
    // moves the object a second time.
    bool handle_window_key(int key);

signals:
    // After select_object: the Edit items for a selection become available;
    // with the right button the window opens its pop-up at `global_pos`.
    void objectSelected(ObjectKind kind, int index, Qt::MouseButton button, QPoint global_pos);
    // After select_other: the object of another kind on `line` is selected.
    void otherSelected(int line, Qt::MouseButton button, QPoint global_pos);
    // After select_none: Delete and Properties become unavailable.
    void selectionCleared();
    // A drop or an arrow key would have moved an object whose line has no
    // " (" ... ")" to write the co-ordinates into; the object stayed where it
    // was. `reason` is the message for the user: it comes once per object
    // while its icon lasts (a level load places new icons).
    void moveRefused(ObjectKind kind, int index, const QString& reason);
    // A double click on an icon, after its press selected it.
    void objectDoubleClicked(ObjectKind kind, int index);
    // A double click on a marker where no icon lies over it, after its press selected it.
    void otherDoubleClicked(int line);

protected:
    // Tooltips: the object under the pointer, or the block.
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Icons for every object of the attached level, in the order of their lines.
    void place_icons_from_level();

    struct Impl;
    Impl* d;
};

} // namespace morvex
