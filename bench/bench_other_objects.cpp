// A level whose 20000 objects are all of the other kinds (doors, phones, peds,
// ...), drawn as markers, against the same canvas work on 20000 objects of the
// five kinds, drawn as icons, in the same run: a whole frame at 100 % and at
// 400 %, a pointer move (the hit test behind the cross pointer and the
// tooltip) and a move of a drag with the repaint of its outline. The two sides
// take turns run by run. `ratio` is the markers' time over the icons'; the
// target is 1 x (the markers within the five kinds' figures).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "document_session.h"
#include "map_canvas.h"
#include "other_objects_tracker.h"

namespace {

using morvex::MapCanvas;
using morvex::ObjectKind;
using Clock = std::chrono::steady_clock;

constexpr int object_count = 20000;

struct Spot {
    int x, y; // block
    int family;
};

std::vector<Spot> spots() {
    std::vector<Spot> out;
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int i = 0; i < object_count; ++i)
        out.push_back({static_cast<int>(next() % 256), static_cast<int>(next() % 256), static_cast<int>(next() % 6)});
    return out;
}

// The level's lines: one object line of another kind per spot, a keyword of
// each family in turn (peds in pixels).
std::vector<std::string> other_level(const std::vector<Spot>& at) {
    std::vector<std::string> lines = {"[1]", "Bench, 22, nyc.cmp, 0,", "100 1 1 1 1 0"};
    const char* keywords[] = {"DOOR", "TELEPHONE", "GUN_TRIG", "PED", "DUMMY", "SPRAY"};
    int number = 1;
    for (const Spot& s : at) {
        const bool pixels = s.family == 3;
        const int x = pixels ? s.x * 64 + 10 : s.x, y = pixels ? s.y * 64 + 20 : s.y;
        lines.push_back(std::to_string(number++) + " (" + std::to_string(x) + "," + std::to_string(y) + "," +
                        (pixels ? "192" : "4") + ") " + keywords[s.family] + " 0 1 0");
    }
    lines.insert(lines.end(), {"-1", "1 DONOWT 0 0 0 0 0", "-1"});
    return lines;
}

QImage city_picture() {
    QImage picture(1024, 1024, QImage::Format_RGB32);
    QPainter p(&picture);
    for (int y = 0; y < 1024; y += 32)
        for (int x = 0; x < 1024; x += 32) p.fillRect(x, y, 32, 32, QColor((x / 4) % 256, (y / 4) % 256, 96));
    return picture;
}

// The same spots twice: as icons of the five kinds on one canvas and as
// markers of the other kinds on another.
struct Canvases {
    std::vector<Spot> at = spots();
    morvex::DocumentSession session;
    morvex::OtherObjectsTracker tracker{session};
    MapCanvas icons, markers;

    explicit Canvases(int zoom) {
        const QImage picture = city_picture();
        for (MapCanvas* c : {&icons, &markers}) {
            c->set_background(picture);
            c->show();
        }
        int counts[morvex::kind_count] = {};
        for (const Spot& s : at) {
            const ObjectKind kind = morvex::object_kinds[static_cast<size_t>(s.family % morvex::kind_count)];
            icons.place_icon(kind, ++counts[morvex::kind_slot(kind)], s.x, s.y);
        }
        markers.attach(&session);
        markers.attach_other_objects(&tracker);
        session.start_new(other_level(at));
        session.load_level("[1]");
        if (tracker.table().size() != at.size()) throw std::runtime_error("the level's objects did not all load");
        for (MapCanvas* c : {&icons, &markers}) c->apply_zoom(zoom);
    }
};

// Both sides' times of a run, the fastest of each kept, and the medians.
class PairTimer {
public:
    template <class Icons, class Markers>
    void run(Icons&& icons, Markers&& markers, int turn) {
        auto time = [](auto&& work) {
            const auto start = Clock::now();
            work();
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        };
        if (turn % 2) {
            markers_.push_back(time(markers));
            icons_.push_back(time(icons));
        } else {
            icons_.push_back(time(icons));
            markers_.push_back(time(markers));
        }
    }
    void report(benchmark::State& state) {
        auto fastest = [](std::vector<double> v) { return *std::min_element(v.begin(), v.end()); };
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        state.counters["ms"] = fastest(markers_);
        state.counters["median_ms"] = median(markers_);
        state.counters["five_kinds_ms"] = fastest(icons_);
        state.counters["five_kinds_median_ms"] = median(icons_);
        state.counters["ratio"] = fastest(markers_) / fastest(icons_);
        state.counters["target"] = 1.0;
    }

private:
    std::vector<double> icons_, markers_;
};

void BM_OtherObjectsFullRepaint(benchmark::State& state) {
    Canvases c(static_cast<int>(state.range(0)));
    QImage frame(512, 512, QImage::Format_RGB32);
    PairTimer timer;
    int turn = 0;
    for (auto _ : state)
        timer.run([&] { c.icons.render(&frame); }, [&] { c.markers.render(&frame); }, turn++);
    timer.report(state);
}
BENCHMARK(BM_OtherObjectsFullRepaint)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void send_move(MapCanvas& canvas, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent move(QEvent::MouseMove, at, canvas.mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &move);
}

void BM_OtherObjectsPointerMoves(benchmark::State& state) {
    Canvases c(1);
    PairTimer timer;
    int turn = 0;
    for (auto _ : state) {
        const QPointF at((turn * 7) % 512, (turn * 13) % 512);
        timer.run([&] { send_move(c.icons, at, Qt::NoButton); }, [&] { send_move(c.markers, at, Qt::NoButton); },
                  turn++);
    }
    timer.report(state);
}
BENCHMARK(BM_OtherObjectsPointerMoves)->Unit(benchmark::kMicrosecond);

// A drag under way: each move repaints the outline's old and new places.
void BM_OtherObjectsDragMove(benchmark::State& state) {
    Canvases c(1);
    QImage frame(512, 512, QImage::Format_RGB32);
    auto grab = [](MapCanvas& canvas, QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, canvas.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&canvas, &press);
        send_move(canvas, at + QPoint(30, 30), Qt::LeftButton);
    };
    const Spot first = c.at.front();
    const QPoint on_first(first.x * 2 + 1, first.y * 2 + 1);
    grab(c.icons, on_first);
    grab(c.markers, on_first);
    PairTimer timer;
    int turn = 0;
    for (auto _ : state) {
        const QPoint at(100 + (turn * 7) % 300, 100 + (turn * 13) % 300);
        const QRegion outline = QRegion(QRect(at - QPoint(12, 12), QSize(40, 40)));
        auto move = [&](MapCanvas& canvas) {
            send_move(canvas, at, Qt::LeftButton);
            canvas.render(&frame, QPoint(), outline);
        };
        timer.run([&] { move(c.icons); }, [&] { move(c.markers); }, turn++);
    }
    timer.report(state);
}
BENCHMARK(BM_OtherObjectsDragMove)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
