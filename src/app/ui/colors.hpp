// Colours of the interface. Colours are 8-bit sRGB with premultiplied alpha, as
// the design states them; `imgui_color` converts for the painter.
#pragma once

#include <cstdint>

#include <imgui.h>

#include "layout/layout.hpp"

namespace app::ui {

// A premultiplied 8-bit sRGB colour.
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

inline constexpr Rgba kText{232, 230, 224};
inline constexpr Rgba kSecondaryText{150, 147, 140};
inline constexpr Rgba kGold{212, 169, 74};
inline constexpr Rgba kDarkGold{138, 111, 47};
inline constexpr Rgba kLightGold{230, 187, 86};
inline constexpr Rgba kBarFill{38, 38, 46};    // top and bottom bars
inline constexpr Rgba kPanelFill{26, 26, 32};  // panels; dark text on tiles
inline constexpr Rgba kRowHover{50, 50, 60};   // row hover, idle button fill
inline constexpr Rgba kWarningText{224, 176, 112};
inline constexpr Rgba kSeparator{58, 58, 69};
inline constexpr Rgba kWhite{255, 255, 255};

// Fades to opacity f: every channel c becomes trunc(clamp(c × f + 0.5)).
Rgba fade(Rgba c, float f);

inline Rgba from_layout(layout::Color c) { return {c.r, c.g, c.b, c.a}; }

// The colour as ImGui's painter takes it (straight alpha).
ImU32 imgui_color(Rgba c);

}  // namespace app::ui
