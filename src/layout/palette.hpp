// The product's named colours, 8-bit sRGB: one home for every layer. The
// interface names them for its painter (app/ui/colors.hpp); the heat colours
// pull files toward the panel fill; the window icon, the shell's clear colour
// and the Windows caption take theirs from here too.
#pragma once

#include <cstdint>

namespace layout {

// An opaque 8-bit sRGB colour.
struct Srgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

namespace palette {

inline constexpr Srgb kText{232, 230, 224};
inline constexpr Srgb kSecondaryText{150, 147, 140};
inline constexpr Srgb kGold{212, 169, 74};
inline constexpr Srgb kDarkGold{138, 111, 47};
inline constexpr Srgb kLightGold{230, 187, 86};
inline constexpr Srgb kBarFill{38, 38, 46};  // top and bottom bars, the Windows caption
inline constexpr Srgb kPanelFill{26, 26,
                                 32};  // panels, the window's clear colour; dark text on tiles
inline constexpr Srgb kRowHover{50, 50, 60};  // row hover, idle button fill
inline constexpr Srgb kWarningText{224, 176, 112};
inline constexpr Srgb kSeparator{58, 58, 69};
inline constexpr Srgb kWhite{255, 255, 255};
// The brand's four arc colours, shared by the logo and the window icon's
// innermost ring, from the inside out.
inline constexpr Srgb kArcRed{230, 57, 70};
inline constexpr Srgb kArcOrange{244, 162, 97};
inline constexpr Srgb kArcTeal{42, 157, 143};
inline constexpr Srgb kArcBlue{69, 123, 157};

}  // namespace palette
}  // namespace layout
