#pragma once

#include <QRect>
#include <QString>

#include "window_units.h"

// The program's fixed dialogs are laid out in twips, child by child.
namespace morvex {

// A child's frame given in twips, in whole pixels.
inline QRect twips_rect(int left, int top, int width, int height) {
    return QRect(px(left), px(top), px(width), px(height));
}

// A new child of `parent` named `name` (as tests find it) at `geometry`.
template <typename W>
W* placed(QWidget* parent, const char* name, QRect geometry) {
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

} // namespace morvex
