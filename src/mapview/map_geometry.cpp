#include "map_geometry.h"

#include "script_format.h"

namespace morvex {

double block_to_twips_x(double block, int zoom_factor) { return block * 2 * zoom_factor * twips_per_pixel; }
double block_to_twips_y(double block, int zoom_factor) { return block * 2 * zoom_factor * twips_per_pixel; }

// A file may hold any number as a co-ordinate ("1E400" reads as infinity), so
// the block saturates rather than overflow.
long long twips_to_block_x(double twips, int zoom_factor) {
    return whole_value(twips / (2 * zoom_factor * twips_per_pixel));
}
long long twips_to_block_y(double twips, int zoom_factor) {
    return whole_value(twips / (2 * zoom_factor * twips_per_pixel));
}

} // namespace morvex
