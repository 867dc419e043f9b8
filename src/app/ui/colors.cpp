/*
 * Converts the premultiplied palette colours for ImGui: fading scales all four channels alike, and
 * conversion divides each colour channel by alpha to get straight alpha.
 */
#include "app/ui/colors.hpp"

#include <algorithm>

namespace app::ui {
namespace {
std::uint8_t scale(std::uint8_t c, float f) {
  return static_cast<std::uint8_t>(std::clamp(static_cast<float>(c) * f + 0.5f, 0.0f, 255.0f));
}
std::uint32_t unpremultiply(std::uint8_t c, std::uint8_t a) {
  // Adding a/2 rounds to nearest, and min caps a channel above its alpha, e.g. c=200, a=100 gives
  // 510, capped to 255.
  return std::min<std::uint32_t>(255, (c * 255u + a / 2u) / a);
}
}  // namespace

Rgba fade(Rgba c, float f) { return {scale(c.r, f), scale(c.g, f), scale(c.b, f), scale(c.a, f)}; }

ImU32 imgui_color(Rgba c) {
  // This early return also keeps unpremultiply from dividing by zero.
  if (c.a == 0) return IM_COL32(0, 0, 0, 0);
  if (c.a == 255) return IM_COL32(c.r, c.g, c.b, 255);
  return IM_COL32(unpremultiply(c.r, c.a), unpremultiply(c.g, c.a), unpremultiply(c.b, c.a), c.a);
}

}  // namespace app::ui
