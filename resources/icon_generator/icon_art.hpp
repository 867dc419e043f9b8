// The program's icon at any size, and the files that carry it outside the
// program: the Windows icon set (.ico) and the PNG icons of the Linux desktop.
//
// The design is the window icon's (app/headless/icon.hpp), drawn at each size. make_icons
// (make_icons.cpp) writes the files into resources/, where they are kept with the sources, so that
// the Windows cross-build needs nothing but MinGW and windres.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace icon_art {

// ---------------------------------------------------------------------------
// Rendering
// ---------------------------------------------------------------------------

// The sizes of the icon set, in pixels (width = height).
inline constexpr int kIconSetSidesPx[] = {16, 24, 32, 48, 64, 128, 256};

// The pixels come from app::headless::render_icon (app/headless/icon.hpp).

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

// A PNG file of side x side RGBA pixels; empty when encoding fails.
std::vector<std::uint8_t> encode_png(std::span<const std::uint8_t> rgba, int side_px);

// A Windows .ico file with one 32-bit image per side of kIconSetSidesPx:
// 256 as PNG, the smaller ones as bitmaps (which every Windows reads).
std::vector<std::uint8_t> encode_icon_set();

}  // namespace icon_art
