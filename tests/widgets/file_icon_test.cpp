// An icon decoded from its files when asked for answers as a QIcon holding the
// same files does, for the files' own sizes and others, in every mode.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "file_icon.h"

namespace morvex {
namespace {

QImage picture(int side, QRgb colour) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    image.setPixel(0, side - 1, qRgba(0, 0, 0, 0)); // a see-through corner
    return image;
}

TEST(FileIcon, AnswersAsAQIconHoldingTheSameFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList files = {dir.filePath(QStringLiteral("small.png")), dir.filePath(QStringLiteral("large.png"))};
    ASSERT_TRUE(picture(6, qRgb(200, 20, 20)).save(files[0]));
    ASSERT_TRUE(picture(24, qRgb(20, 20, 200)).save(files[1]));
    QIcon held;
    for (const QString& file : files) held.addFile(file);
    const QIcon lazy = file_icon(files);

    EXPECT_FALSE(lazy.isNull());
    EXPECT_EQ(lazy.availableSizes(), held.availableSizes());
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
        for (const int side : {6, 24, 4, 12, 48}) {
            const QSize size(side, side);
            EXPECT_EQ(lazy.actualSize(size, mode), held.actualSize(size, mode)) << side;
            EXPECT_EQ(lazy.pixmap(size, mode).toImage(), held.pixmap(size, mode).toImage()) << side << " mode " << mode;
        }
    EXPECT_TRUE(file_icon({}).isNull());
}

} // namespace
} // namespace morvex
