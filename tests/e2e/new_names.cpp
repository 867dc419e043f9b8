/*
 * Builds the folder of names the window has never drawn, the pixel bands where names appear, and
 * the checks on pictures taken while the window enters that folder. fill_new_names fills the tree,
 * name_rects picks the bands to read, breadcrumb_changed marks when the entry began, and
 * expect_old_or_settled judges each picture row by row against the list before the click and the
 * settled one.
 */
#include "new_names.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace e2e {
namespace {

constexpr int kNames = 300;
constexpr int kCharsPerName = 4;
// Code points 0x5100 + n × 11, for n up to 1199, reach 0x8485: each is distinct and below 0x10000,
// as utf8 requires.
constexpr char32_t kFirstIdeograph = 0x5100;
constexpr int kIdeographStep = 11;

// In points.
constexpr int kBreadcrumbTop = 34, kBreadcrumbBottom = 60, kBreadcrumbRight = 1280;
constexpr int kPanelTop = 64, kPanelBottom = 766, kPanelRight = 296;  // within its edge
constexpr int kClickedRowHalf = 15;  // the row's 13.5 and the fringe of its hover look
constexpr int kCursorHeightPx = 24;

// Three-byte UTF-8 form, right only for code points from 0x800 to 0xFFFF.
std::string utf8(char32_t c) {  // three bytes: the ideographs
  return {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
          static_cast<char>(0x80 | (c & 0x3F))};
}

}  // namespace

void fill_new_names(const std::function<void(const std::string&, std::size_t)>& file) {
  for (int i = 0; i < kNames; ++i) {
    std::string name;
    for (int k = 0; k < kCharsPerName; ++k)
      name +=
          utf8(kFirstIdeograph + static_cast<char32_t>((i * kCharsPerName + k) * kIdeographStep));
    file("scan/中文資料夾/" + name + ".txt", 5000 + static_cast<std::size_t>(i) * 37);
  }
  file("scan/other.bin", 2000);
}

std::vector<PixelRect> name_rects(double scale, int row_y) {
  const auto px = [scale](int points) { return static_cast<std::uint32_t>(points * scale); };
  // At scale 1.5 and row_y 100, the skipped band runs from 77 to 125, because the pointer's 24
  // pixels outweigh the row's 22.5.
  const auto skip_from = static_cast<std::uint32_t>(std::max(0.0, row_y - kClickedRowHalf * scale));
  const auto skip_to = static_cast<std::uint32_t>(
      row_y + std::max(kClickedRowHalf * scale, double{kCursorHeightPx}) + 1);
  return {{0, px(kBreadcrumbTop), px(kBreadcrumbRight), px(kBreadcrumbBottom)},
          {0, px(kPanelTop), px(kPanelRight), skip_from},
          {0, skip_to, px(kPanelRight), px(kPanelBottom)}};
}

bool breadcrumb_changed(const PixelRows& seen, const PixelRows& before,
                        const std::vector<PixelRect>& rects) {
  // Only the first rows are compared, as many as the first rectangle is high, taken as the
  // breadcrumb's; shorter pictures are compared whole.
  const std::size_t rows = rects.empty() ? 0 : rects[0].y1 - rects[0].y0;
  if (seen.size() < rows || before.size() < rows) return seen != before;
  return !std::equal(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(rows),
                     before.begin());
}

void expect_old_or_settled(const std::vector<PixelRows>& seen, const PixelRows& before,
                           const PixelRows& settled) {
  ASSERT_EQ(settled.size(), before.size());
  ASSERT_TRUE(settled != before) << "the folder was not entered";
  int showing_new = 0;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    ASSERT_EQ(seen[i].size(), settled.size()) << "picture " << i + 1;
    bool shows_new = false;
    int other_rows = 0;
    for (std::size_t r = 0; r < seen[i].size(); ++r) {
      // A row equal to both lists proves nothing; only a row equal to the settled list and unlike
      // the old one shows the new list.
      if (seen[i][r] == settled[r])
        shows_new = shows_new || seen[i][r] != before[r];
      else if (seen[i][r] != before[r])
        ++other_rows;
    }
    showing_new += shows_new;
    EXPECT_EQ(other_rows, 0) << "picture " << i + 1 << " of " << seen.size()
                             << ": rows of pixels that are neither the list before nor the new "
                                "one as it settles (a glyph changed later)";
  }
  EXPECT_GE(showing_new, 1) << "no picture of the new list was caught";
}

}  // namespace e2e
