#pragma once

#include <string>
#include <string_view>

#include <QString>

// The file's lines are bytes. A window shows them as Latin-1, one character a
// byte, and writes what a box holds back the same way, so that a byte the
// editor did not change is written back as it was read, and a character typed
// into a box is one byte of the file. A character beyond Latin-1 becomes '?'.
namespace morvex {

inline QString shown(std::string_view bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

inline std::string bytes_of(const QString& text) { return text.toLatin1().toStdString(); }

} // namespace morvex
