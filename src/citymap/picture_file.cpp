#include "picture_file.h"

#include "png_library.h"

#include <cctype>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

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

bool write_bmp(const PixelBuffer& picture, std::FILE* file) {
    const std::string bytes = bmp_bytes(picture);
    return !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// libpng reports a fault by calling the error function, which must not return:
// it jumps back to the setjmp in encode_png. It prints nothing; the caller
// says what failed.
[[noreturn]] void png_failed(png_structp png, png_const_charp) {
    png_library()->longjmp(png, 1);
    std::abort(); // libpng's longjmp does not come back
}
void png_warned(png_structp, png_const_charp) {}

// The jump back from png_failed skips this frame's destructors, so it holds
// none: the row buffer belongs to the caller.
bool encode_png(const PngLibrary& lib, png_structp png, png_infop info, const PixelBuffer& picture, png_bytep row,
                std::FILE* file) {
    if (setjmp(*lib.set_longjmp_fn(png, std::longjmp, sizeof(std::jmp_buf)))) return false;
    lib.init_io(png, file);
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

bool write_png(const PixelBuffer& picture, std::FILE* file) {
    const PngLibrary* lib = png_library();
    if (!lib) return false;
    png_structp png = lib->create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, png_warned);
    if (!png) return false;
    png_infop info = lib->create_info_struct(png);
    std::vector<png_byte> row(std::size_t(picture.width) * 3);
    const bool ok = info && encode_png(*lib, png, info, picture, row.data(), file);
    lib->destroy_write_struct(&png, &info);
    return ok;
}

// Only a regular file is taken away: a device such as /dev/stdout, or a link,
// stays where it is.
void remove_half_written(const std::string& path) {
    std::error_code error;
    if (std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::regular)
        std::filesystem::remove(path, error);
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
    // Without libpng no PNG can be written: nothing is touched.
    if (is_png_path(path) && !png_library()) return false;
    // A picture file that is already there is written beside itself first and
    // put in its place only when every byte is out, so that a full disk never
    // costs the user the picture they had. Anything else (a new name, or a
    // device such as standard output) is written straight into.
    std::error_code error;
    const std::filesystem::path target = std::filesystem::exists(path, error) &&
                                                 std::filesystem::is_regular_file(path, error)
                                             ? std::filesystem::canonical(path, error)
                                             : std::filesystem::path();
    const bool beside = !error && !target.empty();
    std::string written = path;
    std::FILE* file = nullptr;
    if (beside) {
        written = target.string() + ".XXXXXX";
        const int fd = ::mkstemp(written.data());
        if (fd < 0) return false;
        struct stat st {};
        if (::stat(target.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
        file = ::fdopen(fd, "wb");
        if (!file) {
            ::close(fd);
            ::unlink(written.c_str());
            return false;
        }
    } else {
        file = std::fopen(path.c_str(), "wb");
        if (!file) return false;
    }
    bool ok = is_png_path(path) ? write_png(picture, file) : write_bmp(picture, file);
    ok = std::fflush(file) == 0 && !std::ferror(file) && ok;
    ok = std::fclose(file) == 0 && ok;
    if (ok && beside) ok = ::rename(written.c_str(), target.c_str()) == 0;
    if (!ok) remove_half_written(written);
    return ok;
}

} // namespace morvex
