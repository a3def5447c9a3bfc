#pragma once

#include <array>
#include <vector>

#include <QImage>
#include <QSize>

// The map canvas's background picture and how it is sampled into the painted
// pixels.
namespace morvex {

// An 8-bit or 1-bit picture, kept as palette indices.
bool indexed_format(QImage::Format format);

// The picture under the map, kept as it was given (8-bit pictures stay 8-bit)
// and sampled straight into the painted pixels, only where a paint shows it. The
// samples are the columns and rows QImage::scaled picks when it stretches the
// picture over the map, so the map looks exactly as a stretched copy would.
struct Backdrop {
    QImage pixels;                   // Format_Indexed8 or Format_RGB32
    std::array<QRgb, 256> colours{}; // of an 8-bit picture, as Format_RGB32 shows them
    QImage::Format probe_format = QImage::Format_RGB32;
    QSize map_size;           // the map the samples below stretch over
    std::vector<int> columns; // per map pixel across, the picture's column
    std::vector<int> rows;    // per map pixel down, the picture's row
    // The samples of the other map sizes fitted since the picture was set (one
    // per zoom), so that a zoom back takes them up again instead of reading
    // them back from Qt once more.
    struct Fitted {
        QSize map;
        std::vector<int> columns, rows;
    };
    std::vector<Fitted> fitted;

    bool empty() const { return pixels.isNull(); }

    void set(const QImage& picture);
    // Which of `source` picture columns (or rows) each of `target` map pixels
    // shows, read back from Qt stretching a one-pixel strip one bit at a time.
    std::vector<int> samples(int source, int target, bool down) const;
    // The samples for a map of this size: read back the first time the map has it.
    void fit(QSize map);
    // Map pixels [from, from + count) of map row `map_row` into `out`.
    void sample_row(int map_row, int from, int count, QRgb* out) const;
};

} // namespace morvex
