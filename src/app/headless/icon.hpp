// The window icon, drawn by the program itself: a gold disc inside three rings
// of coloured arcs, smoothed with 4 x 4 supersampling.
//
// main hands the image to the window shell; the self-test checks it.
#pragma once

#include <cstdint>
#include <vector>

namespace app::headless {

// ---------------------------------------------------------------------------
// Window icon
// ---------------------------------------------------------------------------

inline constexpr int kIconSidePx = 64;                                    // width and height
inline constexpr std::size_t kIconBytes = kIconSidePx * kIconSidePx * 4;  // 16,384

// Renders the icon: 64 rows of 64 RGBA pixels (8 bits each, not premultiplied),
// top row first. Uncovered pixels are (0,0,0,0). Same bytes on every call.
std::vector<std::uint8_t> make_window_icon();

// The same design at side_px × side_px (the icon files of the executable and
// the desktop); at kIconSidePx the bytes are make_window_icon's.
std::vector<std::uint8_t> render_icon(int side_px);

}  // namespace app::headless
