#pragma once

// Window layouts are given in twips, 1/1440 of an inch: 15 twips to the pixel
// on a 96-dpi screen. The stored window position uses the same unit, and the map
// holds its positions in it.
namespace morvex {

constexpr double twips_per_pixel = 15.0;

// Whole pixels of a length in twips, rounded towards zero.
constexpr int px(int twips) { return static_cast<int>(twips / twips_per_pixel); }

// The main window's outer size: its 512 x 512-pixel client area (the map) plus
// the allowances for the border, the caption and the menu bar. Centring the
// window uses it, and the map's grid and bars are laid out from it.
constexpr double main_window_width_twips = 512 * twips_per_pixel + 120;  // 7800
constexpr double main_window_height_twips = 512 * twips_per_pixel + 690; // 8370

} // namespace morvex
