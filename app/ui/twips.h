#pragma once
// Sizes and places of the windows are kept in twips (1/1440 inch), as the
// settings store holds them; the screen works in device-independent pixels.
#include <cmath>

namespace vrn_main {

// 96 pixels an inch: 15 twips a pixel.
constexpr double TwipsPerPixel = 15.0;

inline int FromTwips(double twips) { return int(std::lround(twips / TwipsPerPixel)); }
inline double ToTwips(int pixels) { return pixels * TwipsPerPixel; }

} // namespace vrn_main
