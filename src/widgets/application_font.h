#pragma once

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace morvex {

// Every window and dialog of the program is laid out for Arial 8.25 points, so
// the program sets it once for the whole application instead of taking the
// desktop's font. fontconfig gives Liberation Sans, which has Arial's metrics,
// where Arial itself is not installed.
inline QFont application_font() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    return font;
}

inline void use_application_font() {
#ifdef _WIN32
    // Windows has Arial; a Windows program under Wine, or on the offscreen
    // platform with Liberation's folder, may not.
    if (!QFontDatabase::hasFamily(QStringLiteral("Arial")))
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
#endif
    QApplication::setFont(application_font());
}

} // namespace morvex
