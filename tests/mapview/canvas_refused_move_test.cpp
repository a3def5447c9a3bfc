// Objects whose line has no co-ordinates to rewrite: neither a drop nor an
// arrow key moves them, and the user hears why once per object.
#include <QSignalSpy>

#include "canvas_fixture.h"

namespace morvex::test {
namespace {

struct Unwritable {
    const char* line;
    const char* why; // a part of the message
};

class CanvasRefusedMove : public CanvasFixture, public testing::WithParamInterface<Unwritable> {
protected:
    void SetUp() override {
        show_canvas();
        // A good car first, so the object in question is not index 1 of the table.
        add_parked(30, 30);
        index = add_object(ObjectKind::parked_car, 10, 10, GetParam().line);
        canvas.select_object(ObjectKind::parked_car, index, Qt::LeftButton);
    }
    void expect_unmoved() {
        EXPECT_EQ(pixel_of(ObjectKind::parked_car, index), QPoint(20, 20));
        EXPECT_EQ(line_of(ObjectKind::parked_car, index), GetParam().line);
        EXPECT_FALSE(session.modified());
    }
    void drag_to(QPoint to) {
        const QPoint from = pixel_of(ObjectKind::parked_car, index) + QPoint(2, 2);
        QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(&canvas, (from + to) / 2);
        QTest::mouseMove(&canvas, to);
        QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, to);
    }
    int index = 0;
};

TEST_P(CanvasRefusedMove, ArrowKeysLeaveIconAndLineTogetherAndTellOnce) {
    QSignalSpy refused(&canvas, &MapCanvas::moveRefused);
    QSignalSpy moved(&session, &DocumentSession::objectMoved);
    for (int key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left}) EXPECT_FALSE(canvas.handle_window_key(key));
    expect_unmoved();
    EXPECT_EQ(moved.count(), 0);
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused[0][0].toInt(), 1);
    EXPECT_EQ(refused[0][1].toInt(), index);
    const QString message = refused[0][2].toString();
    const int line = level.object_tables.line_of(ObjectKind::parked_car, index);
    EXPECT_TRUE(message.contains(QStringLiteral("line %1 cannot be rewritten").arg(line))) << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String(GetParam().why))) << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String(GetParam().line))) << message.toStdString();

    // A drop later on is refused as well, without a second message.
    drag_to(QPoint(300, 300));
    expect_unmoved();
    EXPECT_EQ(refused.count(), 1);
    // The good car still moves.
    canvas.select_object(ObjectKind::parked_car, 1, Qt::LeftButton);
    EXPECT_TRUE(canvas.handle_window_key(Qt::Key_Right));
    EXPECT_EQ(coords(ObjectKind::parked_car, 1), "31,30,4");
}

TEST_P(CanvasRefusedMove, ADropIsRefusedAtTheDropAndTheIconStaysWhereItWas) {
    QSignalSpy refused(&canvas, &MapCanvas::moveRefused);
    // A drag that misses the map tells nothing: it would not have moved anyway.
    drag_to(QPoint(600, 100));
    EXPECT_EQ(refused.count(), 0);
    drag_to(QPoint(300, 300));
    expect_unmoved();
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused[0][1].toInt(), index);
    EXPECT_EQ(canvas.icon_at(QPoint(22, 22)), std::make_pair(ObjectKind::parked_car, index));
    EXPECT_EQ(canvas.icon_at(QPoint(302, 302)), std::nullopt);
    // An arrow key after it: still nothing moves and nothing more is said.
    canvas.handle_window_key(Qt::Key_Up);
    expect_unmoved();
    EXPECT_EQ(refused.count(), 1);
}

TEST_P(CanvasRefusedMove, AFreshIconOfTheNextLoadIsToldAboutAgain) {
    QSignalSpy refused(&canvas, &MapCanvas::moveRefused);
    canvas.handle_window_key(Qt::Key_Left);
    canvas.clear_icons();
    canvas.place_icon(ObjectKind::parked_car, 1, 30, 30);
    canvas.place_icon(ObjectKind::parked_car, index, 10, 10);
    canvas.select_object(ObjectKind::parked_car, index, Qt::LeftButton);
    canvas.handle_window_key(Qt::Key_Left);
    EXPECT_EQ(refused.count(), 2);
}

INSTANTIATE_TEST_SUITE_P(Lines, CanvasRefusedMove,
                         testing::Values(Unwritable{"5(10,10,4) PARKED 0 0", "no \" (\""},
                                         Unwritable{"6 1 (20,20,4 PARKED 0 0", "no \")\" after them"}),
                         [](const testing::TestParamInfo<Unwritable>& param_info) {
                             return param_info.index == 0 ? std::string("NoBlankBeforeTheParenthesis")
                                                    : std::string("NoClosingParenthesis");
                         });

} // namespace
} // namespace morvex::test
