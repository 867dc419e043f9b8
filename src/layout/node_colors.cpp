// Node colours: the branch colouring (a hue per top-level branch, computed in
// HSV and encoded to sRGB) and the heat colouring (a five-stop ramp over the
// node's size share). Single precision throughout, in the order written, so
// that every build gives the same 8-bit values.
#include <algorithm>
#include <bit>
#include <cmath>

#include "layout/layout.hpp"
#include "layout/palette.hpp"

namespace layout {

namespace {

constexpr std::uint8_t kDeepestShadedLevel = 7;  // deeper nodes are shaded like level 7
constexpr float kHeatExponent = 0.3f;
constexpr std::uint32_t kHeatOneBits = 0x3F800000u;    // the share 1.0f
constexpr std::uint32_t kMinusZeroBits = 0x80000000u;  // -0.0f, whose power is +0

// A colour key, from the low bits up: the kind (1 bit), the level (3), the
// jitter byte (8), then the heat step or the branch's colour key.
constexpr int kKeyLevelShift = 1;
constexpr int kKeyJitterShift = 4;
constexpr int kKeyStepShift = 12;
constexpr std::uint32_t kKeyLevelMask = 7;

// A colour key of either colouring: the step (heat) or branch key on top.
std::uint32_t pack_color_key(std::uint32_t top, std::uint8_t depth, bool is_dir,
                             std::uint8_t jitter) {
  const std::uint32_t level = std::min(depth, kDeepestShadedLevel);
  return top << kKeyStepShift | std::uint32_t{jitter} << kKeyJitterShift |
         level << kKeyLevelShift | (is_dir ? 1u : 0u);
}

// The parts below the top of a packed key.
struct KeyParts {
  bool is_dir = false;
  float level = 0;
  std::uint8_t jitter = 0;
  std::uint32_t top = 0;
};

KeyParts unpack_color_key(std::uint32_t key) {
  return {(key & 1u) != 0, static_cast<float>((key >> kKeyLevelShift) & kKeyLevelMask),
          static_cast<std::uint8_t>(key >> kKeyJitterShift), key >> kKeyStepShift};
}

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
    {0.00f, 47, 79, 154},  {0.30f, 42, 157, 143}, {0.55f, 233, 196, 106},
    {0.78f, 244, 140, 74}, {1.00f, 230, 57, 70},
};

// Dark target the heat colours of files are pulled toward: the panel fill.
constexpr float kHeatFileTarget[] = {palette::kPanelFill.r, palette::kPanelFill.g,
                                     palette::kPanelFill.b};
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
std::uint8_t jitter_byte(scan::NodeIndex node) {
  return static_cast<std::uint8_t>((node * kFibonacciHash) >> 24);
}
float jitter_of(std::uint8_t byte) { return static_cast<float>(byte) / 255.0f + -0.5f; }
float jitter(scan::NodeIndex node) { return jitter_of(jitter_byte(node)); }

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
  auto mix = [f](float c0, float c1) { return static_cast<float>(to_channel((c1 - c0) * f + c0)); };
  return {t, mix(lo.r, hi.r), mix(lo.g, hi.g), mix(lo.b, hi.b)};
}

// The ramp colour pulled toward the palette's target for the node's kind.
Color heat_shade(ViewMode palette, bool is_dir, float j, float level, const RampStop& ramp) {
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

float level_of(std::uint8_t depth) {
  return static_cast<float>(std::min(depth, kDeepestShadedLevel));
}

// The ramp colour of the share with these bits (single precision).
RampStop heat_ramp_at(std::uint32_t bits) { return heat_ramp(std::bit_cast<float>(bits)); }

bool same_ramp(const RampStop& a, const RampStop& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

// The steps over [0, 1]: the ramp colour is a step function of the share,
// and each colour takes one run of shares (the power, the ramp and its
// truncations all rise or fall with the share), so each step's end is found
// by halving.
HeatSteps make_heat_steps() {
  HeatSteps steps;
  std::uint32_t start = 0;
  for (;;) {
    const RampStop here = heat_ramp_at(start);
    steps.starts.push_back(start);
    steps.colors.push_back({here.r, here.g, here.b});
    if (same_ramp(heat_ramp_at(kHeatOneBits), here)) break;
    std::uint32_t same = start, differs = kHeatOneBits;
    while (differs - same > 1) {
      const std::uint32_t mid = same + (differs - same) / 2;
      (same_ramp(heat_ramp_at(mid), here) ? same : differs) = mid;
    }
    start = differs;
  }
  steps.first_step.resize((kHeatOneBits >> HeatSteps::kBucketShift) + 1);
  std::size_t k = 0;
  for (std::size_t b = 0; b < steps.first_step.size(); ++b) {
    const std::uint32_t bucket_start = static_cast<std::uint32_t>(b) << HeatSteps::kBucketShift;
    while (k + 1 < steps.starts.size() && steps.starts[k + 1] <= bucket_start) ++k;
    steps.first_step[b] = static_cast<std::uint16_t>(k);
  }
  return steps;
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
  const float level = level_of(depth);
  if (mode == ColorMode::Heat) return heat_shade(palette, is_dir, j, level, heat_ramp(ratio));
  const float hue = branch_hue(color_key);
  return branch_color(palette, is_dir, hue, j, level);
}

const HeatSteps& heat_steps() {
  static const HeatSteps steps = make_heat_steps();
  return steps;
}

std::uint32_t heat_color_key(const HeatSteps& steps, std::uint8_t depth, bool is_dir,
                             scan::NodeIndex node, double ratio) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(static_cast<float>(ratio));
  std::uint32_t step = 0;
  if (bits <= kHeatOneBits) {
    std::size_t k = steps.first_step[bits >> HeatSteps::kBucketShift];
    while (k + 1 < steps.starts.size() && steps.starts[k + 1] <= bits) ++k;
    step = static_cast<std::uint32_t>(k);
  } else if (bits != kMinusZeroBits) {
    // Above 1, negative or not a number: the ramp's last colour, as for 1.
    step = static_cast<std::uint32_t>(steps.starts.size() - 1);
  }
  return pack_color_key(step, depth, is_dir, jitter_byte(node));
}

std::uint32_t branch_color_key(std::uint16_t color_key, std::uint8_t depth, bool is_dir,
                               scan::NodeIndex node) {
  return pack_color_key(color_key, depth, is_dir, jitter_byte(node));
}

Color branch_key_color(ViewMode palette, std::uint32_t key) {
  const KeyParts k = unpack_color_key(key);
  return branch_color(palette, k.is_dir, branch_hue(static_cast<std::uint16_t>(k.top)),
                      jitter_of(k.jitter), k.level);
}

Color heat_key_color(const HeatSteps& steps, ViewMode palette, std::uint32_t key) {
  const KeyParts k = unpack_color_key(key);
  const std::array<float, 3>& c = steps.colors[k.top];
  return heat_shade(palette, k.is_dir, jitter_of(k.jitter), k.level, {0.0f, c[0], c[1], c[2]});
}

}  // namespace layout
