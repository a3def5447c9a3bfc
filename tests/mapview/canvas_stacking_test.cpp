// Stacking, hit testing and painting after long runs of edits, checked against
// a plain list of the icons from bottom to top: the canvas looks icons up by
// where they lie, and must find and draw exactly what the list says.
#include <algorithm>
#include <random>
#include <vector>

#include <QPainter>

#include "canvas_fixture.h"

namespace morvex::test {
namespace {

struct Entry {
    ObjectKind kind;
    int index;
};

class CanvasStacking : public CanvasFixture {
protected:
    void SetUp() override {
        // No document: drops and removals touch the icons alone.
        canvas.attach(nullptr);
        canvas.set_grid_shown(false);
        pictures = icon_pictures();
    }

    // The five icon pictures, cut from a canvas that shows one of each.
    static std::vector<QImage> icon_pictures() {
        MapCanvas one;
        one.set_grid_shown(false);
        for (ObjectKind kind : object_kinds) one.place_icon(kind, 1, 10 * number(kind), 10);
        const QImage image = one.grab().toImage().convertToFormat(QImage::Format_RGB32);
        std::vector<QImage> out;
        for (ObjectKind kind : object_kinds) out.push_back(image.copy(one.icon_rect(kind, 1)));
        return out;
    }

    void place(ObjectKind kind, double x, double y) {
        const int index = canvas.icon_count(kind) + 1;
        canvas.place_icon(kind, index, x, y);
        stack.push_back({kind, index});
    }
    void to_top(ObjectKind kind, int index) {
        auto found = std::find_if(stack.begin(), stack.end(),
                                  [&](const Entry& e) { return e.kind == kind && e.index == index; });
        ASSERT_NE(found, stack.end());
        stack.erase(found);
        stack.push_back({kind, index});
    }
    void remove(ObjectKind kind, int index) {
        canvas.remove_icon(kind, index);
        stack.erase(std::find_if(stack.begin(), stack.end(),
                                 [&](const Entry& e) { return e.kind == kind && e.index == index; }));
        for (Entry& e : stack)
            if (e.kind == kind && e.index > index) --e.index;
    }
    void toggle(ObjectKind kind) {
        const bool shown = !canvas.kind_visible(kind);
        canvas.set_kind_visible(kind, shown);
        for (int i = 1; i <= canvas.icon_count(kind); ++i) to_top(kind, i);
    }

    // The list's answer: the top-most visible icon under the point.
    std::optional<std::pair<ObjectKind, int>> listed_at(QPoint p) const {
        // The bars of the zoomed view lie above every icon.
        if (canvas.view().zoom_factor != 1 &&
            (canvas.hscroll()->geometry().contains(p) || canvas.vscroll()->geometry().contains(p)))
            return std::nullopt;
        for (auto e = stack.rbegin(); e != stack.rend(); ++e)
            if (canvas.icon_visible(e->kind, e->index) && canvas.icon_rect(e->kind, e->index).contains(p))
                return std::make_pair(e->kind, e->index);
        return std::nullopt;
    }

    // The frame the list describes: grey, the edge lines, the icons bottom to
    // top, the selection border.
    QImage listed_frame() const {
        QImage frame(512, 512, QImage::Format_RGB32);
        frame.fill(QColor(128, 128, 128));
        QPainter p(&frame);
        p.fillRect(0, 0, 512, 1, Qt::black);
        p.fillRect(0, 0, 1, 512, Qt::black);
        for (const Entry& e : stack) {
            if (!canvas.icon_visible(e.kind, e.index)) continue;
            const QRect r = canvas.icon_rect(e.kind, e.index);
            p.drawImage(r.topLeft(), pictures[kind_slot(e.kind)]);
            if (selected && selected->first == e.kind && selected->second == e.index) {
                p.setPen(QPen(Qt::black, 0));
                p.drawRect(r.adjusted(-1, -1, 0, 0));
            }
        }
        return frame;
    }

