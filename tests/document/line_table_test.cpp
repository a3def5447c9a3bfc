// The line table's store: what edits leave behind in it, and texts that come
// from the table itself.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "line_table.h"

namespace morvex {
namespace {

std::string text_of_length(size_t n, char c) { return std::string(n, c); }

TEST(LineTable, TextsAnEditReplacedDoNotPileUp) {
    LineTable table(1000);
    for (int i = 0; i < 1000; ++i) table.set(i, "line " + std::to_string(i));
    const size_t settled = table.memory_bytes();
    // Every line replaced a thousand times over: the dead texts are let go
    // once they outweigh the live ones.
    for (int round = 0; round < 1000; ++round)
        for (int i = 0; i < 1000; i += 7) table.set(i, text_of_length(static_cast<size_t>(round % 40 + 1), 'x'));
    EXPECT_LT(table.memory_bytes(), settled + 4 * 64 * 1024);
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(table[i], i % 7 ? "line " + std::to_string(i) : text_of_length(999 % 40 + 1, 'x')) << i;
}

TEST(LineTable, ATextTakenFromTheTableItselfIsCopiedWhole) {
    // Each line is set from the one before it, whose bytes lie in the store
    // that the set grows or rebuilds (the sanitizer build rebuilds it at
    // every set of a small table, so a text read from the old store fails there).
    LineTable table(200);
    const std::string text = text_of_length(3000, 'z') + "end";
    table.set(1, text);
    for (int i = 2; i < 200; ++i) table.set(i, table[i - 1]);
    for (int i = 1; i < 200; i += 33) EXPECT_EQ(table[i], text) << i;
    table.set(199, table[199].substr(10));
    EXPECT_EQ(table[199], text.substr(10));
}

// Many lines set in one write, round after round, as a renumbering and its
// Undo write them: each line gets its own bytes of the batch, the other
// entries keep theirs, and the texts written over are let go as set() lets
// them go, whether the batch's bytes are copied or handed over.
TEST(LineTable, ABatchOfLinesTakesEachItsOwnBytes) {
    LineTable table(3000);
    for (int i = 1; i < 3000; ++i) table.set(i, "line " + std::to_string(i));
    const size_t settled = table.memory_bytes();
    std::vector<std::string> expected(3000);
    for (int i = 1; i < 3000; ++i) expected[static_cast<size_t>(i)] = "line " + std::to_string(i);
    for (int round = 0; round < 200; ++round) {
        std::string text;
        std::vector<LineText> lines;
        for (int i = 1 + round % 3; i < 3000; i += 3) {
            // Every fourth line of the batch emptied, the others of lengths that vary.
            const std::string t = lines.size() % 4 == 3 ? "" : text_of_length(static_cast<size_t>(i % 17 + round % 5), static_cast<char>('a' + round % 26));
            lines.push_back({i, static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(t.size())});
            text += t;
            expected[static_cast<size_t>(i)] = t;
        }
        // Every other round the batch's bytes are handed over, as a
        // renumbering hands its texts over: the store takes them whole when
        // it holds no added texts (after each rebuild), else copies them.
        if (round % 2 == 0) {
            table.set_lines(lines, text);
        } else {
            ByteStore bytes;
            bytes.append(text);
            table.set_lines(lines, std::move(bytes));
        }
    }
    for (int i = 1; i < 3000; ++i) ASSERT_EQ(table[i], expected[static_cast<size_t>(i)]) << i;
    EXPECT_LT(table.memory_bytes(), settled + 4 * 64 * 1024);
    // A batch whose text is the table's own bytes: the store it lies in may be rebuilt under it.
    table.set(5, "fifth line");
    const std::string whole(table[5]);
    const auto length = static_cast<std::uint32_t>(whole.size());
    table.set_lines(std::vector<LineText>{{7, 0, length}, {8, 1, length - 1}}, table[5]);
    EXPECT_EQ(table[7], whole);
    EXPECT_EQ(table[8], whole.substr(1));
}

// A batch swapped in hands back where the lines' texts lay, kept with no
// copy, and swapping those back gives every line its text again: at once when
// the table's stores are those the texts were kept from (entries only), and
// by a copy when edits since rebuilt the store, which the kept texts outlive.
TEST(LineTable, SwappedTextsComeBackWholeWithOrWithoutARebuildBetween) {
    for (const bool rebuilt_between : {false, true}) {
        LineTable table(2000);
        for (int i = 1; i < 2000; ++i) table.set(i, "line " + std::to_string(i));
        const LineTable before = table;
        std::vector<LineText> places;
        ByteStore text;
        for (int i = 2; i < 2000; i += 2) {
            const std::string t = i % 10 == 0 ? "" : "new text of " + std::to_string(i);
            places.push_back({i, static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(t.size())});
            text.append(t);
        }
        LineTable::KeptTexts old = table.swap_texts(places, std::move(text));
        const LineTable after = table;
        EXPECT_EQ(table[4], "new text of 4");
        EXPECT_EQ(table[10], "");
        EXPECT_EQ(table[3], "line 3");
        if (rebuilt_between) {
            // Lines set again and again until the store is rebuilt, then put back.
            for (int round = 0; round < 200; ++round) table.set(1999, text_of_length(1000, 'q'));
            table.set(1999, after[1999]);
        }
        old = table.swap_texts(places, LineTable::KeptTexts(old));
        EXPECT_TRUE(table == before) << rebuilt_between;
        old = table.swap_texts(places, LineTable::KeptTexts(old));
        EXPECT_TRUE(table == after) << rebuilt_between;
    }
}

TEST(LineTable, MovesCopiesAndComparisonsSeeTextsNotPlaces) {
    LineTable table(10);
    for (int i = 1; i <= 5; ++i) table.set(i, "L" + std::to_string(i));
    table.move(2, 4, 3); // 2..5 down one place: entry 2 keeps "L2" until set
    table.set(2, "new");
    const LineTable copy = table;
    EXPECT_TRUE(copy == table);
    const std::vector<std::string> expected{"L1", "new", "L2", "L3", "L4", "L5"};
    EXPECT_EQ(copy.texts(1, 7), expected);
    table.set(3, "other");
    EXPECT_FALSE(copy == table);
    EXPECT_EQ(copy[3], "L2");
}

TEST(LineTable, AnEmptiedTableGivesItsStoreBack) {
    LineTable table(100);
    for (int i = 0; i < 100; ++i) table.set(i, text_of_length(100000, 'y'));
    EXPECT_GT(table.memory_bytes(), 10'000'000u);
    // A fresh table moved in lets the old store go, though a short string
    // moved onto a long one would keep the long one's buffer.
    table = LineTable(100);
    EXPECT_LT(table.memory_bytes(), 100'000u);
}

TEST(LineTable, AFillEmptiesTheEntriesAboveItsLinesAndKeepsNothingAfterThem) {
    LineTable table(8);
    for (int i = 1; i <= 6; ++i) table.set(i, "old " + std::to_string(i));
    LineTable::Fill fill(table, 64);
    fill.bytes().append("one\r\ntwo\r\nthe rest of a chunk");
    fill.line(1, 0, 3);
    fill.line(2, 5, 3);
    fill.finish(2);
    const std::vector<std::string> expected{"one", "two", "", "", "", "", ""};
    EXPECT_EQ(table.texts(1, 8), expected);
    EXPECT_EQ(table.high_water(), 2);
    EXPECT_LT(table.memory_bytes(), 8 * 8 + 64 + 64 * 1024u);
}

// The high-water mark may only lie above the last entry holding a text, never
// below it: a walk that stops there would miss the line.
TEST(LineTable, NoTextLiesAboveTheHighWaterMark) {
    struct Case {
        const char* name;
        std::function<void(LineTable&)> edit;
    };
    const std::vector<Case> cases = {
        {"set", [](LineTable& t) { t.set(9, "nine"); }},
        {"set empty", [](LineTable& t) { t.set(15, ""); }},
        {"moved up past it", [](LineTable& t) { t.move(2, 10, 5); }},
        {"moved up from below it", [](LineTable& t) { t.move(1, 2, 12); }},
        {"moved down", [](LineTable& t) { t.move(4, 10, 1); }},
        {"moved up from above it", [](LineTable& t) { t.move(8, 4, 14); }},
    };
    for (const Case& c : cases) {
        LineTable table(20);
        for (int i = 1; i <= 5; ++i) table.set(i, "line " + std::to_string(i));
        c.edit(table);
        int last = 0;
        for (int i = 0; i < table.size(); ++i)
            if (!table[i].empty()) last = i;
        EXPECT_GE(table.high_water(), last) << c.name;
    }
}

} // namespace
} // namespace morvex
