// What the canvas paints: the icon pictures, the grid, the edge lines, the
// background and the stacking of icons.
#include <functional>
#include <map>
#include <vector>

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include "canvas_fixture.h"
#include "script_format.h"

namespace morvex::test {
namespace {

const QRgb grey = qRgb(128, 128, 128);
const QRgb yellow = qRgb(255, 255, 0);
const QRgb black = qRgb(0, 0, 0);

using CanvasPaint = CanvasFixture;

// The pictures as the editor's users know them: row by row, K black, W white,
// R red, D dark red, Y yellow, C cyan.
std::vector<std::string> square(char inside) {
    const std::string edge = "KKKKKK";
    const std::string middle = std::string("K") + std::string(4, inside) + "K";
    return {edge, middle, middle, middle, middle, edge};
}

const std::vector<std::string> player_rows = {"WWRRWW", "WRRRRW", "WRRRRW", "WWRRWW",
                                              "WWKKWW", "KWKKWK", "WKKKKW", "WWKKWW",
                                              "WWKKWW", "WWKKWW", "WKWWKW", "KWWWWK"};

QRgb colour_of(char c) {
    static const std::map<char, QRgb> colours = {
        {'K', qRgb(0, 0, 0)},   {'W', qRgb(255, 255, 255)}, {'R', qRgb(255, 0, 0)},
        {'D', qRgb(128, 0, 0)}, {'Y', qRgb(255, 255, 0)},   {'C', qRgb(0, 255, 255)}};
    return colours.at(c);
}

void expect_picture(const QImage& shot, QPoint at, const std::vector<std::string>& rows, ObjectKind kind) {
    for (int y = 0; y < static_cast<int>(rows.size()); ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(shot.pixel(at + QPoint(x, y)), colour_of(rows[static_cast<size_t>(y)][static_cast<size_t>(x)]))
                << kind_keyword(kind) << " pixel " << x << "," << y;
}

TEST_F(CanvasPaint, EachKindShowsItsPicturePixelForPixelAtItsBlock) {
    const std::vector<std::vector<std::string>> pictures = {square('D'), square('Y'), player_rows,
                                                            square('C'), square('R')};
    for (ObjectKind kind : object_kinds)
        add_object(kind, 20 + 10 * number(kind), 30, "1 (0,0,4) X");
    const QImage image = shot();
    for (ObjectKind kind : object_kinds) {
        const QPoint at(40 + 20 * number(kind), 60);
        EXPECT_EQ(pixel_of(kind, 1), at);
        expect_picture(image, at, pictures[kind_slot(kind)], kind);
        const QSize size = kind == ObjectKind::player ? QSize(6, 12) : QSize(6, 6);
        EXPECT_EQ(canvas.icon_rect(kind, 1).size(), size);
        // Nothing of the icon spills beyond its picture.
        EXPECT_EQ(image.pixel(at + QPoint(6, 0)), grey);
        EXPECT_EQ(image.pixel(at + QPoint(0, size.height())), grey);
    }
}

TEST_F(CanvasPaint, IconsKeepTheirSizeAtEveryZoom) {
    add_object(ObjectKind::player, 10, 10, "1 (10,10,4) PLAYER 0 0");
    for (int zoom : {2, 4, 1}) {
        canvas.apply_zoom(zoom);
        EXPECT_EQ(canvas.icon_rect(ObjectKind::player, 1), QRect(QPoint(20 * zoom, 20 * zoom), QSize(6, 12))) << zoom;
        expect_picture(shot(), QPoint(20 * zoom, 20 * zoom), player_rows, ObjectKind::player);
    }
}

TEST_F(CanvasPaint, GridLinesLabelsAndEdgesLieWhereTheWindowPutsThem) {
    const QImage on = shot();
    // Vertical lines at the left edges of blocks 64, 128 and 192.
    for (int x : {128, 256, 384}) {
        EXPECT_EQ(on.pixel(x, 300), yellow) << x;
        EXPECT_EQ(on.pixel(x - 1, 300), grey) << x;
        EXPECT_EQ(on.pixel(x + 1, 300), grey) << x;
    }
    // The horizontal lines sit a fraction of a pixel above their marks.
    for (int y : {127, 255, 383}) {
        EXPECT_EQ(on.pixel(300, y), yellow) << y;
        EXPECT_EQ(on.pixel(300, y + 1), grey) << y;
    }
    // Edge lines along the top and the left.
    EXPECT_EQ(on.pixel(300, 0), black);
    EXPECT_EQ(on.pixel(0, 300), black);

    // The labels' text is plain red (255, 0, 0) on the grey, with no blended
    // pixels in between.
    auto has_red_text = [](const QImage& image, QRect box) {
        bool red = false;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QRgb c = image.pixel(x, y);
                if (c == qRgb(255, 0, 0)) red = true;
                else if (c != qRgb(128, 128, 128)) return false;
            }
        return red;
    };
    // Labels of 33 x 17 pixels at the top edge (vertical lines) and the left
    // edge (horizontal lines).
    for (int x : {128, 256, 384}) EXPECT_TRUE(has_red_text(on, QRect(x + 1, 1, 32, 16))) << x;
    for (int y : {127, 255, 383}) EXPECT_TRUE(has_red_text(on, QRect(1, y + 1, 32, 16))) << y;
    EXPECT_FALSE(has_red_text(on, QRect(40, 40, 80, 80)));

    canvas.set_grid_shown(false);
    EXPECT_FALSE(canvas.view().grid_shown);
    const QImage off = shot();
    for (int x : {128, 256, 384}) {
        EXPECT_EQ(off.pixel(x, 300), grey);
        EXPECT_FALSE(has_red_text(off, QRect(x + 1, 1, 32, 16)));
    }
    for (int y : {127, 255, 383}) EXPECT_EQ(off.pixel(300, y), grey);
    // The edge lines are not part of the grid.
    EXPECT_EQ(off.pixel(300, 0), black);
    EXPECT_EQ(off.pixel(0, 300), black);

    canvas.set_grid_shown(true);
    EXPECT_EQ(shot().pixel(256, 300), yellow);
}

TEST_F(CanvasPaint, BackgroundIsStretchedOverTheMapAndFollowsIt) {
    // Left half blue, right half green: the split is at the map's middle.
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QPainter(&picture).fillRect(32, 0, 32, 64, Qt::green);
    canvas.set_background(picture);
    canvas.set_grid_shown(false);
    EXPECT_TRUE(canvas.has_background());
    QImage image = shot();
    EXPECT_EQ(image.pixel(255, 300), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(257, 300), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(511, 511), qRgb(0, 255, 0));

    canvas.apply_zoom(2);
    image = shot();
    EXPECT_EQ(image.pixel(480, 300), qRgb(0, 0, 255)); // map pixel 480 of 1024
    bar("HScroll1")->setValue(264);                    // view's left edge at map pixel 528
    image = shot();
    EXPECT_EQ(image.pixel(2, 300), qRgb(0, 255, 0));
    // The map's last column lies just left of the vertical bar.
    EXPECT_EQ(image.pixel(495, 300), qRgb(0, 255, 0));

    canvas.clear_background();
    EXPECT_FALSE(canvas.has_background());
    EXPECT_EQ(shot().pixel(2, 300), grey);
}

TEST_F(CanvasPaint, ZoomedViewShowsBarsAndGreyPanelsInTheCorner) {
    EXPECT_EQ(shot().pixel(505, 505), grey);
    canvas.apply_zoom(2);
    EXPECT_EQ(bar("VScroll1")->geometry(), QRect(496, 0, 17, 498));
    EXPECT_EQ(bar("HScroll1")->geometry(), QRect(1, 496, 498, 17));
    EXPECT_EQ(shot().pixel(505, 505), qRgb(192, 192, 192));
    // Panels lie below the icons.
    add_object(ObjectKind::powerup, 250, 250, "1 (250,250,4) POWERUP 1 0");
    // Block 250 at 200 % is map pixel 1000; with the view at map pixel 504 the
    // icon stands in the corner between the bars, over the panels.
    bar("HScroll1")->setValue(252);
    bar("VScroll1")->setValue(252);
    EXPECT_EQ(pixel_of(ObjectKind::powerup, 1), QPoint(496, 496));
    EXPECT_EQ(shot().pixel(501, 501), qRgb(0, 0, 0)); // the icon's frame over the panel corner
}

TEST_F(CanvasPaint, LaterIconsLieOnTopAndAreHitFirst) {
    add_parked(50, 50);
    add_object(ObjectKind::powerup, 50, 50, "2 1 (50,50,4) POWERUP 1 0");
    EXPECT_EQ(canvas.icon_at(QPoint(102, 102)), std::make_pair(ObjectKind::powerup, 1));
    EXPECT_EQ(shot().pixel(102, 102), yellow);
    // Outside both icons nothing is hit; the icon reaches 6 pixels.
    EXPECT_EQ(canvas.icon_at(QPoint(106, 102)), std::nullopt);
    EXPECT_EQ(canvas.icon_at(QPoint(105, 105)), std::make_pair(ObjectKind::powerup, 1));
}

TEST_F(CanvasPaint, SwitchingAKindOffAndOnBringsItsIconsAboveTheOthersInIndexOrder) {
    add_parked(50, 50);
    add_parked(50, 50);
    add_object(ObjectKind::powerup, 50, 50, "3 1 (50,50,4) POWERUP 1 0");
    EXPECT_EQ(canvas.icon_at(QPoint(102, 102)), std::make_pair(ObjectKind::powerup, 1));

    canvas.set_kind_visible(ObjectKind::powerup, false);
    EXPECT_FALSE(canvas.icon_visible(ObjectKind::powerup, 1));
    EXPECT_FALSE(canvas.kind_visible(ObjectKind::powerup));
    EXPECT_EQ(canvas.icon_at(QPoint(102, 102)), std::make_pair(ObjectKind::parked_car, 2));

    canvas.set_kind_visible(ObjectKind::parked_car, false);
    EXPECT_EQ(canvas.icon_at(QPoint(102, 102)), std::nullopt);
    EXPECT_EQ(shot().pixel(102, 102), grey);

    canvas.set_kind_visible(ObjectKind::powerup, true);
    canvas.set_kind_visible(ObjectKind::parked_car, true);
    // Parked cars came to the front last, index 2 above index 1.
    EXPECT_EQ(canvas.icon_at(QPoint(102, 102)), std::make_pair(ObjectKind::parked_car, 2));
    EXPECT_EQ(shot().pixel(102, 102), qRgb(128, 0, 0));
    canvas.set_kind_visible(ObjectKind::parked_car, false);
    canvas.set_kind_visible(ObjectKind::parked_car, true);
    EXPECT_EQ(canvas.icon_at(QPoint(102, 102)), std::make_pair(ObjectKind::parked_car, 2));
    // A kind with no icons just keeps what it was told.
    canvas.set_kind_visible(ObjectKind::trigger, false);
    EXPECT_FALSE(canvas.kind_visible(ObjectKind::trigger));
    EXPECT_EQ(canvas.icon_at(QPoint(102, 102)), std::make_pair(ObjectKind::parked_car, 2));
}

TEST_F(CanvasPaint, RemovingAnIconMovesTheLaterOnesUpOneIndex) {
    add_parked(10, 10);
    add_parked(20, 20);
    add_parked(30, 30);
    canvas.remove_icon(ObjectKind::parked_car, 1);
    EXPECT_EQ(canvas.icon_count(ObjectKind::parked_car), 2);
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(40, 40));
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 2), QPoint(60, 60));
    EXPECT_EQ(canvas.icon_at(QPoint(61, 61)), std::make_pair(ObjectKind::parked_car, 2));
    EXPECT_EQ(shot().pixel(22, 22), grey);
    canvas.clear_icons();
    EXPECT_EQ(canvas.icon_count(ObjectKind::parked_car), 0);
    EXPECT_EQ(canvas.icon_at(QPoint(41, 41)), std::nullopt);
}