    // Every point of a few icons and many points at random agree with the
    // list, and so does every pixel of the map the bars leave free.
    void expect_agreement(std::mt19937& random) {
        std::vector<QPoint> points;
        for (int n = 0; n < 400; ++n) points.emplace_back(static_cast<int>(random() % 512), static_cast<int>(random() % 512));
        for (size_t n = 0; n < stack.size(); n += std::max<size_t>(1, stack.size() / 40)) {
            const QRect r = canvas.icon_rect(stack[n].kind, stack[n].index);
            points.push_back(r.topLeft());
            points.push_back(r.bottomRight());
            points.push_back(r.bottomRight() + QPoint(1, 1));
        }
        for (const QPoint p : points) {
            ASSERT_EQ(canvas.icon_at(p), listed_at(p)) << p.x() << "," << p.y();
        }
        const QImage image = shot();
        const QImage listed = listed_frame();
        const int free = canvas.view().zoom_factor == 1 ? 512 : 496;
        int wrong = 0;
        for (int y = 0; y < free; ++y)
            for (int x = 0; x < free; ++x)
                if (image.pixel(x, y) != listed.pixel(x, y) && ++wrong < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y;
        EXPECT_EQ(wrong, 0);
        // A small area painted on its own is the same as in the whole frame.
        const QRect area(static_cast<int>(random() % 400), static_cast<int>(random() % 400), 40, 30);
        QImage part(512, 512, QImage::Format_RGB32);
        part.fill(Qt::magenta);
        canvas.render(&part, area.topLeft(), QRegion(area));
        EXPECT_EQ(part.copy(area), image.copy(area));
    }

    std::vector<QImage> pictures;
    std::vector<Entry> stack;
    std::optional<std::pair<ObjectKind, int>> selected;
};

TEST_F(CanvasStacking, LongRunsOfEditsFindAndDrawWhatAPlainListSays) {
    std::mt19937 random(20261220);
    auto block = [&] { return static_cast<double>(random() % 256); };
    for (int n = 0; n < 3000; ++n) place(kind_in_turn(random()), block(), block());
    expect_agreement(random);

    for (int round = 0; round < 12; ++round) {
        for (int n = 0; n < 150; ++n) {
            const ObjectKind kind = kind_in_turn(random());
            const int count = canvas.icon_count(kind);
            switch (random() % 5) {
            case 0: place(kind, block(), block()); break;
            case 1:
                if (count > 0) remove(kind, static_cast<int>(random() % count) + 1);
                break;
            case 2:
                if (count > 0) {
                    // A drop brings the icon to the front wherever it lands.
                    const int index = static_cast<int>(random() % count) + 1;
                    canvas.select_object(kind, index, Qt::LeftButton);
                    canvas.drop_object(kind, index, QPointF(random() % 7680, random() % 7680));
                    to_top(kind, index);
                    selected = std::make_pair(kind, index);
                }
                break;
            case 3:
                if (count > 0) canvas.move_icon_to_block(kind, static_cast<int>(random() % count) + 1, block(), block());
                break;
            default: break;
            }
        }
        // Switching kinds off and on brings whole kinds up, leaving many
        // places behind in the stack.
        toggle(kind_in_turn(random()));
        toggle(kind_in_turn(random()));
        if (round % 3 == 1) {
            canvas.select_none();
            selected.reset();
        }
        // Now and then at another zoom, scrolled somewhere, and back.
        if (round % 4 == 2) {
            canvas.select_none();
            canvas.apply_zoom(round % 8 == 2 ? 4 : 2);
            canvas.hscroll()->setValue(static_cast<int>(random() % 200));
            canvas.vscroll()->setValue(static_cast<int>(random() % 200));
            selected.reset();
            expect_agreement(random);
            canvas.apply_zoom(1);
        }
        expect_agreement(random);
        if (HasFailure()) return;
    }
}

} // namespace
} // namespace morvex::test
