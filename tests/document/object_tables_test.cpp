#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "object_tables.h"

namespace morvex {
namespace {

// The tables as plain lists, every shift written into every entry at once.
struct PlainTables {
    ObjectTables::Lists lists;

    void shift(int from, int to, int delta) {
        for (auto& list : lists)
            for (int& line : list) line += line >= from && line <= to ? delta : 0;
    }
    std::vector<std::pair<ObjectKind, int>> entries_on(int line) const {
        std::vector<std::pair<ObjectKind, int>> found;
        for (ObjectKind kind : object_kinds) {
            const auto& list = lists[kind_slot(kind)];
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i] == line) found.emplace_back(kind, static_cast<int>(i) + 1);
        }
        return found;
    }
};

void expect_same(const ObjectTables& tables, const PlainTables& plain, int top_line, const std::string& step) {
    SCOPED_TRACE(step);
    for (ObjectKind kind : object_kinds) {
        const auto& list = plain.lists[kind_slot(kind)];
        ASSERT_EQ(tables.count(kind), static_cast<int>(list.size()));
        for (size_t i = 0; i < list.size(); ++i)
            ASSERT_EQ(tables.line_of(kind, static_cast<int>(i) + 1), list[i]) << "entry " << i + 1;
    }
    for (int line = -2; line <= top_line; ++line) ASSERT_EQ(tables.entries_on(line), plain.entries_on(line)) << line;
}

// Random shifts, entries added and taken out, whole lists asked for and
// copies taken on the way: every entry names what the plain lists name after
// each step, however the shifts have piled up (past the counts at which the
// tables bring their entries up to date, and short of them).
TEST(ObjectTables, FollowTheLinesAsPlainListsDo) {
    constexpr int top_line = 90;
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        ObjectTables tables;
        PlainTables plain;
        // A loaded level: entries in file order.
        ObjectTables::Lists loaded;
        for (int line = 3; line < 60; ++line) loaded[static_cast<size_t>(pick(0, 2))].push_back(line);
        tables = ObjectTables(loaded);
        plain.lists = loaded;
        // Seeds 1-4 never ask for a whole list, so that only the tables' own limits settle them.
        const bool ask_lists = seed > 4;
        for (int step = 0; step < 400; ++step) {
            const ObjectKind kind = object_kinds[static_cast<size_t>(pick(0, 2))];
            const int count = tables.count(kind);
            std::string done;
            switch (pick(0, 8)) {
            case 0:
            case 1: {
                const int from = pick(1, top_line), delta = pick(1, 4);
                tables.shift_from(from, delta);
                plain.shift(from, 1 << 30, delta);
                done = "shift_from " + std::to_string(from) + " +" + std::to_string(delta);
                break;
            }
            case 2: {
                // A removal: line p goes, the lines up to `last` close up.
                const int p = pick(1, top_line), last = pick(p, top_line);
                tables.shift_range(p + 1, last, -1);
                plain.shift(p + 1, last, -1);
                done = "removal at " + std::to_string(p) + " up to " + std::to_string(last);
                break;
            }
            case 3: {
                const int from = pick(1, top_line), to = pick(from, top_line), delta = pick(-3, 3);
                tables.shift_range(from, to, delta);
                plain.shift(from, to, delta);
                done = "shift_range " + std::to_string(from) + ".." + std::to_string(to) + " " + std::to_string(delta);
                break;
            }
            case 4:
            case 5: {
                const int index = pick(1, count + 1), line = pick(1, top_line);
                tables.insert_entry(kind, index, line);
                auto& list = plain.lists[kind_slot(kind)];
                list.insert(list.begin() + (index - 1), line);
                done = "insert_entry " + std::to_string(index) + " on " + std::to_string(line);
                break;
            }
            case 6: {
                if (count == 0) continue;
                const int index = pick(1, count);
                tables.erase_entry(kind, index);
                auto& list = plain.lists[kind_slot(kind)];
                list.erase(list.begin() + (index - 1));
                done = "erase_entry " + std::to_string(index);
                break;
            }
            case 7: {
                // Openings in one series, counted on the lines before any of them.
                std::vector<std::pair<int, int>> steps;
                for (int from = pick(1, 30); from <= top_line && steps.size() < 3; from += pick(1, 30))
                    steps.emplace_back(from, pick(0, 3));
                tables.shift_steps(steps);
                for (auto it = steps.rbegin(); it != steps.rend(); ++it) plain.shift(it->first, 1 << 30, it->second);
                done = "shift_steps";
                break;
            }
            case 8:
                if (ask_lists) {
                    ASSERT_EQ(tables.lists(), plain.lists);
                    done = "lists";
                } else {
                    ObjectTables copy = tables;
                    tables = copy;
                    done = "copy";
                }
                break;
            }
            expect_same(tables, plain, top_line + 60, std::to_string(step) + ": " + done);
            if (HasFatalFailure()) return;
        }
        EXPECT_EQ(tables.lists(), plain.lists);
        EXPECT_TRUE(tables == ObjectTables(plain.lists));
    }
}

// A delete taken back and done again, as Undo and Redo do it many times over:
// the entry put back on the restored line is found on it, the line the entry
// left names nothing, and the tables stay equal to the plain lists.
TEST(ObjectTables, DeleteUndoneAndRedoneFindsTheRestoredEntry) {
    ObjectTables tables(ObjectTables::Lists{{{4, 5, 6, 7}, {9}}});
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        // Delete car 2 on line 5: its entry goes, lines 6..9 move up.
        ASSERT_EQ(tables.entries_on(5), (std::vector<std::pair<ObjectKind, int>>{{ObjectKind::parked_car, 2}}));
        tables.erase_entry(ObjectKind::parked_car, 2);
        tables.shift_range(6, 9, -1);
        // Car 3 moved up onto line 5 and is car 2 now.
        EXPECT_EQ(tables.entries_on(5), (std::vector<std::pair<ObjectKind, int>>{{ObjectKind::parked_car, 2}}));
        EXPECT_EQ(tables.line_of(ObjectKind::powerup, 1), 8);
        // Undo: the line comes back, then the entry on it.
        tables.shift_range(5, 8, 1);
        tables.insert_entry(ObjectKind::parked_car, 2, 5);
        ASSERT_EQ(tables.entries_on(5), (std::vector<std::pair<ObjectKind, int>>{{ObjectKind::parked_car, 2}}));
        EXPECT_EQ(tables.entries_on(6), (std::vector<std::pair<ObjectKind, int>>{{ObjectKind::parked_car, 3}}));
    }
    EXPECT_EQ(tables.lists(), (ObjectTables::Lists{{{4, 5, 6, 7}, {9}}}));
}

} // namespace
} // namespace morvex
