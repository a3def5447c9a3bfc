// The canvas with a level of 30000 objects: placing every icon and painting the
// first frame, and painting a whole frame again.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include "map_canvas.h"

namespace {

using morvex::MapCanvas;

constexpr int object_count = 30000;

struct Placed {
    int kind;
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
        const int kind = static_cast<int>(next() % morvex::kind_count) + 1;
        const int index = ++counts[static_cast<size_t>(kind - 1)];
        out.push_back({kind, index, static_cast<double>(next() % 256), static_cast<double>(next() % 256)});
    }
    return out;
}

QImage city_picture() {
    QImage picture(1024, 1024, QImage::Format_RGB32);
    QPainter p(&picture);
    for (int y = 0; y < 1024; y += 32)
        for (int x = 0; x < 1024; x += 32) p.fillRect(x, y, 32, 32, QColor((x / 4) % 256, (y / 4) % 256, 96));
    return picture;
}

void place_all(MapCanvas& canvas, const std::vector<Placed>& objects) {
    for (const Placed& o : objects) canvas.place_icon(o.kind, o.index, o.x, o.y);
}

void BM_LoadAndFirstPaint(benchmark::State& state) {
    const auto objects = level_objects();
    const QImage picture = city_picture();
    MapCanvas canvas;
    canvas.show();
    QImage frame(512, 512, QImage::Format_RGB32);
    for (auto _ : state) {
        canvas.set_background(picture);
        canvas.clear_icons();
        place_all(canvas, objects);
        canvas.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["icons"] = object_count;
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
    for (auto _ : state) {
        canvas.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_FullRepaint)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_GrabWholeWidget(benchmark::State& state) {
    const auto objects = level_objects();
    MapCanvas canvas;
    canvas.set_background(city_picture());
    canvas.show();
    place_all(canvas, objects);
    for (auto _ : state) {
        QPixmap shot = canvas.grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    }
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
