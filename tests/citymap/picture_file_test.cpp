// The BMP and PNG writer, checked by reading its files back with Qt's own
// decoders.
#include <csignal>
#include <filesystem>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <QImage>

#include "picture_file.h"
#include "test_files.h"

namespace morvex {
namespace {

// Odd sizes, so BMP rows need padding, and a different colour in every pixel,
// so a swapped channel, a flipped row order or a shifted row shows.
PixelBuffer patterned(int width, int height) {
    PixelBuffer picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.row(y)[x] = rgb(x * 37 + y * 11, 255 - y * 29, (x * y * 53) ^ 0x5A);
    return picture;
}

void expect_same_pixels(const std::string& path, const PixelBuffer& picture) {
    const QImage read(QString::fromStdString(path));
    ASSERT_FALSE(read.isNull()) << path;
    ASSERT_EQ(read.width(), picture.width) << path;
    ASSERT_EQ(read.height(), picture.height) << path;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            ASSERT_EQ(read.pixel(x, y), picture.pixel(x, y)) << path << " at " << x << ", " << y;
}

struct FormatCase {
    const char* name;
    const char* magic;
};

TEST(PictureFile, WritesTheFormatItsNameAsksForWithEveryPixel) {
    const FormatCase cases[] = {
        {"a.bmp", "BM"}, {"b.png", "\x89PNG\r\n\x1a\n"}, {"c.PnG", "\x89PNG\r\n\x1a\n"},
        {"d.picture", "BM"}, {"png", "BM"}, {"e.png.bmp", "BM"},
    };
    test::TempDir dir;
    for (const PixelBuffer& picture : {patterned(7, 5), patterned(1, 1), patterned(512, 3)}) {
        for (const FormatCase& c : cases) {
            const std::string path = dir.file(c.name);
            ASSERT_TRUE(write_picture_file(picture, path)) << c.name;
            EXPECT_EQ(test::read_bytes(path).substr(0, std::string(c.magic).size()), c.magic) << c.name;
            expect_same_pixels(path, picture);
        }
    }
}

TEST(PictureFile, ReplacesAnExistingFileWhole) {
    test::TempDir dir;
    const std::string path = dir.file("city.bmp");
    test::write_bytes(path, std::string(2000000, 'x'));
    ASSERT_TRUE(write_picture_file(patterned(4, 4), path));
    EXPECT_EQ(std::filesystem::file_size(path), bmp_bytes(patterned(4, 4)).size());
    expect_same_pixels(path, patterned(4, 4));
}

TEST(PictureFile, FailsWhenTheFileCannotBeOpened) {
    test::TempDir dir;
    EXPECT_FALSE(write_picture_file(patterned(2, 2), dir.file("no/such/a.bmp")));
    EXPECT_FALSE(write_picture_file(patterned(2, 2), dir.path().string()));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path()));
}

// POSIX devices and file size limits.
#ifndef _WIN32
// A full disk shows only when the buffered bytes go out; a device is left where it is.
TEST(PictureFile, FailsOnAFullDevice) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    test::TempDir dir;
    std::filesystem::create_symlink("/dev/full", dir.file("full.png"));
    EXPECT_FALSE(write_picture_file(patterned(64, 64), "/dev/full"));
    EXPECT_FALSE(write_picture_file(patterned(64, 64), dir.file("full.png")));
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("full.png")));
}

// Standard output given by name is often a pipe, which has no offsets.
TEST(PictureFile, APipeTakesThePictureAsAStream) {
    test::TempDir dir;
    const std::string fifo = dir.file("out.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    for (const bool png : {false, true}) {
        const std::string path = png ? fifo : dir.file("out.bmp");
        if (!png) std::filesystem::create_symlink(fifo, path);
        ASSERT_TRUE(write_picture_file(patterned(9, 3), path)) << path;
        std::string got(100000, '\0');
        const ssize_t count = ::read(reader, got.data(), got.size());
        ASSERT_GT(count, 0);
        got.resize(static_cast<size_t>(count));
        if (png) EXPECT_EQ(got.substr(0, 8), "\x89PNG\r\n\x1a\n");
        else EXPECT_EQ(got, bmp_bytes(patterned(9, 3)));
    }
    ::close(reader);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

// Caps the size of files this process may write, as a nearly full disk would.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit cut = old_;
        cut.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &cut);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};

// A write cut short leaves no half picture: a new name is not left behind, and
// a picture that was already there keeps every byte it had.
TEST(PictureFile, AWriteCutShortLeavesNoHalfPicture) {
    for (const char* name : {"cut.bmp", "cut.png"}) {
        for (const bool existed : {false, true}) {
            test::TempDir dir;
            const std::string path = dir.file(name);
            if (existed) test::write_bytes(path, "an older picture");
            bool written = true;
            {
                const FileSizeLimit limit(3000);
                written = write_picture_file(patterned(200, 200), path);
            }
            EXPECT_FALSE(written) << name;
            if (existed) EXPECT_EQ(test::read_bytes(path), "an older picture") << name;
            else EXPECT_FALSE(std::filesystem::exists(path)) << name;
            int files = 0;
            for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
            EXPECT_EQ(files, existed ? 1 : 0) << name;
        }
    }
}

#endif

TEST(PictureFile, ANewPictureReplacesAnOldOneWhole) {
    test::TempDir dir;
    const std::string path = dir.file("new.bmp");
    test::write_bytes(path, "an older picture");
    ASSERT_TRUE(write_picture_file(patterned(20, 10), path));
    EXPECT_EQ(test::read_bytes(path), bmp_bytes(patterned(20, 10)));
}

} // namespace
} // namespace morvex
