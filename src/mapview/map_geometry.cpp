#include "map_geometry.h"

#include <cmath>

namespace morvex {

double block_to_twips_x(double block, int zoom_factor) { return block * 2 * zoom_factor * twips_per_pixel_x; }
double block_to_twips_y(double block, int zoom_factor) { return block * 2 * zoom_factor * twips_per_pixel_y; }

long long twips_to_block_x(double twips, int zoom_factor) {
    return static_cast<long long>(std::floor(twips / (2 * zoom_factor * twips_per_pixel_x)));
}
long long twips_to_block_y(double twips, int zoom_factor) {
    return static_cast<long long>(std::floor(twips / (2 * zoom_factor * twips_per_pixel_y)));
}

} // namespace morvex
