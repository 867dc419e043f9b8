/*
 * Checks captured window pictures for the end-to-end tests and reports through GoogleTest
 * expectations. chart_colours samples the chart region on a grid. expect_settled_window combines
 * the fixed size, bar-coloured outermost rows and that sample. expect_names_drawn_apart compares
 * text shapes cut from three tiles. expect_scaled_window compares a scaled picture with an
 * unscaled one by size, top bar height and first label width.
 */
#include "shot_checks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

namespace e2e {

std::set<std::uint32_t> chart_colours(const PngImage& png) {
  std::set<std::uint32_t> colours;
  // Samples x 600..1257 and y 100..697 in steps of 3, about 220 × 200 points, clipped to the
  // picture. A smaller picture yields fewer samples or none.
  for (std::uint32_t y = 100; y < 700 && y < png.height; y += 3)
    for (std::uint32_t x = 600; x < 1260 && x < png.width; x += 3) {
      const Rgb c = png.at(x, y);
      // Packs the pixel as 0xRRGGBB (the bar fill 38,38,46 becomes 0x26262E), so the set's size
      // counts distinct colours.
      colours.insert(std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b);
    }
  return colours;
}

namespace {

// The shape of the text in a box of the picture: the pixels far from the
// box's most common colour, from the top left of their bounds.
std::set<std::pair<std::uint32_t, std::uint32_t>> text_shape(const PngImage& png,
                                                             std::uint32_t left, std::uint32_t top,
                                                             std::uint32_t width,
                                                             std::uint32_t height) {
  std::map<std::uint32_t, int> counts;
  const auto key = [](Rgb c) { return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b; };
  for (std::uint32_t y = top; y < top + height; ++y)
    for (std::uint32_t x = left; x < left + width; ++x) ++counts[key(png.at(x, y))];
  // The most frequent colour is taken as the box's background. On equal counts max_element keeps
  // the first, which is the smallest packed value.
  const std::uint32_t ground = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                                 return a.second < b.second;
                               })->first;
  const auto far = [&](Rgb c) {
    const int dr = c.r - int(ground >> 16), dg = c.g - int(ground >> 8 & 0xFF),
              db = c.b - int(ground & 0xFF);
    // A pixel counts as text when its channel differences sum to more than 120. For example,
    // 200,200,200 against 38,38,46 gives 162 + 162 + 154 = 478.
    return std::abs(dr) + std::abs(dg) + std::abs(db) > 120;
  };
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pixels;
  // The minima start at the box's far corner so any text pixel lowers them. With no text pixels
  // the returned shape stays empty.
  std::uint32_t min_x = left + width, min_y = top + height;
  for (std::uint32_t y = top; y < top + height; ++y)
    for (std::uint32_t x = left; x < left + width; ++x)
      if (far(png.at(x, y))) {
        pixels.emplace_back(x, y);
        min_x = std::min(min_x, x);
        min_y = std::min(min_y, y);
      }
  std::set<std::pair<std::uint32_t, std::uint32_t>> shape;
  // Shifting every pixel to the bounds' top left makes shapes from tiles at different positions
  // comparable.
  for (auto [x, y] : pixels) shape.emplace(x - min_x, y - min_y);
  return shape;
}

}  // namespace

void expect_names_drawn_apart(const PngImage& png) {
  // The first line of each tile (its name; the size is below), left of ".txt".
  std::set<std::pair<std::uint32_t, std::uint32_t>> shapes[3];
  for (int i = 0; i < 3; ++i) {
    // Cuts a 36 × 16 box starting 2 pixels inside each tile's corner; for tile 0 that is x
    // 312..347, y 74..89.
    shapes[i] =
        text_shape(png, kNewCharactersTiles[i][0] + 2, kNewCharactersTiles[i][1] + 2, 36, 16);
    EXPECT_GT(shapes[i].size(), 20u) << "no name on tile " << i;
  }
  // Only neighbouring pairs are compared, so tiles 0 and 2 are never checked against each other.
  EXPECT_NE(shapes[0], shapes[1]) << "the names were drawn with fallback glyphs";
  EXPECT_NE(shapes[1], shapes[2]) << "the names were drawn with fallback glyphs";
}

void expect_settled_window(const PngImage& png) {
  EXPECT_TRUE(png.rgba8);
  // ASSERT leaves this function on a size mismatch, so the row checks below never index a picture
  // of the wrong size.
  ASSERT_EQ(png.width, kShotWidth);
  ASSERT_EQ(png.height, kShotHeight);
  // The outermost rows belong to the top and the bottom bar.
  for (std::uint32_t x = 0; x < kShotWidth; ++x) {
    ASSERT_EQ(png.at(x, 0), kBarFill) << "top bar at x " << x;
    ASSERT_EQ(png.at(x, kShotHeight - 1), kBarFill) << "bottom bar at x " << x;
  }
  EXPECT_GE(chart_colours(png).size(), 3u) << "the chart area is flat";
}

// Counts rows down column 0 while the pixel exactly equals kBarFill. The result is 0 when the
// top-left pixel differs.
std::uint32_t top_bar_height(const PngImage& png) {
  std::uint32_t y = 0;
  while (y < png.height && png.at(0, y) == kBarFill) ++y;
  return y;
}

namespace {

// The columns spanned by the top bar's first label ("磁碟"): pixels that
// stand out from the bar, left of the first button.
std::uint32_t first_label_width(const PngImage& png, double s) {
  // The search box is 34 points, for example 51 × 51 pixels at s = 1.5, and is clipped to the
  // picture.
  const auto x_end = static_cast<std::uint32_t>(34 * s), y_end = static_cast<std::uint32_t>(34 * s);
  std::uint32_t first = x_end, last = 0;
  for (std::uint32_t y = 0; y < y_end && y < png.height; ++y)
    for (std::uint32_t x = 0; x < x_end && x < png.width; ++x) {
      const Rgb c = png.at(x, y);
      if (std::abs(c.r - kBarFill.r) + std::abs(c.g - kBarFill.g) + std::abs(c.b - kBarFill.b) >
          60) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
  // first starts at x_end and last at 0, so when no pixel stands out, last < first and the width
  // is 0.
  return last >= first ? last - first + 1 : 0;
}

}  // namespace

void expect_scaled_window(const PngImage& scaled, const PngImage& base, double s) {
  // Truncating casts, so at s = 1.5 the expected size is 1920 × 1200.
  EXPECT_EQ(scaled.width, static_cast<std::uint32_t>(kShotWidth * s));
  EXPECT_EQ(scaled.height, static_cast<std::uint32_t>(kShotHeight * s));
  EXPECT_NEAR(top_bar_height(scaled), top_bar_height(base) * s, 2.0);
  const std::uint32_t base_label = first_label_width(base, 1.0);
  EXPECT_GT(base_label, 10u) << "no label in the picture at scale 1";
  // The tolerance is 2 + s pixels, which is 3.5 at s = 1.5.
  EXPECT_NEAR(first_label_width(scaled, s), base_label * s, 2.0 + s);
}

}  // namespace e2e
