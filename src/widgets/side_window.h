#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

// Tool windows that the user keeps open while editing (Check Level, the
// script view) stand beside the main window, never over the map.
namespace morvex {

// The frame of a side window that would like `size` (its frame's size) beside
// the main window's frame `main`, within the screen's free `area`: on the
// right when it fits there, else on the left; when neither side holds its
// width it takes the wider side, down to `least_width`; only when even that
// side is narrower does it stand at the screen's edge on that side, over as
// little of the main window as it can. Its top is the main window's, moved up
// as far as it must to end on the screen, and it is never taller than the area.
QRect side_frame(const QRect& main, QSize size, const QRect& area, int least_width);

// Shows `tool`, a window of its own, beside `main`: call it instead of show().
// Each time it is shown it stands beside `main` (side_frame, on main's
// screen), until the user moves or sizes it: from then on it comes back where
// the user left it, kept in the settings under "<settings_key>/Geometry". A
// place kept for a screen that is no longer there is brought back onto a
// screen. A tool window already shown is only shown again.
void show_beside(QWidget& tool, QWidget& main, const QString& settings_key);

} // namespace morvex
