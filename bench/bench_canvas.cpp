// The canvas with a level of 30000 objects: placing every icon and painting the
// first frame, painting a whole frame again, a zoom to 400 %, the small repaints
// of a click, a removal and a pointer move.
//
// Each bench reports, next to its own time, an in-run baseline: a plain copy of
// the same icons (those the frame shows) into a frame of the same size, pixel
// rows straight from a picture, with nothing else drawn and nothing looked up.
// `ratio` is the bench's time over that baseline.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "map_canvas.h"

#ifndef MORVEX_SOURCE_DIR
#define MORVEX_SOURCE_DIR "."
#endif

namespace {

using morvex::kind_slot;
using morvex::MapCanvas;
using morvex::ObjectKind;
using Clock = std::chrono::steady_clock;

constexpr int object_count = 30000;

struct Placed {
    ObjectKind kind;
    int index;
    double x;
    double y;
};

// Objects of all five kinds spread over the whole map, as a big level has them.
std::vector<Placed> level_objects() {
    std::vector<Placed> out;
    std::array<int, morvex::kind_count> counts{};
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int i = 0; i < object_count; ++i) {
        const ObjectKind kind = morvex::object_kinds[next() % morvex::kind_count];
        const int index = ++counts[kind_slot(kind)];
        out.push_back({kind, index, static_cast<double>(next() % 256), static_cast<double>(next() % 256)});
    }
    return out;
}

// A 1024-pixel RGB picture, twice the map's size at 100 %.
QImage city_picture() {
    QImage picture(1024, 1024, QImage::Format_RGB32);
    QPainter p(&picture);
    for (int y = 0; y < 1024; y += 32)
        for (int x = 0; x < 1024; x += 32) p.fillRect(x, y, 32, 32, QColor((x / 4) % 256, (y / 4) % 256, 96));
    return picture;
}

// The shipped city picture (512 x 512, 8 bits a pixel), as the level chooser
// sets it; the 1024-pixel picture when it is not found.
QImage shipped_city_picture() {
    QImage picture(QStringLiteral(MORVEX_SOURCE_DIR "/images/nyc.cmp.bmp"));
    return picture.isNull() ? city_picture() : picture;
}

void place_all(MapCanvas& canvas, const std::vector<Placed>& objects) {
    for (const Placed& o : objects) canvas.place_icon(o.kind, o.index, o.x, o.y);
}

// The plain copy: each icon's rows straight into the frame, clipped to the
// painted area.
class PlainBlit {
public:
    // The icons of `canvas` that show in `area`, as the canvas has them now.
    PlainBlit(const MapCanvas& canvas, const QRegion& area) {
        for (const QRect& r : area) area_.push_back(r & QRect(0, 0, 512, 512));
        for (ObjectKind kind : morvex::object_kinds) {
            const QRect first = canvas.icon_count(kind) > 0 ? canvas.icon_rect(kind, 1) : QRect(0, 0, 6, 6);
            QImage& pic = pictures_[kind_slot(kind)];
            pic = QImage(first.size(), QImage::Format_RGB32);
            pic.fill(QColor(20 * static_cast<int>(kind), 40, 60));
            for (int i = 1; i <= canvas.icon_count(kind); ++i) {
                const QRect r = canvas.icon_rect(kind, i);
                if (canvas.icon_visible(kind, i) && area.intersects(r))
                    icons_.push_back({pic.constBits(), static_cast<int>(pic.bytesPerLine()), r});
            }
        }
    }

    std::size_t icons() const { return icons_.size(); }

    void blit(QImage& frame) const {
        uchar* bits = frame.bits();
        const qsizetype stride = frame.bytesPerLine();
        for (const Shown& s : icons_)
            for (const QRect& clip : area_) {
                const QRect part = s.box & clip;
                if (part.isEmpty()) continue;
                const uchar* from = s.bits + (part.top() - s.box.top()) * s.stride + (part.left() - s.box.left()) * 4;
                for (int y = part.top(); y <= part.bottom(); ++y, from += s.stride) {
                    auto* to = reinterpret_cast<QRgb*>(bits + y * stride) + part.left();
                    const auto* row = reinterpret_cast<const QRgb*>(from);
                    for (int i = 0; i < part.width(); ++i) to[i] = row[i];
                }
            }
    }

