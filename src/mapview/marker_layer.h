#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "other_objects.h"
#include "pixel_box.h"

// The markers of the objects of the other kinds on the map: where each lies
// in map pixels at the present zoom, which lie over an area, and which is on
// top at a point. Plain C++: the canvas paints them and carries the mouse.
namespace morvex {

// Every marker picture is this size; each stands with its top-left corner at
// its block's, as the icons do.
constexpr int marker_side = 5;

class MarkerLayer {
public:
    // The level's table, in file order: later lines' markers lie above earlier ones.
    void set(std::vector<OtherObject> objects);
    void clear() { set({}); }
    void set_zoom(int zoom_factor);
    int zoom() const { return zoom_; }

    const std::vector<OtherObject>& objects() const { return objects_; }
    std::size_t size() const { return objects_.size(); }
    const OtherObject& operator[](std::size_t i) const { return objects_[i]; }
    // The marker of the object on `line`.
    std::optional<std::size_t> find_line(int line) const;
    // The object now lies at block (x, y).
    void move(std::size_t i, int x, int y);

    // Map pixels the marker covers at the present zoom.
    // In the header: a whole frame asks it for every marker, twice.
    PixelBox box(std::size_t i) const {
        // Far-off blocks (a file may hold any number) stay far off without overflow.
        auto pixel = [this](int block) { return std::clamp(block, -100000, 100000) * 2 * zoom_; };
        const int left = pixel(objects_[i].x), top = pixel(objects_[i].y);
        return {left, top, left + marker_side, top + marker_side};
    }
    // The top-most marker covering a map pixel.
    std::optional<std::size_t> hit(int x, int y) const;
    // The markers meeting a map-pixel area, bottom to top, into `out`.
    void over(const PixelBox& area, std::vector<std::size_t>& out) const;

private:
    // Tiles of 8 x 8 blocks over the map; markers off the map go into the
    // edge tiles. A marker is smaller than a tile at every zoom, so the
    // markers over a point lie in its own tile or the one up or left of it.
    static constexpr int tile_blocks = 8;
    static constexpr int tile_side = 256 / tile_blocks;
    static int tile_of_block(int block);
    std::size_t tile_of(const OtherObject& o) const;
    void retile();

    std::vector<OtherObject> objects_;
    std::vector<std::vector<std::size_t>> tiles_ = std::vector<std::vector<std::size_t>>(tile_side * tile_side);
    int zoom_ = 1;
};

} // namespace morvex
