/*
 * Sets up a script window over a hand-made level for the window tests. The fake level answers the
 * window's questions from maps that a test fills in directly, so links, uses and numbers are
 * whatever the test says and are not worked out from the text. The fixture loads an eleven-line
 * file, marks one good and one broken link, and shows the window before each test. Its helpers
 * turn a line or link into a mouse click at the place where the window draws it.
 */
#pragma once

// A script window over a small fake level whose links are given by hand, so
// that the window's own behaviour is tested apart from the reference model.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "level.h"
#include "script_window.h"

namespace morvex::test {

struct FakeLink {
    int begin, end;
    std::vector<int> targets;
};

class FakeLevel : public ScriptLevel {
public:
    MissionDocument doc;
    int first = 2, last = 0;
    int program_from = 0;
    std::map<int, std::vector<FakeLink>> links;
    std::map<int, std::vector<LineListRow>> uses;
    std::map<long long, std::vector<LineListRow>> numbers;
    // Counts the requests for a line's spans, which lets a test measure how many rows were
    // painted; mutable because the query is const.
    mutable int spans_asked = 0;

    std::string_view text(int line) const override { return doc.line(line); }
    std::vector<StyledSpan> spans(int line) const override {
        ++spans_asked;
        std::vector<StyledSpan> out;
        const auto at = links.find(line);
        if (at == links.end()) return out;
        for (size_t i = 0; i < at->second.size(); ++i) {
            const FakeLink& link = at->second[i];
            // The position in the list goes out with the span and comes back as the link argument
            // of link_tip and link_target, so the order of a line's links must not change in
            // between.
            out.push_back({link.begin, link.end,
                           link.targets.empty() ? SpanStyle::broken_reference : SpanStyle::reference, int(i)});
        }
        return out;
    }
    LinkTip link_tip(int line, int link) const override {
        // Looking up a line without links throws, so this may be asked only about links that spans
        // has handed out.
        const FakeLink& l = links.at(line)[size_t(link)];
        if (l.targets.empty()) return {QStringLiteral("no line holds 285"), true};
        return {QStringLiteral("line %1").arg(l.targets.front()), false};
    }
    QString tag() const override { return QStringLiteral("[1]"); }
    int first_line() const override { return first; }
    int last_line() const override { return last; }
    std::optional<int> link_target(int line, int link) const override {
        const FakeLink& l = links.at(line)[size_t(link)];
        if (l.targets.empty()) return std::nullopt;
        return l.targets.front();
    }
    std::vector<LineListRow> uses_of(int line, QString& title) const override {
        const auto at = uses.find(line);
        // The title is set even when the list is empty, since it is then what tells the user that
        // nothing was found.
        title = at == uses.end() ? QStringLiteral("Nothing names line %1").arg(line) : QStringLiteral("Uses");
        return at == uses.end() ? std::vector<LineListRow>{} : at->second;
    }
    std::vector<LineListRow> numbered(long long number) const override {
        const auto at = numbers.find(number);
        return at == numbers.end() ? std::vector<LineListRow>{} : at->second;
    }
    bool in_program(int line) const override { return line >= program_from && line < last; }
};

// Lines 1..11 of the file; the level runs from line 2 to line 10.
inline std::vector<std::string> small_file() {
    return {
        "[title]",                      // 1
        "[1]",                          // 2
        "Test, 22, nyc.cmp, 0,",        // 3
        "100 1 1 1 1 0",                // 4
        "5 1 (10,20,4) TRIGGER 30 2",   // 5: field 1 names statement 30 (line 8)
        "-1",                           // 6
        "{ the start }",                // 7
        "30 DONOWT 0 0 0 0 0",          // 8
        "40 SURVIVE 0 285 0 100 0",     // 9: field 2 names no line
        "-1",                           // 10
        "[2] DONOWT here",              // 11
    };
}

class ScriptWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        start_document(level.doc, small_file());
        level.last = 10;
        level.program_from = 6;
        level.links[5] = {{22, 24, {8}}};
        level.links[9] = {{13, 16, {}}};
        window = std::make_unique<ScriptWindow>(nullptr);
        window->resize(600, 400);
        window->set_level(&level, &level.doc);
        window->show();
        // Lets the pending show and layout events run, so that the rectangles the helpers ask for
        // are in place.
        QApplication::processEvents();
    }

    // Clicks the middle of link `link` of `line`.
    void click_link(int line, int link) {
        const QRect rect = window->lines()->link_rect(line, link);
        // A failure here leaves only this helper; the calling test goes on without the click.
        ASSERT_FALSE(rect.isEmpty()) << "line " << line << " link " << link;
        QTest::mouseClick(window->lines()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    void click_line(int line) {
        const QRect rect = window->lines()->row_rect(line);
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(window->lines()->viewport(), Qt::LeftButton, {},
                          QPoint(window->lines()->gutter_width() + 2, rect.center().y()));
    }

    // Declared before the window, so it is destroyed after it: the window holds pointers to the
    // level and its document.
    FakeLevel level;
    std::unique_ptr<ScriptWindow> window;
};

} // namespace morvex::test
