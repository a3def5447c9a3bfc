#pragma once

// Window layouts are given in twips, 1/1440 of an inch: 15 twips to the pixel
// on a 96-dpi screen. The stored window position uses the same unit.
namespace morvex {

constexpr int px(int twips) { return twips / 15; }

} // namespace morvex
