/*
 * Makes an icon whose engine keeps just the file names and passes each request for a picture or a
 * size to a temporary QIcon built from them.
 */
#include "file_icon.h"

#include <QIconEngine>
#include <QPainter>

namespace morvex {

namespace {

class FileIconEngine final : public QIconEngine {
public:
    explicit FileIconEngine(QStringList files) : files_(std::move(files)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return decoded().pixmap(size, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        decoded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return decoded().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return decoded().availableSizes(mode, state);
    }
    // Tells only whether names were given; a file that cannot be read does not make the icon null.
    bool isNull() override { return files_.isEmpty(); }
    QString key() const override { return QStringLiteral("morvex-file-icon"); }
    // The copy takes the names alone, so cloning decodes no picture.
    QIconEngine* clone() const override { return new FileIconEngine(files_); }

private:
    QIcon decoded() const {
        QIcon icon;
        for (const QString& file : files_) icon.addFile(file);
        return icon;
    }

    QStringList files_;
};

} // namespace

// The QIcon takes ownership of the engine and deletes it.
QIcon file_icon(const QStringList& files) { return QIcon(new FileIconEngine(files)); }

} // namespace morvex
