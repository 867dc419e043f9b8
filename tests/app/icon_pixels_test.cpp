// The window icon's pixels: band edges, segment tables, the lead slit and the
// truncated alpha all show in single pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "app/headless/icon.hpp"

namespace {

// This is the expected RGBA of one pixel of the 64-pixel-wide icon.
struct PixelCase {
  const char* where;
  int row, column;
  std::uint8_t r, g, b, a;
};

const PixelCase kPixels[] = {
    {"centre, inside the disc", 32, 32, 212, 169, 74, 255},
    {"top-left corner, outside every band", 0, 0, 0, 0, 0, 0},
    {"3 o'clock, ring 1", 32, 45, 230, 57, 70, 255},
    {"12 o'clock, inner edge of ring 2: lead and empty band", 12, 32, 0, 0, 0, 0},
    {"just right of 12 o'clock, ring 2: 13 of 16 samples", 12, 33, 201, 42, 54, 207},
    {"6 o'clock, ring 3", 59, 32, 242, 212, 138, 255},
    {"9 o'clock, ring 3 is empty beyond half a turn", 32, 4, 0, 0, 0, 0},
    {"6 o'clock, ring 2", 52, 32, 233, 196, 106, 255},
    {"3 o'clock, ring 3", 32, 60, 240, 122, 106, 255},
};

// 64 × 64 pixels × 4 bytes = 16384.
TEST(WindowIcon, IsSixtyFourSquareRgba) { EXPECT_EQ(app::headless::make_window_icon().size(), 16384u); }

TEST(WindowIcon, PixelsMatchTheDrawing) {
  const std::vector<std::uint8_t> icon = app::headless::make_window_icon();
  ASSERT_EQ(icon.size(), app::headless::kIconBytes);
  for (const PixelCase& c : kPixels) {
    SCOPED_TRACE(c.where);
    // For example, row 12, column 33 starts at (12 * 64 + 33) * 4 = 3204.
    const std::size_t at =
        (static_cast<std::size_t>(c.row) * 64 + static_cast<std::size_t>(c.column)) * 4;
    EXPECT_EQ(icon[at + 0], c.r);
    EXPECT_EQ(icon[at + 1], c.g);
    EXPECT_EQ(icon[at + 2], c.b);
    EXPECT_EQ(icon[at + 3], c.a);
  }
}

TEST(WindowIcon, UncoveredPixelsAreAllZero) {
  // A pixel without alpha must not carry colour either.
  const std::vector<std::uint8_t> icon = app::headless::make_window_icon();
  // This steps one pixel at a time; pixels with any alpha are skipped.
  for (std::size_t at = 0; at < icon.size(); at += 4) {
    if (icon[at + 3] != 0) continue;
    ASSERT_EQ(icon[at] | icon[at + 1] | icon[at + 2], 0) << "pixel " << at / 4;
  }
}

TEST(WindowIcon, AlphaIsCoverageTruncatedNotRounded) {
  // n of 16 samples give n / 16 * 255 truncated: 15, 31, 47, ..., 127, ..., 255.
  std::set<int> allowed;
  // Integer division truncates: n = 1 gives 255 / 16 = 15 where rounding would give 16, and n = 13
  // gives 3315 / 16 = 207.
  for (int n = 0; n <= 16; ++n) allowed.insert(n * 255 / 16);
  const std::vector<std::uint8_t> icon = app::headless::make_window_icon();
  // Starting at 3 and stepping by 4 visits alpha bytes only.
  for (std::size_t at = 3; at < icon.size(); at += 4) {
    ASSERT_TRUE(allowed.count(icon[at])) << "alpha " << int{icon[at]} << " at pixel " << at / 4;
  }
}

TEST(WindowIcon, EveryCallGivesTheSameBytes) {
  // Two separate calls must give equal byte vectors.
  EXPECT_EQ(app::headless::make_window_icon(), app::headless::make_window_icon());
}

}  // namespace
