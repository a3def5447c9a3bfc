#pragma once

#include <QIcon>
#include <QStringList>

// An icon whose pictures stay in their files (or the program's resources) and
// are decoded each time one is asked for, instead of being kept decoded for as
// long as the icon lives. Each answer is the one a QIcon holding the same files
// gives; a window's icon is asked for when the window is first shown, so the
// large picture of a window icon costs nothing while the window stands.
namespace morvex {

QIcon file_icon(const QStringList& files);

} // namespace morvex
