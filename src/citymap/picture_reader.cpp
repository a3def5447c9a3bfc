#include "picture_reader.h"

#include <cstdlib>
#include <string>

#include <QBuffer>
#include <QImageReader>

#include "file_system.h"

namespace morvex {

namespace {

// Whether a BMP file holds fewer bytes than its header says its pixels take:
// the reader fills such a file's missing rows without a word.
bool bmp_cut_short(const QByteArray& file) {
    if (file.size() < 30 || !file.startsWith("BM")) return false;
    auto u32 = [&file](int at) {
        return static_cast<quint32>(static_cast<unsigned char>(file[at])) |
               static_cast<quint32>(static_cast<unsigned char>(file[at + 1])) << 8 |
               static_cast<quint32>(static_cast<unsigned char>(file[at + 2])) << 16 |
               static_cast<quint32>(static_cast<unsigned char>(file[at + 3])) << 24;
    };
    const qint64 declared = u32(2);
    if (declared > file.size()) return true;
    // An uncompressed picture needs its offset plus every row, each padded to four bytes.
    if (file.size() < 34 || u32(14) < 40 || u32(30) != 0) return false;
    const qint64 width = static_cast<qint32>(u32(18));
    const qint64 height = std::abs(static_cast<qint64>(static_cast<qint32>(u32(22))));
    const qint64 bits = static_cast<unsigned char>(file[28]) | static_cast<unsigned char>(file[29]) << 8;
    const qint64 row = (std::abs(width) * bits + 31) / 32 * 4;
    return static_cast<qint64>(u32(10)) + row * height > file.size();
}

} // namespace

QImage picture_of_bytes(const QByteArray& bytes) {
    QByteArray held = bytes;
    QBuffer buffer(&held);
    buffer.open(QIODevice::ReadOnly);
    // The bytes say what kind of picture they hold, whatever the file's name says.
    QImageReader reader(&buffer);
    QImage image;
    // What the reader made of a part of a picture is not the picture.
    if (!reader.read(&image) || reader.error() != QImageReader::UnknownError || bmp_cut_short(bytes)) return {};
    return image;
}

PictureRead read_picture_file(const std::string& path) {
    PictureRead read;
    std::string bytes;
    fs::FileStatus status;
    if (const fs::Error error = fs::read_whole_file(path, picture_file_cap, bytes, status)) {
        read.failure = error.code == fs::Errc::not_found ? PictureFailure::no_such_file : PictureFailure::unreadable;
        return read;
    }
    read.image = picture_of_bytes(QByteArray::fromStdString(bytes));
    if (read.image.isNull()) read.failure = PictureFailure::not_a_picture;
    return read;
}

} // namespace morvex
