#include "picture_file.h"

#include "png_library.h"

#include <cctype>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "file_system.h"

namespace morvex {

namespace {

constexpr std::size_t bmp_header_size = 14 + 40; // file header + BITMAPINFOHEADER

void put16(std::string& out, std::uint32_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}

void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

// BMP rows are padded to whole 4-byte words.
std::uint64_t bmp_row_size(int width) { return (std::uint64_t(width) * 3 + 3) / 4 * 4; }

// libpng reports a fault by calling the error function, which must not return:
// it jumps back to the setjmp in encode_png. It prints nothing; the caller
// says what failed.
[[noreturn]] void png_failed(png_structp png, png_const_charp) {
    png_library()->longjmp(png, 1);
    std::abort(); // libpng's longjmp does not come back
}
void png_warned(png_structp, png_const_charp) {}

// libpng's output goes to the end of a string.
struct PngOutput {
    std::string bytes;
};
void png_put(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<PngOutput*>(png_library()->get_io_ptr(png));
    out->bytes.append(reinterpret_cast<const char*>(data), length);
}
void png_flushed(png_structp) {}

// The jump back from png_failed skips this frame's destructors, so it holds
// none: the row buffer and the output belong to the caller.
bool encode_png(const PngLibrary& lib, png_structp png, png_infop info, const PixelBuffer& picture, png_bytep row,
                PngOutput& output) {
    if (setjmp(*lib.set_longjmp_fn(png, std::longjmp, sizeof(std::jmp_buf)))) return false;
    lib.set_write_fn(png, &output, png_put, png_flushed);
    lib.set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    lib.set_pHYs(png, info, picture_dots_per_metre, picture_dots_per_metre, PNG_RESOLUTION_METER);
    lib.write_info(png, info);
    for (int y = 0; y < picture.height; ++y) {
        const Colour* pixels = picture.row(y);
        png_bytep out = row;
        for (int x = 0; x < picture.width; ++x) {
            *out++ = png_byte(red_of(pixels[x]));
            *out++ = png_byte(green_of(pixels[x]));
            *out++ = png_byte(blue_of(pixels[x]));
        }
        lib.write_row(png, row);
    }
    lib.write_end(png, info);
    return true;
}

// The whole PNG file; empty when libpng cannot make it.
std::string png_bytes(const PixelBuffer& picture) {
    const PngLibrary* lib = png_library();
    if (!lib) return {};
    png_structp png = lib->create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, png_warned);
    if (!png) return {};
    png_infop info = lib->create_info_struct(png);
    std::vector<png_byte> row(std::size_t(picture.width) * 3);
    PngOutput out;
    const bool ok = info && encode_png(*lib, png, info, picture, row.data(), out);
    lib->destroy_write_struct(&png, &info);
    return ok ? std::move(out.bytes) : std::string();
}

// A new picture file, or one that replaces the regular file `target`, made
// whole beside it and then put in its place, so that a full disk never costs
// the user the picture they had and never leaves half a picture.
bool write_beside(const std::string& target, const std::string& bytes, const fs::FileStatus* replaced) {
    fs::Copy copy;
    fs::Error error = fs::make_copy_beside(target, copy);
    if (!error) error = copy.file.write_all(bytes);
    if (!error) error = fs::set_mode(copy, replaced ? replaced->mode : fs::new_file_mode());
    if (!error) error = copy.file.sync();
    if (error) {
        fs::discard_copy(copy);
        return false;
    }
    return !fs::place_copy(copy, target, replaced ? fs::Placing::replace : fs::Placing::new_name);
}

} // namespace

std::string bmp_bytes(const PixelBuffer& picture) {
    const std::uint64_t row_size = bmp_row_size(picture.width);
    const std::uint64_t data_size = row_size * std::uint64_t(picture.height);
    if (picture.width < 0 || picture.height < 0 || data_size + bmp_header_size > 0xFFFFFFFFu) return {};
    std::string out;
    out.reserve(bmp_header_size + data_size);
    out += "BM";
    put32(out, std::uint32_t(bmp_header_size + data_size));
    put32(out, 0); // reserved
    put32(out, std::uint32_t(bmp_header_size));
    put32(out, 40);
    put32(out, std::uint32_t(picture.width));
    put32(out, std::uint32_t(picture.height)); // positive: rows from the bottom up
    put16(out, 1);                              // planes
    put16(out, 24);                             // bits a pixel
    put32(out, 0);                              // no compression
    put32(out, std::uint32_t(data_size));
    put32(out, picture_dots_per_metre);
    put32(out, picture_dots_per_metre);
    put32(out, 0); // colours used: no palette
    put32(out, 0); // important colours
    const std::size_t padding = std::size_t(row_size) - std::size_t(picture.width) * 3;
    for (int y = picture.height - 1; y >= 0; --y) {
        const Colour* pixels = picture.row(y);
        for (int x = 0; x < picture.width; ++x) {
            out.push_back(char(blue_of(pixels[x])));
            out.push_back(char(green_of(pixels[x])));
            out.push_back(char(red_of(pixels[x])));
        }
        out.append(padding, '\0');
    }
    return out;
}

bool is_png_path(const std::string& path) {
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    for (char& c : end) c = char(std::tolower(static_cast<unsigned char>(c)));
    return end == ".png";
}

bool write_picture_file(const PixelBuffer& picture, const std::string& path) {
    const std::string bytes = is_png_path(path) ? png_bytes(picture) : bmp_bytes(picture);
    if (bytes.empty()) return false;
    // A device or a pipe (standard output given by name) takes the picture as
    // a stream.
    {
        fs::File stream;
        fs::FileStatus status;
        const fs::Error opened = fs::open_stream_to_write(path, stream, status);
        if (!opened && status.kind != fs::FileKind::regular) return !stream.write_all(bytes) && !stream.close();
        if (opened && opened.code != fs::Errc::not_found && opened.code != fs::Errc::access_denied) return false;
    }
    // Anything else is a regular file or a new name, written beside itself
    // (through symbolic links, also dangling ones).
    std::string target;
    fs::FileStatus status;
    if (fs::resolve_links(path, target)) return false;
    if (const fs::Error error = fs::status_of(target, status)) {
        if (error.code != fs::Errc::not_found) return false;
        return write_beside(target, bytes, nullptr);
    }
    if (status.kind != fs::FileKind::regular) return false;
    return write_beside(target, bytes, &status);
}

} // namespace morvex