// No level has more objects than a file has lines; an index beyond that
// places nothing rather than make tens of thousands of icons.
TEST_F(CanvasPaint, AnIndexNoFileCanReachPlacesNothing) {
    canvas.place_icon(ObjectKind::parked_car, line_limit + 1, 10, 10);
    canvas.place_icon(ObjectKind::parked_car, 1 << 17, 10, 10);
    EXPECT_EQ(canvas.icon_count(ObjectKind::parked_car), 0);
    EXPECT_EQ(canvas.icon_at(QPoint(21, 21)), std::nullopt);
}

TEST_F(CanvasPaint, MoveToBlockUsesTheCurrentZoom) {
    add_parked(10, 10);
    canvas.apply_zoom(2);
    canvas.move_icon_to_block(ObjectKind::parked_car, 1, 30, 40);
    EXPECT_EQ(canvas.icon_position(ObjectKind::parked_car, 1), QPointF(1800, 2400));
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(120, 160));
}

TEST_F(CanvasPaint, SelectedIconHasABorderThatGoesWithTheSelection) {
    add_parked(100, 100);
    canvas.set_grid_shown(false);
    EXPECT_EQ(shot().pixel(199, 199), grey);
    canvas.select_object(ObjectKind::parked_car, 1, Qt::LeftButton);
    QImage image = shot();
    for (QPoint p : {QPoint(199, 199), QPoint(206, 199), QPoint(199, 206), QPoint(206, 206), QPoint(202, 199)})
        EXPECT_EQ(image.pixel(p), black) << p.x() << "," << p.y();
    EXPECT_EQ(image.pixel(202, 202), qRgb(128, 0, 0));
    canvas.select_none();
    image = shot();
    EXPECT_EQ(image.pixel(199, 199), grey);
    EXPECT_EQ(image.pixel(206, 206), grey);
}

} // namespace
} // namespace morvex::test

