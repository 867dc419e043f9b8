// Colours of the interface. Colours are 8-bit sRGB with premultiplied alpha, as
// the design states them; `imgui_color` converts for the painter.
#pragma once

#include <cstdint>

#include <imgui.h>

#include "layout/layout.hpp"
#include "layout/palette.hpp"

namespace app::ui {

// A premultiplied 8-bit sRGB colour.
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

constexpr Rgba opaque(layout::Srgb c) { return {c.r, c.g, c.b, 255}; }

// The palette (layout/palette.hpp) as the painter takes it.
inline constexpr Rgba kText = opaque(layout::palette::kText);
inline constexpr Rgba kSecondaryText = opaque(layout::palette::kSecondaryText);
inline constexpr Rgba kGold = opaque(layout::palette::kGold);
inline constexpr Rgba kDarkGold = opaque(layout::palette::kDarkGold);
inline constexpr Rgba kLightGold = opaque(layout::palette::kLightGold);
inline constexpr Rgba kBarFill = opaque(layout::palette::kBarFill);
inline constexpr Rgba kPanelFill = opaque(layout::palette::kPanelFill);
inline constexpr Rgba kRowHover = opaque(layout::palette::kRowHover);
inline constexpr Rgba kWarningText = opaque(layout::palette::kWarningText);
inline constexpr Rgba kSeparator = opaque(layout::palette::kSeparator);
inline constexpr Rgba kWhite = opaque(layout::palette::kWhite);

// Fades to opacity f: every channel c becomes trunc(clamp(c × f + 0.5)).
Rgba fade(Rgba c, float f);

inline Rgba from_layout(layout::Color c) { return {c.r, c.g, c.b, c.a}; }

// The colour as ImGui's painter takes it (straight alpha).
ImU32 imgui_color(Rgba c);

}  // namespace app::ui
