#include "shot_checks.hpp"

#include <gtest/gtest.h>

namespace e2e {

std::set<std::uint32_t> chart_colours(const PngImage& png) {
  std::set<std::uint32_t> colours;
  for (std::uint32_t y = 100; y < 700 && y < png.height; y += 3)
    for (std::uint32_t x = 600; x < 1260 && x < png.width; x += 3) {
      const Rgb c = png.at(x, y);
      colours.insert(std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b);
    }
  return colours;
}

void expect_settled_window(const PngImage& png) {
  EXPECT_TRUE(png.rgba8);
  ASSERT_EQ(png.width, kShotWidth);
  ASSERT_EQ(png.height, kShotHeight);
  // The outermost rows belong to the top and the bottom bar.
  for (std::uint32_t x = 0; x < kShotWidth; ++x) {
    ASSERT_EQ(png.at(x, 0), kBarFill) << "top bar at x " << x;
    ASSERT_EQ(png.at(x, kShotHeight - 1), kBarFill) << "bottom bar at x " << x;
  }
  EXPECT_GE(chart_colours(png).size(), 3u) << "the chart area is flat";
}

}  // namespace e2e