namespace morvex::test {
namespace {

// The region of every paint the widget gets, added up.
class PaintRegions : public QObject {
public:
    PaintRegions(QWidget* widget, QRegion& region) : region_(region) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) region_ += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

private:
    QRegion& region_;
};

// What the screen shows after the canvas repainted only the places that changed.
class CanvasOnScreen : public CanvasFixture {
protected:
    void SetUp() override {
        show_canvas();
        settle();
    }
    void settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    QImage screen() {
        return canvas.screen()->grabWindow(canvas.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(CanvasOnScreen, MovedIconsLeaveNoTrailsBehind) {
    add_parked(100, 100);
    add_object(ObjectKind::powerup, 101, 101, "2 1 (101,101,4) POWERUP 1 0");
    canvas.select_object(ObjectKind::parked_car, 1, Qt::LeftButton);
    settle();
    const QImage before = screen();
    ASSERT_EQ(before.size(), QSize(512, 512));
    EXPECT_EQ(before.pixel(199, 199), qRgb(0, 0, 0)); // the border
    canvas.handle_window_key(Qt::Key_Right);
    canvas.handle_window_key(Qt::Key_Right);
    canvas.select_object(ObjectKind::powerup, 1, Qt::LeftButton);
    settle();
    const QImage after = screen();
    EXPECT_EQ(after, shot());
    EXPECT_EQ(after.pixel(199, 199), qRgb(128, 128, 128));
    EXPECT_EQ(after.pixel(200, 201), qRgb(128, 128, 128));
}

// One icon placed, placed again elsewhere, or removed repaints where it lies
// and where it lay, and no more of the canvas.
TEST_F(CanvasOnScreen, PlacingOrRemovingOneIconRepaintsItsOwnRegion) {
    add_parked(100, 100);
    settle();
    QRegion painted;
    PaintRegions recorder(&canvas, painted);
    const auto check = [&](const char* what) {
        painted = QRegion();
        settle();
        const QRect area = painted.boundingRect();
        EXPECT_FALSE(area.isEmpty()) << what;
        EXPECT_LT(area.width(), canvas.width() / 4) << what;
        EXPECT_LT(area.height(), canvas.height() / 4) << what;
        // A grab paints the whole canvas: it comes after the region is read.
        EXPECT_EQ(screen(), shot()) << what;
    };
    canvas.place_icon(ObjectKind::powerup, 1, 50, 50);
    check("a new icon");
    canvas.place_icon(ObjectKind::powerup, 1, 60, 52);
    check("placed again a few blocks away");
    canvas.remove_icon(ObjectKind::parked_car, 1);
    check("removed");
}

TEST_F(CanvasOnScreen, TheDragOutlineIsGoneOnceTheDragEnds) {
    add_parked(100, 100);
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(202, 202));
    for (QPoint p : {QPoint(250, 240), QPoint(300, 260), QPoint(330, 300)}) {
        QTest::mouseMove(&canvas, p);
        settle();
    }
    // The outline shows where the icon's top-left corner would land.
    EXPECT_NE(screen().pixel(330, 300), grey);
    EXPECT_NE(screen().pixel(335, 305), grey);
    EXPECT_EQ(screen().pixel(332, 302), grey);
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(600, 300));
    settle();
    EXPECT_EQ(screen(), shot());
    EXPECT_EQ(pixel_of(ObjectKind::parked_car, 1), QPoint(200, 200));
}

// The canvas writes its pixels straight into the image a painter draws on
// where it can, and otherwise paints a picture of its own and draws that.
// Either way, and wherever the canvas lies in the image, the pixels are the same.
TEST_F(CanvasOnScreen, EveryWayOfPaintingGivesTheSamePixels) {
    QImage picture(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) picture.setPixel(x, y, qRgb(x * 4, y * 4, (x * y) & 255));
    canvas.set_background(picture);
    for (int n = 0; n < 60; ++n) add_object(kind_in_turn(n), (n * 37) % 250, (n * 53) % 250, "1 (0,0,4) X");
    canvas.apply_zoom(2);
    canvas.hscroll()->setValue(40);
    canvas.vscroll()->setValue(16);
    canvas.select_object(ObjectKind::powerup, 3, Qt::LeftButton);
    const QImage expected = shot();
    ASSERT_NE(expected.pixel(300, 300), grey);

    struct Way {
        const char* what;
        std::function<QImage()> paint;
    };
    const std::vector<Way> ways = {
        {"into an image at an offset",
         [&] {
             QImage out(530, 520, QImage::Format_ARGB32_Premultiplied);
             out.fill(Qt::magenta);
             canvas.render(&out, QPoint(9, 5));
             return out.copy(9, 5, 512, 512);
         }},
        {"through a clipping painter",
         [&] {
             QImage out(512, 512, QImage::Format_RGB32);
             out.fill(Qt::magenta);
             QPainter p(&out);
             p.setClipRect(out.rect());
             canvas.render(&p);
             return out;
         }},
        {"on screen inside a window",
         [&] {
             QWidget window;
             window.resize(600, 560);
             canvas.setParent(&window);
             canvas.move(37, 23);
             window.show();
             EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
             settle();
             const QImage out = window.screen()->grabWindow(window.winId()).toImage().copy(37, 23, 512, 512);
             canvas.setParent(nullptr);
             return out;
         }},
    };
    // The scroll bars paint themselves, in the style's own time.
    const QRegion own = QRegion(canvas.rect()) - canvas.hscroll()->geometry() - canvas.vscroll()->geometry();
    for (const Way& way : ways) {
        const QImage image = way.paint().convertToFormat(QImage::Format_RGB32);
        int wrong = 0;
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x)
                if (own.contains(QPoint(x, y)) && image.pixel(x, y) != expected.pixel(x, y) && ++wrong < 4)
                    ADD_FAILURE() << way.what << ": pixel " << x << "," << y;
        EXPECT_EQ(wrong, 0) << way.what;
    }

