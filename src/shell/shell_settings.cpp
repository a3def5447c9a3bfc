#include "shell_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

#include "path_names.h"
#include "script_format.h"
#include "window_units.h"

namespace morvex {

namespace {

// The system's own place for the user's settings of "Morvex": a file under
// ~/.config on Linux, the registry on Windows. (The default format is the
// native one; the tests make it a file in a folder of their own.)
QSettings store() {
    return QSettings(QSettings::defaultFormat(), QSettings::UserScope, QStringLiteral("Morvex"),
                     QStringLiteral("Morvex"));
}

QString read(const QString& key) { return store().value(key).toString(); }

bool holds_images(const QString& folder) { return QDir(folder).exists(QStringLiteral("images")); }

} // namespace

QString find_install_dir() {
    const QString cwd = QDir::currentPath();
    if (holds_images(cwd)) return cwd;
    const QString app_dir = QCoreApplication::applicationDirPath();
    const QString installed = QDir::cleanPath(app_dir + QStringLiteral("/../share/morvex2"));
    if (holds_images(installed)) return installed;
    if (holds_images(app_dir)) return app_dir;
    return cwd;
}

QString install_path(const QString& install_dir, const QString& relative) {
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::toNativeSeparators(install_dir + rel);
}

void record_install_dir(const QString& folder) {
    if (read(QStringLiteral("Install/InstallTo")) != folder)
        store().setValue(QStringLiteral("Install/InstallTo"), folder);
}

QString stored_install_dir() { return read(QStringLiteral("Install/InstallTo")); }

StoredPosition stored_position() {
    StoredPosition p;
    p.left_twips = numeric_value(read(QStringLiteral("Startup/Left")).toStdString());
    p.top_twips = numeric_value(read(QStringLiteral("Startup/Top")).toStdString());
    return p;
}

void store_position(QPoint frame_top_left_pixels) {
    QSettings s = store();
    const long long left = static_cast<long long>(frame_top_left_pixels.x() * twips_per_pixel);
    const long long top = static_cast<long long>(frame_top_left_pixels.y() * twips_per_pixel);
    s.setValue(QStringLiteral("Startup/Left"), QString::number(left));
    s.setValue(QStringLiteral("Startup/Top"), QString::number(top));
}

// A name whose bytes are UTF-8 is stored as text; any other is stored as the
// bytes themselves, which the settings keep as they are.
QString stored_recent_file(int k) {
    const QVariant value = store().value(QStringLiteral("RecentFiles/File%1").arg(k));
    if (value.typeId() == QMetaType::QByteArray) return path_text(value.toByteArray().toStdString());
    return value.toString();
}

void store_recent_file(int k, const QString& path) {
    const QString key = QStringLiteral("RecentFiles/File%1").arg(k);
    if (is_utf8_path(path)) store().setValue(key, path);
    else store().setValue(key, QByteArray::fromStdString(path_bytes(path)));
}

bool stored_others_shown() { return read(QStringLiteral("View/OtherObjects")) != QStringLiteral("0"); }
void store_others_shown(bool shown) {
    store().setValue(QStringLiteral("View/OtherObjects"), shown ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace morvex
