#include "marker_layer.h"

#include <algorithm>

namespace morvex {

void MarkerLayer::set(std::vector<OtherObject> objects) {
    objects_ = std::move(objects);
    retile();
}

void MarkerLayer::set_zoom(int zoom_factor) { zoom_ = zoom_factor; }

int MarkerLayer::tile_of_block(int block) { return std::clamp(block / tile_blocks, 0, tile_side - 1); }

std::size_t MarkerLayer::tile_of(const OtherObject& o) const {
    return static_cast<std::size_t>(tile_of_block(o.y) * tile_side + tile_of_block(o.x));
}

void MarkerLayer::retile() {
    for (auto& t : tiles_) t.clear();
    for (std::size_t i = 0; i < objects_.size(); ++i) tiles_[tile_of(objects_[i])].push_back(i);
}

std::optional<std::size_t> MarkerLayer::find_line(int line) const {
    const auto at = std::lower_bound(objects_.begin(), objects_.end(), line,
                                     [](const OtherObject& o, int l) { return o.line < l; });
    if (at == objects_.end() || at->line != line) return std::nullopt;
    return static_cast<std::size_t>(at - objects_.begin());
}

void MarkerLayer::move(std::size_t i, int x, int y) {
    std::vector<std::size_t>& from = tiles_[tile_of(objects_[i])];
    from.erase(std::find(from.begin(), from.end(), i));
    objects_[i].x = x;
    objects_[i].y = y;
    // Each tile keeps its markers in file order, which is their stacking order.
    std::vector<std::size_t>& to = tiles_[tile_of(objects_[i])];
    to.insert(std::lower_bound(to.begin(), to.end(), i), i);
}

void MarkerLayer::over(const PixelBox& area, std::vector<std::size_t>& out) const {
    out.clear();
    if (area.left >= area.right || area.top >= area.bottom) return;
    const int block_pixels = 2 * zoom_;
    // A marker whose corner lies up to its size left of or above the area
    // may still reach into it.
    auto block_at = [block_pixels](int pixel) {
        return pixel < 0 ? -1 : pixel / block_pixels;
    };
    const int tx0 = tile_of_block(block_at(area.left - marker_side)), tx1 = tile_of_block(block_at(area.right));
    const int ty0 = tile_of_block(block_at(area.top - marker_side)), ty1 = tile_of_block(block_at(area.bottom));
    // An area over most of the map walks the table itself, which is in
    // stacking order already.
    if ((tx1 - tx0 + 1) * (ty1 - ty0 + 1) * 4 > tile_side * tile_side) {
        for (std::size_t i = 0; i < objects_.size(); ++i)
            if (box(i).meets(area)) out.push_back(i);
        return;
    }
    for (int ty = ty0; ty <= ty1; ++ty)
        for (int tx = tx0; tx <= tx1; ++tx)
            for (std::size_t i : tiles_[static_cast<std::size_t>(ty * tile_side + tx)])
                if (box(i).meets(area)) out.push_back(i);
    std::sort(out.begin(), out.end());
}

// Runs on every pointer move: no list is made, only the few tiles near the
// point are looked through, each from its top marker down.
std::optional<std::size_t> MarkerLayer::hit(int x, int y) const {
    const int block_pixels = 2 * zoom_;
    auto tile_at = [block_pixels](int pixel) { return tile_of_block(pixel < 0 ? -1 : pixel / block_pixels); };
    const int tx0 = tile_at(x + 1 - marker_side), tx1 = tile_at(x + 1);
    const int ty0 = tile_at(y + 1 - marker_side), ty1 = tile_at(y + 1);
    std::optional<std::size_t> top;
    for (int ty = ty0; ty <= ty1; ++ty)
        for (int tx = tx0; tx <= tx1; ++tx) {
            const std::vector<std::size_t>& tile = tiles_[static_cast<std::size_t>(ty * tile_side + tx)];
            for (auto i = tile.rbegin(); i != tile.rend(); ++i) {
                if (top && *i < *top) break;
                if (box(*i).contains(x, y)) {
                    top = *i;
                    break;
                }
            }
        }
    return top;
}

} // namespace morvex
