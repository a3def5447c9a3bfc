#pragma once

#include <array>
#include <string>

#include <QApplication>
#include <QDir>
#include <QString>

#include "object_kind.h"
#include "path_names.h"

// What the main window's files (building, file, view and edit commands) share.
namespace morvex::window_parts {

inline const QString nyc_picture = QStringLiteral("\\images\\nyc.cmp.bmp");
inline const QString sanb_picture = QStringLiteral("\\images\\sanb.cmp.bmp");
inline const QString miami_picture = QStringLiteral("\\images\\miami.cmp.bmp");

// The Objects menu's kind items in menu order, with their object kinds.
struct KindItem {
    const char* name;
    ObjectKind kind;
};
constexpr std::array<KindItem, kind_count> kind_items = {{{"parked_objects_view_menu", ObjectKind::parked_car},
                                                          {"future_objects_view_menu", ObjectKind::future_car},
                                                          {"powerups_objects_view_menu", ObjectKind::powerup},
                                                          {"players_objects_view_menu", ObjectKind::player},
                                                          {"triggers_objects_view_menu", ObjectKind::trigger}}};

// Reading, loading and inserting show the hourglass; saving, closing and
// deleting the arrow with the hourglass. The pointer is normal again when the
// command ends, and the prompts show it normal over their messages.
class BusyPointer {
public:
    explicit BusyPointer(Qt::CursorShape shape) { QApplication::setOverrideCursor(shape); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

// A name's bytes and the QString form the windows hold (path_names.h). On
// Windows the bytes are UTF-8, in the system's own form (C:\Games\Mission.ini),
// which the caption and the messages then show.
inline QString from_path(const std::string& path) { return path_text(path); }
#ifdef _WIN32
inline std::string to_path(const QString& path) { return path_bytes(QDir::toNativeSeparators(path)); }
#else
inline std::string to_path(const QString& path) { return path_bytes(path); }
#endif

} // namespace morvex::window_parts
