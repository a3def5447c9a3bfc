#pragma once

// Window layouts are given in twips, the unit of the toolkit the game's
// editors were built with: 15 twips to the pixel on a 96-dpi screen.
namespace morvex {

constexpr int px(int twips) { return twips / 15; }

} // namespace morvex
