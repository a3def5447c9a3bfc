#pragma once

// A picture as plain memory: one 32-bit colour a pixel, 0xFFRRGGBB, rows from
// the top. In memory this is the layout of QImage::Format_RGB32, so the editor
// can show a buffer without converting it; the command-line tool writes it to
// a file without any picture library but libpng.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvex {

using Colour = std::uint32_t;

constexpr Colour rgb(int red, int green, int blue) {
    return 0xFF000000u | (Colour(red & 0xFF) << 16) | (Colour(green & 0xFF) << 8) | Colour(blue & 0xFF);
}
constexpr int red_of(Colour colour) { return int((colour >> 16) & 0xFF); }
constexpr int green_of(Colour colour) { return int((colour >> 8) & 0xFF); }
constexpr int blue_of(Colour colour) { return int(colour & 0xFF); }

struct PixelBuffer {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels; // width * height, row by row from the top

    PixelBuffer() = default;
    PixelBuffer(int w, int h, Colour fill = rgb(0, 0, 0))
        : width(w), height(h), pixels(std::size_t(w) * std::size_t(h), fill) {}

    Colour* row(int y) { return pixels.data() + std::size_t(y) * std::size_t(width); }
    const Colour* row(int y) const { return pixels.data() + std::size_t(y) * std::size_t(width); }
    Colour pixel(int x, int y) const { return row(y)[x]; }
};

} // namespace morvex
