#pragma once

// Pictures rendered from the game's own city map files, for the map view's
// background. The editor keeps them in the user's data folder under the names
// of the pictures it ships ("nyc.cmp.bmp", ...) and prefers them to those.
#include <optional>

#include <QImage>
#include <QString>

#include "pixel_buffer.h"

namespace morvex {

// The picture name for one of the game's three city map files, in any letter
// case, with or without a folder and surrounding spaces (the mission file
// writes " nyc.cmp"): "nyc.cmp.bmp", "sanb.cmp.bmp" or "miami.cmp.bmp".
// Nothing for any other name.
std::optional<QString> city_picture_name(const QString& cmp_file_name);

// QStandardPaths::AppLocalDataLocation + "/images/": where rendered pictures live.
QString user_city_picture_folder();

// The rendered picture of that name in `folder` when one has been made. Only
// the name's last part counts, so the editor's own picture paths
// ("\images\nyc.cmp.bmp") can be passed as they are.
std::optional<QString> user_city_picture(const QString& picture_name,
                                         const QString& folder = user_city_picture_folder());

// The picture as a QImage of its own (Format_RGB32), for drawing.
QImage city_picture_image(const PixelBuffer& picture);

struct CityPictureImport {
    QImage picture;     // the rendered picture; null on failure
    QString saved_path; // where it was stored; empty for a map not named as one of the game's
    QString error;      // what went wrong; empty on success

    bool ok() const { return error.isEmpty(); }
};

// Reads a city map file and renders it. For NYC.CMP, SANB.CMP and MIAMI.CMP the
// picture is also stored in `folder` (made when missing) under its picture name,
// so later sessions find it with `user_city_picture`.
CityPictureImport import_city_map_picture(const QString& cmp_path,
                                          const QString& folder = user_city_picture_folder());

} // namespace morvex