    // Milliseconds one copy takes, the mean of enough runs to be steady. The
    // frame is filled afresh before each copy, untimed, as a paint fills it
    // with the map before the icons go on.
    double milliseconds() const {
        QImage frame(512, 512, QImage::Format_RGB32);
        int runs = 0;
        auto elapsed = Clock::duration::zero();
        while (runs < 20 || elapsed < std::chrono::milliseconds(200)) {
            frame.fill(QColor(128, 128, 128));
            const auto start = Clock::now();
            blit(frame);
            benchmark::DoNotOptimize(frame.constBits());
            elapsed += Clock::now() - start;
            ++runs;
        }
        return std::chrono::duration<double, std::milli>(elapsed).count() / runs;
    }

private:
    struct Shown {
        const uchar* bits;
        int stride;
        QRect box;
    };
    std::vector<QRect> area_;
    std::array<QImage, morvex::kind_count> pictures_;
    std::vector<Shown> icons_;
};

// Times the bench's own loop by the clock, so its figure and the baseline's
// come from the same kind of measurement.
class LoopTimer {
public:
    void start() { began_ = Clock::now(); }
    void stop() { total_ += Clock::now() - began_; }
    // The bench's milliseconds a run, the baseline's, and their ratio.
    void report(benchmark::State& state, const PlainBlit& baseline) const {
        const double own = std::chrono::duration<double, std::milli>(total_).count() /
                           static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
        const double floor = baseline.milliseconds();
        state.counters["ms"] = own;
        state.counters["baseline_ms"] = floor;
        state.counters["ratio"] = own / floor;
        state.counters["icons_shown"] = static_cast<double>(baseline.icons());
    }

private:
    Clock::time_point began_;
    Clock::duration total_ = Clock::duration::zero();
};

void BM_LoadAndFirstPaint(benchmark::State& state) {
    const auto objects = level_objects();
    const QImage picture = city_picture();
    MapCanvas canvas;
    canvas.show();
    QImage frame(512, 512, QImage::Format_RGB32);
    LoopTimer timer;
    for (auto _ : state) {
        timer.start();
        canvas.set_background(picture);
        canvas.clear_icons();
        place_all(canvas, objects);
        canvas.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
        timer.stop();
    }
    timer.report(state, PlainBlit(canvas, canvas.rect()));
}
BENCHMARK(BM_LoadAndFirstPaint)->Unit(benchmark::kMillisecond);

void BM_FullRepaint(benchmark::State& state) {
    const int zoom = static_cast<int>(state.range(0));
    const auto objects = level_objects();
    MapCanvas canvas;
    canvas.set_background(city_picture());
    canvas.show();
    place_all(canvas, objects);
    canvas.apply_zoom(zoom);
    if (zoom == 4) canvas.hscroll()->setValue(200);
    QImage frame(512, 512, QImage::Format_RGB32);
    canvas.render(&frame);
    LoopTimer timer;
    for (auto _ : state) {
        timer.start();
        canvas.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
        timer.stop();
    }
    timer.report(state, PlainBlit(canvas, canvas.rect()));
}
BENCHMARK(BM_FullRepaint)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// The zoom command's canvas part and the frame it leads to: from 100 % to
// 400 % with every icon placed and the map picture under them. The way back
// to 100 % is not timed.
void BM_ZoomToFourHundred(benchmark::State& state) {
    const auto objects = level_objects();
    MapCanvas canvas;
    canvas.set_background(state.range(0) == 0 ? shipped_city_picture() : city_picture());
    canvas.show();
    place_all(canvas, objects);
    QImage frame(512, 512, QImage::Format_RGB32);
    canvas.render(&frame);
    LoopTimer timer;
    for (auto _ : state) {
        timer.start();
        canvas.apply_zoom(4);
        canvas.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
        timer.stop();
        state.PauseTiming();
        canvas.apply_zoom(1);
        canvas.render(&frame);
        state.ResumeTiming();
    }
    canvas.apply_zoom(4);
    timer.report(state, PlainBlit(canvas, canvas.rect()));
    state.SetLabel(state.range(0) == 0 ? "nyc.cmp.bmp 512x512x8" : "1024x1024x32");
}
BENCHMARK(BM_ZoomToFourHundred)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A click that moves the selection from one icon to another: two small areas
// repainted in one paint event.
void BM_SelectionRepaint(benchmark::State& state) {
    const auto objects = level_objects();
    MapCanvas canvas;
    canvas.set_background(city_picture());
    canvas.show();
    place_all(canvas, objects);
    QImage frame(512, 512, QImage::Format_RGB32);
    const QRect a = canvas.icon_rect(ObjectKind::parked_car, 1).adjusted(-1, -1, 1, 1);
    const QRect b = canvas.icon_rect(ObjectKind::powerup, 7).adjusted(-1, -1, 1, 1);
    const QRegion area = QRegion(a) | QRegion(b);
    LoopTimer timer;
    bool first = true;
    for (auto _ : state) {
        timer.start();
        canvas.select_object(first ? ObjectKind::parked_car : ObjectKind::powerup, first ? 1 : 7, Qt::LeftButton);
        canvas.render(&frame, QPoint(), area);
        benchmark::DoNotOptimize(frame.constBits());
        timer.stop();
        first = !first;
    }
    timer.report(state, PlainBlit(canvas, area));
}
BENCHMARK(BM_SelectionRepaint)->Unit(benchmark::kMicrosecond);

