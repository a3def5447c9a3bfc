// Reading and rendering a full-size city map: every one of the 65536 squares
// has a column of its own, as in the game's files, mixing water, roads,
// pavements, fields and buildings of one to six levels. Rendering must stay
// well under 50 ms so the editor can draw a picture when the user picks a file.
// Each reports its time next to an in-run baseline, with their `ratio`.
#include <benchmark/benchmark.h>

#include <span>
#include <string>

#include "../tests/citymap/city_map_writer.h"
#include "baseline.h"
#include "city_map.h"
#include "city_map_render.h"

using namespace morvex;

namespace {

const std::string& full_map() {
    static const std::string bytes = [] {
        test::CityMapWriter writer;
        std::uint16_t blocks[6];
        for (int type = 0; type < 6; ++type)
            blocks[type] = writer.add_block(test::cmp_block(type, type == 2 ? 0x80 : 0, 0x05));
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                const unsigned hash = unsigned(x * 7919 + y * 104729) % 97;
                std::vector<std::uint16_t> column;
                if (hash < 10) {
                    column = {blocks[test::cmp_water]};
                } else if (x % 8 == 0 || y % 8 == 0) {
                    column = {blocks[test::cmp_road]};
                } else if (x % 8 == 1 || y % 8 == 1) {
                    column = {blocks[test::cmp_pavement]};
                } else if (hash < 25) {
                    column = {blocks[test::cmp_field]};
                } else {
                    column.assign(1 + hash % 6, blocks[test::cmp_building]);
                    column.push_back(blocks[test::cmp_air]);
                    if (column.size() > 6) column.resize(6);
                }
                writer.set_square(x, y, writer.add_column(column));
            }
        }
        for (int i = 0; i < 40; ++i) writer.add_district(i, i, 10, 10, 1, "District");
        return writer.bytes();
    }();
    return bytes;
}

std::span<const std::uint8_t> full_map_bytes() {
    const std::string& bytes = full_map();
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

using bench::Clock;
using bench::fastest_seconds;
using bench::seconds_since;

void report(benchmark::State& state, double total_seconds, double baseline_seconds) {
    const double mean = total_seconds / static_cast<double>(state.iterations());
    state.counters["ms"] = mean * 1e3;
    state.counters["baseline_ms"] = baseline_seconds * 1e3;
    state.counters["ratio"] = mean / baseline_seconds;
}

// Against one copy of the file's bytes into memory of their own: the least
// any reader that keeps what it read costs.
void BM_ReadCityMap(benchmark::State& state) {
    const auto bytes = full_map_bytes();
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        CityMapRead read = read_city_map_bytes(bytes);
        total += seconds_since(start);
        if (!read) state.SkipWithError(read.error.c_str());
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
    report(state, total, fastest_seconds([&bytes] {
        std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
        benchmark::DoNotOptimize(copy.data());
    }));
}
BENCHMARK(BM_ReadCityMap)->Unit(benchmark::kMillisecond);

void BM_RenderCityMap(benchmark::State& state) {
    const CityMapRead read = read_city_map_bytes(full_map_bytes());
    if (!read) {
        state.SkipWithError(read.error.c_str());
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        PixelBuffer picture = render_city_map(*read.map);
        total += seconds_since(start);
        benchmark::DoNotOptimize(picture.pixels.data());
    }
    // Against making a picture of the same size, every pixel written once.
    const PixelBuffer shape = render_city_map(*read.map);
    report(state, total, fastest_seconds([&shape] {
        PixelBuffer picture(shape.width, shape.height, rgb(1, 2, 3));
        benchmark::DoNotOptimize(picture.pixels.data());
    }));
}
BENCHMARK(BM_RenderCityMap)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
