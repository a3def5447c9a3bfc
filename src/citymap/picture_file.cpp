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

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <random>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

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

// A path of the program's own bytes as the file system library takes it: on
// Windows those bytes are UTF-8.
std::filesystem::path file_path(const std::string& path) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
#else
    return path;
#endif
}

// Only a regular file is taken away: a device such as /dev/stdout, or a link,
// stays where it is.
void remove_half_written(const std::string& path) {
    std::error_code error;
    if (std::filesystem::symlink_status(file_path(path), error).type() == std::filesystem::file_type::regular)
        std::filesystem::remove(file_path(path), error);
}

#ifdef _WIN32

// Paths are UTF-8; Windows takes them as UTF-16.
std::wstring wide(const std::string& path) {
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, path.data(), int(path.size()), nullptr, 0);
    std::wstring out(std::size_t(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, path.data(), int(path.size()), out.data(), size);
    return out;
}

std::FILE* open_new(const std::string& path) { return ::_wfopen(wide(path).c_str(), L"wb"); }

// A new file beside `target`, its name in `written`.
std::FILE* open_beside(const std::string& target, std::string& written) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        written = target + "." + std::to_string(random() % 1000000);
        HANDLE handle = ::CreateFileW(wide(written).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (::GetLastError() == ERROR_FILE_EXISTS) continue;
            return nullptr;
        }
        const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
        if (fd < 0) {
            ::CloseHandle(handle);
            ::DeleteFileW(wide(written).c_str());
            return nullptr;
        }
        if (std::FILE* file = ::_fdopen(fd, "wb")) return file;
        ::_close(fd);
        ::DeleteFileW(wide(written).c_str());
        return nullptr;
    }
    return nullptr;
}

// The replaced file's attributes and permissions stay with the name.
bool put_in_place(const std::string& written, const std::string& target) {
    const std::wstring from = wide(written), to = wide(target);
    return ::ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) ||
           ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

#else

std::FILE* open_new(const std::string& path) { return std::fopen(path.c_str(), "wb"); }

// A new file beside `target` with its mode, its name in `written`.
std::FILE* open_beside(const std::string& target, std::string& written) {
    written = target + ".XXXXXX";
    const int fd = ::mkstemp(written.data());
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        ::unlink(written.c_str());
    }
    return file;
}

bool put_in_place(const std::string& written, const std::string& target) {
    return ::rename(written.c_str(), target.c_str()) == 0;
}

#endif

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
    const std::filesystem::path name = file_path(path);
    const std::filesystem::path target = std::filesystem::exists(name, error) &&
                                                 std::filesystem::is_regular_file(name, error)
                                             ? std::filesystem::canonical(name, error)
                                             : std::filesystem::path();
    const bool beside = !error && !target.empty();
    std::string written = path;
    const std::u8string target_utf8 = target.u8string();
    const std::string target_bytes(target_utf8.begin(), target_utf8.end());
    std::FILE* file = beside ? open_beside(target_bytes, written) : open_new(path);
    if (!file) return false;
    bool ok = is_png_path(path) ? write_png(picture, file) : write_bmp(picture, file);
    ok = std::fflush(file) == 0 && !std::ferror(file) && ok;
    ok = std::fclose(file) == 0 && ok;
    if (ok && beside) ok = put_in_place(written, target_bytes);
    if (!ok) remove_half_written(written);
    return ok;
}

} // namespace morvex
