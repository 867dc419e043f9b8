// Node colours: the branch colouring (a hue per top-level branch, computed in
// HSV and encoded to sRGB) and the heat colouring (a five-stop ramp over the
// node's size share). Single precision throughout, in the order written, so
// that every build gives the same 8-bit values.
#include <algorithm>
#include <cmath>

#include "layout/layout.hpp"
#include "platform/palette.hpp"

namespace layout {

namespace {

constexpr std::uint32_t kJitterHash = 0x9E3779B1u;
constexpr std::uint8_t kDeepestShadedLevel = 7;  // deeper nodes are shaded like level 7
constexpr float kHeatExponent = 0.3f;

// Linear light to 8-bit sRGB, with the transfer function's constants times 255.
constexpr float kSrgbLinearLimit = 0.0031308f;
constexpr float kSrgbLinearScale = 3294.6f;
constexpr float kSrgbGammaScale = 269.025f;
constexpr float kSrgbGammaOffset = 14.025f;
constexpr float kSrgbGammaExponent = 0.41666666f;

struct RampStop {
  float at = 0;
  float r = 0, g = 0, b = 0;
};

// Heat ramp, from tiny shares (blue) to the largest (red).
constexpr RampStop kHeatRamp[] = {
    {0.00f, 47, 79, 154},   {0.30f, 42, 157, 143}, {0.55f, 233, 196, 106},
    {0.78f, 244, 140, 74},  {1.00f, 230, 57, 70},
};

// Dark target the heat colours of files are pulled toward: the panel fill.
constexpr float kHeatFileTarget[] = {platform::palette::kPanelFill.r, platform::palette::kPanelFill.g,
                                     platform::palette::kPanelFill.b};
// Dark base the heat colours of treemap folders start from.
constexpr float kHeatFolderBase[] = {42, 44, 54};
constexpr float kRingHeatFileMix = 0.25f;

// x^e rounded once to single precision. powf is not correctly rounded in
// every C library (glibc's is one unit off on some inputs, which moves a
// colour channel); the double power narrowed is, so every build agrees.
float power(float x, float e) {
  return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(e)));
}

// Clamps to 0..255 and truncates; not a number gives 0.
std::uint8_t to_channel(float c) {
  if (!(c > 0.0f)) return 0;
  if (c >= 255.0f) return 255;
  return static_cast<std::uint8_t>(c);
}

std::uint8_t encode_srgb(float c) {
  if (c <= 0.0f) return 0;
  if (c <= kSrgbLinearLimit) return to_channel(kSrgbLinearScale * c + 0.5f);
  if (c <= 1.0f)
    return to_channel(kSrgbGammaScale * power(c, kSrgbGammaExponent) - kSrgbGammaOffset + 0.5f);
  return 255;  // above 1, or not a number
}

float frac(float x) { return x - std::trunc(x); }

// A fixed per-node offset in [-0.5, 0.5] so that neighbours differ slightly.
float jitter(scan::NodeIndex node) {
  const std::uint32_t hashed = node * kJitterHash;
  return static_cast<float>(hashed >> 24) / 255.0f + -0.5f;
}

Color branch_color(ViewMode palette, bool is_dir, float hue, float j, float level) {
  if (palette == ViewMode::Treemap) {
    if (is_dir) return hsv_color(hue, 0.42f, 0.035f * level + 0.19f);
    return hsv_color(hue + 0.06f * j, 0.1f * j + 0.52f, 0.14f * j + 0.76f);
  }
  if (is_dir) return hsv_color(hue + 0.05f * j, 0.66f - 0.05f * level, 0.95f - 0.075f * level);
  return hsv_color(hue + 0.05f * j, 0.30f, 0.78f - 0.05f * level);
}

// The ramp colour as floats (already truncated to whole channels).
RampStop heat_ramp(double ratio) {
  float t = power(static_cast<float>(ratio), kHeatExponent);
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  if (std::isnan(t)) return kHeatRamp[4];
  std::size_t upper = 1;
  while (upper < 4 && !(t <= kHeatRamp[upper].at)) ++upper;
  const RampStop& lo = kHeatRamp[upper - 1];
  const RampStop& hi = kHeatRamp[upper];
  const float f = (t - lo.at) / (hi.at - lo.at);
  auto mix = [f](float c0, float c1) {
    return static_cast<float>(to_channel((c1 - c0) * f + c0));
  };
  return {t, mix(lo.r, hi.r), mix(lo.g, hi.g), mix(lo.b, hi.b)};
}

Color heat_color(ViewMode palette, bool is_dir, float j, float level, double ratio) {
  const RampStop ramp = heat_ramp(ratio);
  const float c[] = {ramp.r, ramp.g, ramp.b};
  float out[3];
  for (int i = 0; i < 3; ++i) {
    if (palette == ViewMode::Treemap && !is_dir) {
      const float k = 0.1f * j + 0.12f;
      out[i] = (kHeatFileTarget[i] - c[i]) * k + c[i];
    } else if (palette == ViewMode::Treemap) {
      const float k = 0.02f * level + 0.1f;
      out[i] = (c[i] - kHeatFolderBase[i]) * k + kHeatFolderBase[i];
    } else if (!is_dir) {
      out[i] = (kHeatFileTarget[i] - c[i]) * kRingHeatFileMix + c[i];
    } else {
      out[i] = c[i];
    }
  }
  return {to_channel(out[0]), to_channel(out[1]), to_channel(out[2]), 255};
}

}  // namespace

Color hsv_color(float h, float s, float v) {
  h = std::fmod(h, 1.0f);
  if (h < 0.0f) h += 1.0f;
  h = frac(frac(h) + 1.0f);
  s = std::clamp(s, 0.0f, 1.0f);
  v = std::clamp(v, 0.0f, 1.0f);

  const float x = h * 6.0f;
  const float whole = std::floor(x);
  // A hue that is not a number lands in sector 0 rather than on an undefined cast.
  const int sector = std::isfinite(whole) ? static_cast<int>(whole) % 6 : 0;
  const float f = x - whole;
  const float p = (1.0f - s) * v;
  const float q = (1.0f - s * f) * v;
  const float t = (1.0f - (1.0f - f) * s) * v;

  float r = v, g = t, b = p;
  switch (sector) {
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    case 5: r = v, g = p, b = q; break;
    default: break;
  }
  return {encode_srgb(r), encode_srgb(g), encode_srgb(b), 255};
}

Color node_color(ColorMode mode, ViewMode palette, std::uint16_t color_key, std::uint8_t depth,
                 bool is_dir, scan::NodeIndex node, double ratio) {
  const float j = jitter(node);
  const float level = static_cast<float>(std::min(depth, kDeepestShadedLevel));
  if (mode == ColorMode::Heat) return heat_color(palette, is_dir, j, level, ratio);
  const float hue = branch_hue(color_key);
  return branch_color(palette, is_dir, hue, j, level);
}

}  // namespace layout