// Delete's canvas part: an icon removed and its place repainted. The icon is
// put back, untimed, for the next run.
void BM_RemoveIconAndRepaint(benchmark::State& state) {
    const auto objects = level_objects();
    MapCanvas canvas;
    canvas.set_background(city_picture());
    canvas.show();
    place_all(canvas, objects);
    QImage frame(512, 512, QImage::Format_RGB32);
    const int last = canvas.icon_count(ObjectKind::parked_car);
    const QRect area = canvas.icon_rect(ObjectKind::parked_car, last).adjusted(-1, -1, 1, 1);
    const QPointF block(canvas.icon_position(ObjectKind::parked_car, last) / (2 * morvex::twips_per_pixel));
    LoopTimer timer;
    for (auto _ : state) {
        timer.start();
        canvas.remove_icon(ObjectKind::parked_car, last);
        canvas.render(&frame, QPoint(), QRegion(area));
        benchmark::DoNotOptimize(frame.constBits());
        timer.stop();
        state.PauseTiming();
        canvas.place_icon(ObjectKind::parked_car, last, block.x(), block.y());
        state.ResumeTiming();
    }
    timer.report(state, PlainBlit(canvas, area));
}
BENCHMARK(BM_RemoveIconAndRepaint)->Unit(benchmark::kMicrosecond);

// The pointer crossing the map at 100 %: the hit test of every move.
void BM_PointerMoves(benchmark::State& state) {
    const auto objects = level_objects();
    MapCanvas canvas;
    canvas.show();
    place_all(canvas, objects);
    LoopTimer timer;
    int x = 0;
    for (auto _ : state) {
        timer.start();
        const QPointF at((x * 7) % 512, (x * 13) % 512);
        QMouseEvent move(QEvent::MouseMove, at, canvas.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &move);
        timer.stop();
        ++x;
    }
    // Against the copy of one icon's worth of pixels: what the pointer covers.
    timer.report(state, PlainBlit(canvas, canvas.icon_rect(ObjectKind::parked_car, 1)));
}
BENCHMARK(BM_PointerMoves)->Unit(benchmark::kMicrosecond);

void BM_GrabWholeWidget(benchmark::State& state) {
    const auto objects = level_objects();
    MapCanvas canvas;
    canvas.set_background(city_picture());
    canvas.show();
    place_all(canvas, objects);
    LoopTimer timer;
    for (auto _ : state) {
        timer.start();
        QPixmap shot = canvas.grab();
        benchmark::DoNotOptimize(shot.cacheKey());
        timer.stop();
    }
    timer.report(state, PlainBlit(canvas, canvas.rect()));
}
BENCHMARK(BM_GrabWholeWidget)->Unit(benchmark::kMillisecond);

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
