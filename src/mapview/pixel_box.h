#pragma once

// A rectangle of map pixels, [left, right) x [top, bottom): the unit the map's
// icon store and marker layer find things in. Plain C++.
namespace morvex {

struct PixelBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool meets(const PixelBox& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
    bool empty() const { return right <= left || bottom <= top; }
};

} // namespace morvex
