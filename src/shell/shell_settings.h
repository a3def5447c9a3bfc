#pragma once


#include <QPoint>
#include <QString>

#include "app_state.h"

// The program's settings, stored under the application name "Morvex": the
// window position in twips, the folder that holds the pictures, and the four
// recent files.
namespace morvex {

// The folder of the program's pictures: the working directory when it holds an
// "images" folder, else the installed data folder, else the build tree's copy
// beside the executable. Falls back to the working directory.
QString find_install_dir();

// A picture path in the form the program keeps it ("\images\nyc.cmp.bmp", with
// backslashes) under the folder.
QString install_path(const QString& install_dir, const QString& relative);

// Stores the folder in "Install"/"InstallTo" when it differs from what is there.
void record_install_dir(const QString& folder);
QString stored_install_dir();

// "Startup"/"Left" and "Top" in twips; 0 (also empty) means centred on that axis.
struct StoredPosition {
    double left_twips = 0;
    double top_twips = 0;
};
StoredPosition stored_position();
void store_position(QPoint frame_top_left_pixels);

// "RecentFiles"/"File1".."File4"; empty text for a missing value.
QString stored_recent_file(int k);
void store_recent_file(int k, const QString& path);

// "View"/"OtherObjects": whether the map shows the objects of the other kinds
// (View > Objects > Other Objects); shown when nothing is stored.
bool stored_others_shown();
void store_others_shown(bool shown);

} // namespace morvex
