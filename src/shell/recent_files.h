#pragma once

#include <array>
#include <utility>
#include <vector>

#include <QString>

#include "app_state.h"

// The File menu's four recent-file entries and the rules that move paths
// through them. Entries and captions are numbered 1..4; index 0 is unused in
// the menu and always empty in the table.
namespace morvex {

struct RecentMenu {
    std::array<QString, recent_file_count + 1> captions;
    std::array<bool, recent_file_count + 1> shown{};
    bool separator_shown = false;
};

// (k, path) pairs to store as "RecentFiles"/"File" + k.
using RecentStores = std::vector<std::pair<int, QString>>;

// A fresh menu shows no entry; each non-empty stored value k fills table entry
// k and shows menu entry k with the bare path. Empty values leave the table alone.
void fill_recent_files(RecentFileTable& table, RecentMenu& menu,
                       const std::array<QString, recent_file_count + 1>& stored);

// Open: every entry moves down one place and p goes on top, bare captions.
// A path already in the list is not looked for; it simply appears twice.
RecentStores add_opened_file(RecentFileTable& table, RecentMenu& menu, const QString& p);

// Choosing entry n: entries 1..n-1 move down, its path goes on top, and every
// caption becomes "&k path" so the number is the entry's access key.
RecentStores move_entry_to_top(RecentFileTable& table, RecentMenu& menu, int n);

} // namespace morvex
