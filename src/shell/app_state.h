#pragma once

#include <string>

#include <array>

#include <QString>

namespace morvex {

class Prompts;

// The recent-file table. Entry 0 is always empty: choosing entry n moves
// entries 0..n-1 down one place, which empties entry 1 before it gets the path.
constexpr int recent_file_count = 4;
using RecentFileTable = std::array<QString, recent_file_count + 1>;

// What the program keeps for the whole run besides the document, the level and
// the view: it survives every rebuild of the main window.
struct AppState {
    QString app_title = QStringLiteral("Morvex2");
    QString install_dir;
    // The whole command line, arguments joined by spaces: one path, no options,
    // as the bytes the system gave (a name need not be valid UTF-8).
    std::string command_line;
    bool command_line_used = false;
    // The level chosen in the chooser, loaded when the main window next becomes active.
    QString pending_level;
    RecentFileTable recent_files;
    // Set by ask_to_save just before it runs Save As; a cancelled Save As clears it.
    bool save_as_pending = false;
    Prompts* prompts = nullptr;
};

} // namespace morvex
