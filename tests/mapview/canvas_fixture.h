#pragma once

#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QUndoStack>

#include "level.h"
#include "map_canvas.h"

namespace morvex::test {

// A kind's place in the loader's order, 1..5, for laying icons out apart.
inline int number(ObjectKind kind) { return static_cast<int>(kind); }
// Kinds in turn for a loop counter or a random number.
inline ObjectKind kind_in_turn(unsigned long n) { return object_kinds[n % kind_count]; }

// A canvas over a small document, with objects added the way the level loader
// adds them: line, table entry and icon together. The document as set up is
// the saved one: nothing is modified until the canvas changes it.
class CanvasFixture : public testing::Test {
protected:
    DocumentSession session;
    const MissionDocument& doc = session.document();
    const LevelState& level = session.level();
    MapCanvas canvas;

    CanvasFixture() { canvas.attach(&session); }

    int add_object(ObjectKind kind, double x, double y, const std::string& text) {
        int index = 0;
        {
            EditStep step(session, QStringLiteral("set up"));
            EXPECT_TRUE(append_line(step.document(), text));
            const int line = doc.line_count;
            step.level().object_tables.of(kind).push_back(line);
            index = level.object_tables.count(kind);
            step.commit();
        }
        session.history()->clear();
        session.history()->setClean();
        canvas.place_icon(kind, index, x, y);
        return index;
    }
    int add_parked(double x, double y, int z = 4) {
        return add_object(ObjectKind::parked_car, x, y,
                          "11 1 (" + num(x) + "," + num(y) + "," + std::to_string(z) + ") PARKED 22 90");
    }
    static std::string num(double v) { return std::to_string(static_cast<long long>(v)); }

    std::string_view line_of(ObjectKind kind, int index) const {
        return doc.line(level.object_tables.line_of(kind, index));
    }
    // The text between the parentheses of the object's line.
    std::string coords(ObjectKind kind, int index) const {
        const std::string_view l = line_of(kind, index);
        const auto open = l.find('(');
        return std::string(l.substr(open + 1, l.find(")") - open - 1));
    }
    QPoint pixel_of(ObjectKind kind, int index) const { return canvas.icon_rect(kind, index).topLeft(); }
    QImage shot() { return canvas.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QScrollBar* bar(const char* name) { return canvas.findChild<QScrollBar*>(name); }

    void show_canvas() {
        canvas.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    }
};

} // namespace morvex::test
