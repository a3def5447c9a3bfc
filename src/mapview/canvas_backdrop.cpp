/*
 * Turns a picture into palette indices or 32-bit colours and copies rows of it, stretched over a
 * map, into painted pixels. Setting a picture drops the samples worked out for the one before;
 * fitting a map size then works out, or takes back, one picture column per map column and one
 * picture row per map row. Copying a row only looks these up, so a non-empty picture must be set
 * and fitted first.
 */
#include "canvas_backdrop.h"

#include <algorithm>

#include <QList>

namespace morvex {

bool indexed_format(QImage::Format format) {
    return format == QImage::Format_Indexed8 || format == QImage::Format_Mono || format == QImage::Format_MonoLSB;
}

void Backdrop::set(const QImage& picture) {
    columns.clear();
    rows.clear();
    map_size = QSize();
    fitted.clear();
    if (picture.isNull()) {
        pixels = QImage();
        return;
    }
    // Qt's stretch of an 8-bit or a 1-bit picture picks its samples by a
    // rule of its own, so the samples are read back from a strip of the
    // picture's own format; Alpha8 alone cannot hold the strip's black and
    // white, and is stretched as any other picture.
    const QImage::Format format = picture.format();
    probe_format = format == QImage::Format_Alpha8 ? QImage::Format_RGB32 : format;
    if (indexed_format(format)) {
        pixels = picture.convertToFormat(QImage::Format_Indexed8);
        QImage table(256, 1, QImage::Format_Indexed8);
        QList<QRgb> entries = pixels.colorTable();
        // A short palette is filled up with black, so each of the 256 indices written below has an
        // entry.
        entries.resize(256, qRgb(0, 0, 0));
        table.setColorTable(entries);
        for (int i = 0; i < 256; ++i) table.setPixel(i, 0, static_cast<uint>(i));
        const QImage shown = table.convertToFormat(QImage::Format_RGB32);
        for (int i = 0; i < 256; ++i) colours[static_cast<size_t>(i)] = shown.pixel(i, 0);
    } else if (picture.hasAlphaChannel()) {
        // Stretching goes through premultiplied colour, which makes a
        // wholly transparent pixel black.
        QImage straight = picture.convertToFormat(QImage::Format_ARGB32);
        // Dropping alpha alone would keep the colour stored under a wholly transparent pixel, so
        // it is zeroed first.
        for (int y = 0; y < straight.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(straight.scanLine(y));
            for (int x = 0; x < straight.width(); ++x)
                if (qAlpha(line[x]) == 0) line[x] = 0;
        }
        pixels = straight.convertToFormat(QImage::Format_RGB32);
    } else {
        pixels = picture.convertToFormat(QImage::Format_RGB32);
    }
}

std::vector<int> Backdrop::samples(int source, int target, bool down) const {
    std::vector<int> picked(static_cast<size_t>(target), 0);
    const bool indexed = indexed_format(probe_format);
    // Each pass paints one bit of every source position as black or white, and the stretched strip
    // gives that bit of the position picked. Position 6 of 8 reads black, white, white: 0 + 2 + 4
    // = 6. A source of 1 needs no pass and stays 0.
    for (int bit = 0; (1 << bit) < source; ++bit) {
        QImage strip(down ? 1 : source, down ? source : 1, probe_format);
        if (indexed) strip.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        for (int i = 0; i < source; ++i) {
            const int on = (i >> bit) & 1;
            const int sx = down ? 0 : i;
            const int sy = down ? i : 0;
            if (indexed) strip.setPixel(sx, sy, static_cast<uint>(on));
            else strip.setPixelColor(sx, sy, on ? Qt::white : Qt::black);
        }
        const QImage stretched = strip.scaled(down ? 1 : target, down ? target : 1, Qt::IgnoreAspectRatio,
                                              Qt::FastTransformation)
                                     .convertToFormat(QImage::Format_RGB32);
        for (int i = 0; i < target; ++i)
            if (qRed(stretched.pixel(down ? 0 : i, down ? i : 0)) > 127) picked[static_cast<size_t>(i)] |= 1 << bit;
    }
    // Three bits can spell 7 where a source of 5 ends at 4. The source must be at least 1 for this
    // range to exist.
    for (int& p : picked) p = std::clamp(p, 0, source - 1);
    return picked;
}

void Backdrop::fit(QSize map) {
    if (map == map_size) return;
    // The samples in use are set aside before the search, and a kept entry is erased once taken
    // up, so a size is never held twice.
    if (map_size.isValid()) fitted.push_back({map_size, std::move(columns), std::move(rows)});
    const auto kept = std::find_if(fitted.begin(), fitted.end(), [map](const Fitted& f) { return f.map == map; });
    if (kept != fitted.end()) {
        columns = std::move(kept->columns);
        rows = std::move(kept->rows);
        fitted.erase(kept);
    } else {
        columns = samples(pixels.width(), map.width(), false);
        rows = samples(pixels.height(), map.height(), true);
    }
    map_size = map;
}

// Nothing is checked here: the row and the whole span must lie within the fitted map.
void Backdrop::sample_row(int map_row, int from, int count, QRgb* out) const {
    const uchar* line = pixels.constScanLine(rows[static_cast<size_t>(map_row)]);
    const int* col = columns.data() + from;
    if (pixels.format() == QImage::Format_Indexed8) {
        for (int i = 0; i < count; ++i) out[i] = colours[line[col[i]]];
    } else {
        const auto* source = reinterpret_cast<const QRgb*>(line);
        for (int i = 0; i < count; ++i) out[i] = source[col[i]];
    }
}

} // namespace morvex
