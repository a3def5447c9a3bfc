/*
 * Imports a city map as a background picture and finds such pictures again later. An import reads
 * the map, renders it, copies the pixels into an image and, for three known map names, writes a
 * file to the user's folder. Import and lookup meet through the file name alone, so both must be
 * given the same folder.
 */
#include "city_picture.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "city_map.h"
#include "city_map_render.h"
#include "picture_file.h"

namespace morvex {

namespace {

// The last part of a path written with either separator: the editor keeps its
// picture paths in the "\images\nyc.cmp.bmp" form, mission files name maps
// bare, and a file dialog gives a native path.
QString file_part(const QString& path) {
    const QString trimmed = path.trimmed();
    // lastIndexOf gives -1 for a separator that is absent, so the larger index is the last
    // separator of either sort. With neither, cut + 1 is 0 and the whole name stays.
    const qsizetype cut = std::max(trimmed.lastIndexOf(u'/'), trimmed.lastIndexOf(u'\\'));
    return trimmed.mid(cut + 1);
}

// A path as the core's files take it: the system's bytes, UTF-8 on Windows.
std::string path_bytes(const QString& path) {
#ifdef _WIN32
    return QDir::toNativeSeparators(path).toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

} // namespace

std::optional<QString> city_picture_name(const QString& cmp_file_name) {
    // Lower case makes "NYC.CMP" and "nyc.cmp" share one stored picture, even where file names are
    // case-sensitive.
    const QString name = file_part(cmp_file_name).toLower();
    if (name == u"nyc.cmp" || name == u"sanb.cmp" || name == u"miami.cmp") return name + ".bmp";
    return std::nullopt;
}

QString user_city_picture_folder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/images/";
}

std::optional<QString> user_city_picture(const QString& picture_name, const QString& folder) {
    const QString name = file_part(picture_name);
    if (name.isEmpty()) return std::nullopt;
    const QString path = QDir::toNativeSeparators(QDir(folder).filePath(name));
    if (QFileInfo(path).isFile()) return path;
    return std::nullopt;
}

QImage city_picture_image(const PixelBuffer& picture) {
    const QImage view(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width,
                      picture.height, qsizetype(picture.width) * 4, QImage::Format_RGB32);
    // The view only borrows the buffer's pixels; the copy owns its own and stays valid once the
    // buffer is gone.
    return view.copy();
}

CityPictureImport import_city_map_picture(const QString& cmp_path, const QString& folder) {
    CityPictureImport result;
    const CityMapRead read = read_city_map(path_bytes(cmp_path));
    if (!read) {
        result.error = QString::fromStdString(read.error);
        return result;
    }
    const PixelBuffer picture = render_city_map(*read.map);
    // Set before the name check, so a map of another name still returns its picture, with no saved
    // path and no error.
    result.picture = city_picture_image(picture);
    const auto name = city_picture_name(QFileInfo(cmp_path).fileName());
    if (!name) return result;
    // mkpath also succeeds when the folder already exists, so repeated imports pass here.
    if (!QDir().mkpath(folder)) {
        result.error = "cannot make the folder " + folder;
        return result;
    }
    const QString path = QDir(folder).filePath(*name);
    if (!write_picture_file(picture, path_bytes(path))) {
        result.error = "cannot write " + path;
        return result;
    }
    result.saved_path = QDir::toNativeSeparators(path);
    return result;
}

} // namespace morvex
