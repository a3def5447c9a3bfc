#pragma once

// Reading a picture file for the map's background: the file's bytes come
// through the document's file layer (a regular file only, never waiting on a
// FIFO or a device), and the picture is made from them only when the reader
// can read it whole.
#include <string>

#include <QImage>

namespace morvex {

// The most bytes a background picture file may hold.
constexpr qint64 picture_file_cap = 256LL * 1024 * 1024;

enum class PictureFailure {
    none,
    no_such_file,  // the name holds nothing
    unreadable,    // not a regular file, cannot be opened or read, too large
    not_a_picture, // the bytes are no picture the reader knows, or not all of one
};

struct PictureRead {
    QImage image; // null on failure
    PictureFailure failure = PictureFailure::none;

    bool ok() const { return failure == PictureFailure::none; }
};

// `path` is the file's name as the system's bytes.
PictureRead read_picture_file(const std::string& path);

// The picture in `bytes`, or a null image when the reader cannot read it
// whole (a file cut short among them).
QImage picture_of_bytes(const QByteArray& bytes);

} // namespace morvex
