/*
 * Checks that the picture reader gives an image for a whole picture file and a specific failure
 * for anything else. Each case names a directory entry and says how to make it; the loop creates
 * it in a new temporary folder, reads it and compares the result. The good files hold one green
 * picture encoded in memory, so the decoded image can be compared with its source.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <sys/stat.h>

#include "picture_reader.h"
#include "test_files.h"

namespace morvex {
namespace {

// Encodes through a QBuffer, which writes into the byte array it was given, so no file is needed
// and the bytes can be cut or stored under another name.
std::string bmp_of(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    return bytes.toStdString();
}

QImage green_picture() {
    QImage picture(512, 512, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    return picture;
}

struct PictureCase {
    const char* what;
    std::string name; // bytes of the file's name, not always UTF-8
    // Tells the loop what to create under the name; with nothing, the path stays free.
    enum { whole_bmp, cut_bmp, text, fifo, folder, nothing } made;
    PictureFailure failure;
};

TEST(PictureReader, ReadsOnlyAWholePictureFromARegularFile) {
    const std::string bmp = bmp_of(green_picture());
    const PictureCase cases[] = {
        {"a whole picture", "whole.bmp", PictureCase::whole_bmp, PictureFailure::none},
        {"a name that is not UTF-8", "gr\xfcn\xff.bmp", PictureCase::whole_bmp, PictureFailure::none},
        {"a whole picture named as another kind", "whole.png", PictureCase::whole_bmp, PictureFailure::none},
        {"the first 5000 bytes of a picture", "cut.bmp", PictureCase::cut_bmp, PictureFailure::not_a_picture},
        {"text", "text.bmp", PictureCase::text, PictureFailure::not_a_picture},
        // Read as a plain file is read, a FIFO nobody writes to would keep the reader waiting.
        {"a FIFO", "fifo.bmp", PictureCase::fifo, PictureFailure::unreadable},
        {"a folder", "folder.bmp", PictureCase::folder, PictureFailure::unreadable},
        {"no file", "missing.bmp", PictureCase::nothing, PictureFailure::no_such_file},
    };
    for (const PictureCase& c : cases) {
#ifdef _WIN32
        // Names on Windows are UTF-16: bytes that are no UTF-8 name no file there.
        if (QString::fromStdString(c.name).toStdString() != c.name) continue;
#endif
        test::TempDir dir;
        const std::string path = dir.file(c.name);
        switch (c.made) {
        case PictureCase::whole_bmp: test::write_bytes(path, bmp); break;
        case PictureCase::cut_bmp: test::write_bytes(path, bmp.substr(0, 5000)); break;
        case PictureCase::text: test::write_bytes(path, "[1]\r\n"); break;
        case PictureCase::fifo:
#ifdef _WIN32
            // This continues the case loop, not the switch, so the read and its checks are skipped
            // too.
            continue; // Windows has no FIFOs in its folders
#else
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            break;
#endif
        case PictureCase::folder: ASSERT_TRUE(std::filesystem::create_directory(path)); break;
        case PictureCase::nothing: break;
        }
        const PictureRead read = read_picture_file(path);
        EXPECT_EQ(read.failure, c.failure) << c.what;
        // The two must agree in every case: an image comes with success and no image comes with a
        // failure.
        EXPECT_EQ(read.ok(), !read.image.isNull()) << c.what;
        if (read.ok()) {
            // The decoder may choose another pixel format, so the image is brought to the source's
            // format before the comparison.
            EXPECT_EQ(read.image.convertToFormat(QImage::Format_RGB32), green_picture()) << c.what;
        }
    }
}

} // namespace
} // namespace morvex
