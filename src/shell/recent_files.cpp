/*
 * Moves paths through the recent-file table and keeps the menu's captions and visibility in step
 * with it. Stored values come in through one function; opening a file and choosing an entry each
 * reorder the table, refresh the menu and return the pairs to be stored. Nothing here writes the
 * settings itself.
 */
#include "recent_files.h"

#include "path_names.h"

namespace morvex {

void fill_recent_files(RecentFileTable& table, RecentMenu& menu,
                       const std::array<QString, recent_file_count + 1>& stored) {
    menu = RecentMenu{};
    for (int k = 1; k <= recent_file_count; ++k) {
        const QString& value = stored[static_cast<size_t>(k)];
        if (value.isEmpty()) continue;
        table[static_cast<size_t>(k)] = value;
        menu.captions[static_cast<size_t>(k)] = shown_path(value);
        menu.shown[static_cast<size_t>(k)] = true;
        menu.separator_shown = true;
    }
}

RecentStores add_opened_file(RecentFileTable& table, RecentMenu& menu, const QString& p) {
    // Runs from the bottom up so that a path is copied before its place is overwritten: with A, B,
    // C, D in 1..4 the loop leaves A, A, B, C, and D drops out.
    for (int k = recent_file_count; k >= 2; --k) {
        const auto i = static_cast<size_t>(k);
        if (!table[i - 1].isEmpty()) table[i] = table[i - 1];
        if (!table[i].isEmpty()) {
            menu.captions[i] = shown_path(table[i]);
            menu.shown[i] = true;
        }
    }
    table[1] = p;
    menu.captions[1] = shown_path(p);
    menu.shown[1] = true;
    menu.separator_shown = true;

    RecentStores stores{{1, p}};
    for (int k = 2; k <= recent_file_count; ++k)
        if (menu.shown[static_cast<size_t>(k)]) stores.emplace_back(k, table[static_cast<size_t>(k)]);
    return stores;
}

RecentStores move_entry_to_top(RecentFileTable& table, RecentMenu& menu, int n) {
    // A copy, because the shift below overwrites entry n first: for n = 3, entry 2 goes to 3, then
    // 1 to 2.
    const QString p = table[static_cast<size_t>(n)];
    for (int i = 0; i <= n - 1; ++i)
        table[static_cast<size_t>(n - i)] = table[static_cast<size_t>(n - i - 1)];
    table[1] = p;
    for (int k = 1; k <= recent_file_count; ++k) {
        const auto i = static_cast<size_t>(k);
        if (table[i].isEmpty()) continue;
        menu.captions[i] = QStringLiteral("&%1 %2").arg(k).arg(shown_path(table[i]));
        menu.shown[i] = true;
    }
    menu.separator_shown = true;

    RecentStores stores{{1, p}};
    for (int k = 2; k <= recent_file_count; ++k)
        if (menu.shown[static_cast<size_t>(k)]) stores.emplace_back(k, table[static_cast<size_t>(k)]);
    return stores;
}

} // namespace morvex
