#pragma once

#include "window_units.h"

// Positions on the map plane are held in twips (twips_per_pixel to the pixel),
// the unit of the window layouts; a block is 2 pixels at 100 %.
namespace morvex {

// Block co-ordinate to map-plane twips at the given zoom.
double block_to_twips_x(double block, int zoom_factor);
double block_to_twips_y(double block, int zoom_factor);
// Map-plane twips to block: the greatest whole number not above the quotient,
// negatives included (-1 twip is block -1).
long long twips_to_block_x(double twips, int zoom_factor);
long long twips_to_block_y(double twips, int zoom_factor);

// The view state of the map: zoom and the scroll values last applied.
struct ViewState {
    int zoom_factor = 1;
    bool grid_shown = true;
    int last_hscroll_value = 0;
    int last_vscroll_value = 0;
};

} // namespace morvex
