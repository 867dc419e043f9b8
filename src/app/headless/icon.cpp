// Window icon rendering. Every step is single-precision float on purpose: the
// self-test and the tests pin exact pixel values, so the width and the order
// of the operations are part of the result (this file is built without
// floating-point contraction).
#include "app/headless/icon.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "layout/layout.hpp"
#include "layout/palette.hpp"

namespace app::headless {
namespace {

using Rgb = layout::Srgb;

// One arc of a ring: it runs from the previous entry's end to end (turns,
// clockwise from 12 o'clock). Colour (0,0,0) is a gap.
struct Segment {
  float end = 0;
  Rgb colour;
};

struct Ring {
  float inner = 0;  // band inner radius, inclusive (half-widths of the image)
  float outer = 0;  // band outer radius, exclusive
  std::span<const Segment> segments;
};

constexpr Rgb kGap{0, 0, 0};
constexpr Rgb kGold = layout::palette::kGold;
constexpr float kDiscRadius = 0.24f;  // half-widths of the image
constexpr float kLeadTurns = 0.008f;  // empty slit at the start of every arc
constexpr int kSubsamples = 4;  // per axis
constexpr float kSubStepPx = 0.25f;
constexpr float kSampleWeight = 0.0625f;  // 1 / 16

constexpr std::array<Segment, 4> kRing1{{
    {0.42f, layout::palette::kArcRed},
    {0.70f, layout::palette::kArcOrange},
    {0.88f, layout::palette::kArcTeal},
    {1.00f, layout::palette::kArcBlue},
}};
constexpr std::array<Segment, 6> kRing2{{
    {0.20f, {201, 42, 54}},
    {0.36f, {232, 93, 79}},
    {0.42f, kGap},
    {0.58f, {233, 196, 106}},
    {0.70f, kGap},
    {0.82f, {61, 184, 168}},
}};
constexpr std::array<Segment, 5> kRing3{{
    {0.11f, {168, 30, 42}},
    {0.20f, kGap},
    {0.31f, {240, 122, 106}},
    {0.42f, kGap},
    {0.50f, {242, 212, 138}},
}};

constexpr std::array<Ring, 3> kRings{{
    {0.30f, 0.56f, kRing1},
    {0.60f, 0.80f, kRing2},
    {0.84f, 0.98f, kRing3},
}};

bool is_gap(Rgb c) { return c.r == 0 && c.g == 0 && c.b == 0; }

// The colour of one sample at (sx, sy), or nothing when it is not covered.
bool sample_colour(float sx, float sy, Rgb& out) {
  const float d = std::sqrt(sx * sx + sy * sy);
  if (d < kDiscRadius) {
    out = kGold;
    return true;
  }
  float a = std::atan2(sx, -sy) / layout::kFullTurnRad;
  a = std::fmod(a, 1.0f);
  if (a < 0) a += 1.0f;
  for (const Ring& ring : kRings) {
    if (!(d >= ring.inner && d < ring.outer)) continue;
    float start = 0;
    for (const Segment& seg : ring.segments) {
      if (seg.end > a) {
        if (a - start < kLeadTurns || is_gap(seg.colour)) return false;
        out = seg.colour;
        return true;
      }
      start = seg.end;
    }
    return false;
  }
  return false;
}

std::uint8_t to_channel(float v) {
  return static_cast<std::uint8_t>(std::min(255.0f, std::max(0.0f, v)));
}

}  // namespace

std::vector<std::uint8_t> render_icon(int side_px) {
  const auto side = static_cast<std::size_t>(side_px);
  std::vector<std::uint8_t> pixels(side * side * 4, 0);
  const float half_side = static_cast<float>(side_px) * 0.5f;
  const float px_to_unit = 1.0f / half_side;  // exact for 64: 1/32
  for (int y = 0; y < side_px; ++y) {
    for (int x = 0; x < side_px; ++x) {
      float red = 0, green = 0, blue = 0;
      int n = 0;
      for (int k = 0; k < kSubsamples; ++k) {
        const float sy =
            (static_cast<float>(y) + (static_cast<float>(k) + 0.5f) * kSubStepPx - half_side) *
            px_to_unit;
        for (int l = 0; l < kSubsamples; ++l) {
          const float sx =
              (static_cast<float>(x) + (static_cast<float>(l) + 0.5f) * kSubStepPx - half_side) *
              px_to_unit;
          Rgb c;
          if (!sample_colour(sx, sy, c)) continue;
          red += c.r;
          green += c.g;
          blue += c.b;
          ++n;
        }
      }
      if (n == 0) continue;
      const float count = static_cast<float>(n);
      std::uint8_t* px =
          &pixels[(static_cast<std::size_t>(y) * side + static_cast<std::size_t>(x)) * 4];
      px[0] = to_channel(red / count);
      px[1] = to_channel(green / count);
      px[2] = to_channel(blue / count);
      px[3] = to_channel(count * kSampleWeight * 255.0f);
    }
  }
  return pixels;
}

std::vector<std::uint8_t> make_window_icon() { return render_icon(kIconSidePx); }

}  // namespace app::headless