    // A part painted on its own lands where it was asked to, and nothing
    // around it is touched.
    const QRect area(100, 80, 40, 30);
    QImage out(300, 200, QImage::Format_RGB32);
    out.fill(Qt::magenta);
    canvas.render(&out, QPoint(9, 5), QRegion(area));
    const QRect landed(QPoint(9, 5), area.size());
    EXPECT_EQ(out.copy(landed), expected.copy(area));
    int touched = 0;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (!landed.contains(x, y) && out.pixel(x, y) != qRgb(255, 0, 255)) ++touched;
    EXPECT_EQ(touched, 0);
}

} // namespace
} // namespace morvex::test

namespace morvex::test {
namespace {

// The map picture is sampled straight into the frame where it shows; it must
// look exactly as the picture stretched whole over the map with QImage::scaled.
struct PictureCase {
    const char* what;
    QImage::Format format;
    QSize size;
};

class CanvasPicture : public CanvasFixture, public testing::WithParamInterface<PictureCase> {
protected:
    static QImage picture(const PictureCase& c) {
        QImage image(c.size, c.format);
        const bool indexed = c.format == QImage::Format_Indexed8 || c.format == QImage::Format_Mono;
        if (indexed) {
            QList<QRgb> table;
            for (int i = 0; i < (c.format == QImage::Format_Mono ? 2 : 256); ++i)
                table.push_back(qRgb((i * 37) & 255, 255 - i, (i * 11) & 255));
            image.setColorTable(table);
        }
        std::uint32_t seed = 99;
        for (int y = 0; y < c.size.height(); ++y)
            for (int x = 0; x < c.size.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                if (indexed) {
                    image.setPixel(x, y, (seed >> 8) % static_cast<uint>(image.colorCount()));
                } else {
                    // Every fifth pixel wholly transparent where the format has alpha.
                    const int alpha = (seed >> 4) % 5 == 0 ? 0 : 255;
                    image.setPixelColor(x, y, QColor(int(seed >> 24), int(seed >> 16) & 255, int(seed >> 8) & 255, alpha));
                }
            }
        return image;
    }
};

TEST_P(CanvasPicture, LooksAsTheWholePictureStretchedOverTheMap) {
    const QImage source = picture(GetParam());
    canvas.set_grid_shown(false);
    canvas.set_background(source);
    for (const int zoom : {1, 2, 4}) {
        canvas.apply_zoom(zoom);
        for (const int scroll : {0, 37, 264}) {
            if (zoom == 1 && scroll != 0) continue;
            canvas.hscroll()->setValue(scroll);
            canvas.vscroll()->setValue(scroll / 3);
            const QImage stretched = source.scaled(512 * zoom, 512 * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                         .convertToFormat(QImage::Format_RGB32);
            const QImage image = shot();
            const QPoint origin(scroll * zoom, scroll / 3 * zoom);
            const int free = zoom == 1 ? 512 : 496; // left of and above the bars
            int wrong = 0;
            for (int y = 1; y < free; ++y)
                for (int x = 1; x < free; ++x)
                    if (image.pixel(x, y) != stretched.pixel(QPoint(x, y) + origin) && ++wrong < 4)
                        ADD_FAILURE() << "zoom " << zoom << " scroll " << scroll << " pixel " << x << "," << y;
            ASSERT_EQ(wrong, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, CanvasPicture,
    testing::Values(PictureCase{"CityPicture8Bit", QImage::Format_Indexed8, {512, 512}},
                    PictureCase{"Tall8Bit", QImage::Format_Indexed8, {300, 2400}},
                    PictureCase{"LargeRgb", QImage::Format_RGB32, {2048, 2048}},
                    PictureCase{"OddRgb24", QImage::Format_RGB888, {333, 77}},
                    PictureCase{"Transparent", QImage::Format_ARGB32, {200, 100}},
                    PictureCase{"OneBit", QImage::Format_Mono, {2048, 64}},
                    PictureCase{"OnePixel", QImage::Format_RGB32, {1, 1}}),
    [](const testing::TestParamInfo<PictureCase>& param_info) { return std::string(param_info.param.what); });

} // namespace
} // namespace morvex::test
