// Node colours: HSV to sRGB, the branch palettes and the heat ramp.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

#include "layout/layout.hpp"

namespace layout {
// Readable failures: "(130,105,101,255)".
void PrintTo(const Color& c, std::ostream* os) {
  *os << '(' << int{c.r} << ',' << int{c.g} << ',' << int{c.b} << ',' << int{c.a} << ')';
}
}  // namespace layout

namespace {

using layout::Color;
using layout::ColorMode;
using layout::ViewMode;

struct HsvCase {
  float h, s, v;
  Color expected;
};

TEST(HsvColor, SectorsHueWrapClampsAndEncoding) {
  // The rows cover hue wrapping (2.5 acts as 0.5, cyan; -0.25 as 0.75, violet) and clamping
  // (saturation 1.7 acts as 1, value -3 gives black). They also cover sRGB encoding: value 0.5
  // gives 188 rather than 128, and 0.002 falls in the linear segment, where 0.002 × 12.92 × 255 ≈
  // 6.6 rounds to 7.
  const HsvCase cases[] = {
      {0, 0, 0, {0, 0, 0}},
      {0, 1, 1, {255, 0, 0}},
      {1.0f / 3.0f, 1, 1, {0, 255, 0}},
      {2.5f, 1, 1, {0, 255, 255}},
      {-0.25f, 1, 1, {188, 0, 255}},
      {0.37f, 0, 0.5f, {188, 188, 188}},
      {-7.1f, 0, 0.5f, {188, 188, 188}},
      {0.9f, 0, 0.002f, {7, 7, 7}},
      {0, 1.7f, 1, {255, 0, 0}},
      {0.5f, 1, -3, {0, 0, 0}},
      {0.02f, 0.42f, 0.225f, {130, 105, 101}},
  };
  for (const auto& c : cases) {
    // The inputs go into the trace because a failure otherwise prints only the two colours through
    // PrintTo.
    SCOPED_TRACE(testing::Message() << "h=" << c.h << " s=" << c.s << " v=" << c.v);
    EXPECT_EQ(layout::hsv_color(c.h, c.s, c.v), c.expected);
  }
}

// One node_color call per row, fields in the function's argument order, plus a name shown on
// failure.
struct NodeColorCase {
  const char* name;
  ColorMode mode;
  ViewMode palette;
  std::uint16_t key;
  std::uint8_t depth;
  bool is_dir;
  scan::NodeIndex node;
  double ratio;
  Color expected;
};

TEST(NodeColor, BranchAndHeatPalettes) {
  // Rows below expect NaN and a ratio above 1 to give the same colour as a ratio of exactly 1 in
  // the same palette and kind.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // clang-format off
  const NodeColorCase cases[] = {
      {"branch treemap folder", ColorMode::Branch, ViewMode::Treemap, 0, 1, true, 5, 0, {130, 105, 101}},
      {"branch ring folder", ColorMode::Branch, ViewMode::Ring, 0, 1, true, 0, 0, {240, 158, 161}},
      {"branch ring file", ColorMode::Branch, ViewMode::Ring, 0, 1, false, 0, 0, {222, 189, 190}},
      {"branch treemap file", ColorMode::Branch, ViewMode::Treemap, 0, 3, false, 0, 0, {216, 163, 167}},
      {"heat 0, ring folder", ColorMode::Heat, ViewMode::Ring, 4, 2, true, 9, 0.0, {47, 79, 154}},
      {"heat 1, ring folder", ColorMode::Heat, ViewMode::Ring, 0, 1, true, 0, 1.0, {230, 57, 70}},
      {"heat 1, ring file", ColorMode::Heat, ViewMode::Ring, 0, 1, false, 0, 1.0, {179, 49, 60}},
      {"heat 1, treemap folder", ColorMode::Heat, ViewMode::Treemap, 0, 1, true, 0, 1.0, {64, 45, 55}},
      {"heat 1, treemap file", ColorMode::Heat, ViewMode::Treemap, 0, 1, false, 0, 1.0, {215, 54, 67}},
      {"heat 0.001, ring folder", ColorMode::Heat, ViewMode::Ring, 0, 1, true, 0, 0.001, {44, 111, 149}},
      {"heat not a number", ColorMode::Heat, ViewMode::Ring, 0, 1, true, 0, nan, {230, 57, 70}},
      {"heat above 1", ColorMode::Heat, ViewMode::Ring, 0, 1, true, 0, 3.5, {230, 57, 70}},
      // t = ratio^0.3 correctly rounded to single precision; a power one unit
      // off in the last place (glibc's powf here) gives red 87 and 91.
      {"heat 0x1.0d2296p-5, ring folder", ColorMode::Heat, ViewMode::Ring, 0, 1, true, 0, 0x1.0d2296p-5, {86, 166, 134}},
      {"heat 0x1.1a7244p-5, ring folder", ColorMode::Heat, ViewMode::Ring, 0, 1, true, 0, 0x1.1a7244p-5, {90, 167, 133}},
      {"heat 0x1.0d2296p-5, treemap file", ColorMode::Heat, ViewMode::Treemap, 0, 1, false, 0, 0x1.0d2296p-5, {81, 156, 126}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(layout::node_color(c.mode, c.palette, c.key, c.depth, c.is_dir, c.node, c.ratio),
              c.expected);
  }
}

TEST(NodeColor, JitterComesFromTheTopByteOfTheHashedIndex) {
  // Node 1 hashes to 0x9E3779B1, whose top byte is 158.
  const float j = 158.0f / 255.0f + -0.5f;
  // The expected colour is built by hand so the test pins the jitter formula: j = 158/255 - 0.5 ≈
  // 0.12 nudges hue, saturation and value for a depth-1 treemap file on branch key 0.
  const Color expected = layout::hsv_color(0.02f + 0.06f * j, 0.1f * j + 0.52f, 0.14f * j + 0.76f);
  EXPECT_EQ(layout::node_color(ColorMode::Branch, ViewMode::Treemap, 0, 1, false, 1, 0), expected);
  // Node 0 must give a different colour, so the node index really feeds the colour and the match
  // above is not just the base colour.
  EXPECT_NE(expected, layout::node_color(ColorMode::Branch, ViewMode::Treemap, 0, 1, false, 0, 0));
}

TEST(NodeColor, BranchesDifferInHueAndDepthShadesUpToSeven) {
  // Neighbouring branch keys at the same depth and node must give different colours.
  EXPECT_NE(layout::node_color(ColorMode::Branch, ViewMode::Ring, 0, 1, true, 3, 0),
            layout::node_color(ColorMode::Branch, ViewMode::Ring, 1, 1, true, 3, 0));
  for (ViewMode palette : {ViewMode::Treemap, ViewMode::Ring}) {
    for (ColorMode mode : {ColorMode::Branch, ColorMode::Heat}) {
      SCOPED_TRACE(testing::Message() << "palette " << int(palette) << " mode " << int(mode));
      const Color at6 = layout::node_color(mode, palette, 2, 6, true, 11, 0.4);
      const Color at7 = layout::node_color(mode, palette, 2, 7, true, 11, 0.4);
      // Depth 7 is the deepest shade: depths 8, 200 and 255 must reproduce it in each palette and
      // mode, while depth 6 still differs from 7 except in the case noted below.
      for (std::uint8_t depth : {8, 200, 255})
        EXPECT_EQ(layout::node_color(mode, palette, 2, depth, true, 11, 0.4), at7);
      // Only the ring palette's heat colours of folders ignore the depth.
      if (!(mode == ColorMode::Heat && palette == ViewMode::Ring)) {
        EXPECT_NE(at6, at7);
      }
    }
  }
}

TEST(HeatSteps, GiveNodeColorsColoursAtEveryStepEdgeAndOutsideTheRamp) {
  // Each step's smallest share and the share just below it, where a step
  // table that is one share off shows; then shares the table does not hold.
  const layout::HeatSteps& steps = layout::heat_steps();
  std::vector<double> shares;
  // Each start is the bit pattern of a step's smallest share as a float; for positive floats, one
  // less is the next float down, so both sides of every step edge are tried. Start 0 is +0.0,
  // whose pattern minus one would wrap around, so it gets no neighbour.
  for (const std::uint32_t start : steps.starts) {
    shares.push_back(std::bit_cast<float>(start));
    if (start > 0) shares.push_back(std::bit_cast<float>(start - 1));
  }
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Shares outside the table: signed zero, negatives, infinities and NaN. The list also holds
  // values just above and below 1, the smallest float subnormal, 1e-300 (which narrows to zero in
  // single precision) and the share from the NodeColor rows on the power function.
  for (const double share : {-0.0, -1e-40, -0.5, -inf, 1.0, 1.0000001, 3.5, inf, nan, 1e-45, 1e-300,
                             0.999999999, 0x1.0d2296p-5})
    shares.push_back(share);

  struct Shade {
    scan::NodeIndex node;
    std::uint8_t depth;
  };
  // Depths below, at and above the seventh ring, paired with small and large node indices for the
  // jitter.
  const Shade shades[] = {{0, 1}, {1, 2}, {77'777, 7}, {123'456'789, 200}};
  for (const double share : shares) {
    for (const ViewMode palette : {ViewMode::Treemap, ViewMode::Ring}) {
      for (const bool is_dir : {false, true}) {
        for (const Shade& s : shades) {
          // heat_color_key takes no branch key, so matching node_color called with key 3 also
          // checks that heat colours ignore the branch key. ASSERT stops at the first mismatch
          // instead of flooding the log from the many combinations.
          const std::uint32_t key = layout::heat_color_key(steps, s.depth, is_dir, s.node, share);
          ASSERT_EQ(layout::heat_key_color(steps, palette, key),
                    layout::node_color(ColorMode::Heat, palette, 3, s.depth, is_dir, s.node, share))
              << "share " << std::hexfloat << share << std::defaultfloat << " palette "
              << int(palette) << " folder " << is_dir << " node " << s.node << " depth "
              << int{s.depth};
        }
      }
    }
  }
}

}  // namespace

namespace {

TEST(BranchColorKey, GivesNodeColorsColourForEveryKeyDepthKindAndNode) {
  // Keys of one branch at every depth, nodes whose jitter bytes are equal or
  // differ by one, and the largest key the layout hands out.
  const std::uint16_t keys[] = {0, 1, 2, 777,
                                static_cast<std::uint16_t>(layout::kColorKeyModulus - 1)};
  const scan::NodeIndex nodes[] = {0, 1, 2, 3, 1000, 77'777, 123'456'789, 0xFFFF'FFFFu};
  for (const std::uint16_t key : keys) {
    // Depths straddle 7, where shading stops, and reach 200.
    for (const std::uint8_t depth : {1, 2, 6, 7, 8, 200}) {
      for (const bool is_dir : {false, true}) {
        for (const scan::NodeIndex node : nodes) {
          // branch_color_key packs key, depth, kind and node into one 32-bit value, and
          // branch_key_color must turn it back into node_color's colour in either palette. The
          // ratio 0.5 is arbitrary, since this key carries no ratio.
          const std::uint32_t k = layout::branch_color_key(key, depth, is_dir, node);
          for (const ViewMode palette : {ViewMode::Treemap, ViewMode::Ring}) {
            ASSERT_EQ(layout::branch_key_color(palette, k),
                      layout::node_color(ColorMode::Branch, palette, key, depth, is_dir, node, 0.5))
                << "key " << key << " depth " << int{depth} << " folder " << is_dir << " node "
                << node;
          }
        }
      }
    }
  }
}

}  // namespace
