#pragma once

// Writing a pixel buffer to a picture file: BMP (24 bits a pixel, bottom-up)
// written here, PNG (8-bit RGB) through libpng. Both carry a resolution of
// 100 dots an inch.
#include <string>

#include "pixel_buffer.h"

namespace morvex {

constexpr int picture_dots_per_metre = 3937; // 100 dots an inch

// The whole BMP file.
std::string bmp_bytes(const PixelBuffer& picture);

// True when `path` ends in ".png" in any letter case.
bool is_png_path(const std::string& path);

// Writes the picture as PNG when `path` ends in ".png" (any case), else as BMP,
// through the document's file layer. A regular file or a new name is written
// whole beside itself and then put in place, so no broken picture stays
// behind; a device or a pipe takes the picture as a stream. False when the
// file cannot be opened or written.
bool write_picture_file(const PixelBuffer& picture, const std::string& path);

} // namespace morvex
