// The chart tooltip: its lines for files and folders of a real scan, where
// the box goes near the screen's edges, and that it follows the pointer over
// the chart only once the entry animation is over.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/state/state.hpp"
#include "chart_fixture.hpp"
#include "temp_tree.hpp"

namespace {

using app::ui::Rgba;
using app::views::tooltip_box;
using app::views::tooltip_lines;

// Linear search for the first node with that name. On a miss it records a failure that does not
// stop the test and returns 0, the index these tests pass as the scanned folder, so later
// expectations fail instead of indexing out of range.
scan::NodeIndex named(const scan::ScanResult& r, std::string_view name) {
  for (std::size_t i = 0; i < r.nodes.size(); ++i)
    if (scan::node_name(r.nodes[static_cast<scan::NodeIndex>(i)]) == name)
      return static_cast<scan::NodeIndex>(i);
  ADD_FAILURE() << "no node " << name;
  return 0;
}

// docs holds 250 + 750 = 1000 bytes and big.bin 1000, so 2000 in all. Every share expected below
// comes from these sizes.
class TooltipLines : public testing::Test {
 protected:
  void SetUp() override {
    tree_.file("docs/a.bin", 250);
    tree_.file("docs/b.bin", 750);
    tree_.file("big.bin", 1000);
    scan::ScanShared shared;
    result_ = scan::run_scan(tree_.path(), shared);
  }
  testsupport::TempTree tree_;
  scan::ScanResult result_;
};

TEST_F(TooltipLines, AFileHasThreeLines) {
  const scan::NodeIndex a = named(result_, "a.bin");
  const auto lines = tooltip_lines(result_, named(result_, "docs"), a);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "📄 a.bin");
  EXPECT_EQ(lines[0].color, (Rgba{230, 187, 86}));
  EXPECT_EQ(lines[0].size_pt, 15.0f);
  EXPECT_EQ(lines[1].text, (tree_.root() / "docs" / "a.bin").string());
  EXPECT_EQ(lines[1].color, (Rgba{150, 147, 140}));
  EXPECT_EQ(lines[1].size_pt, 12.0f);
  // A quarter of the folder on view, an eighth of the whole scan.
  EXPECT_EQ(lines[2].text, "250 B　佔目前畫面 25.0%　佔整個掃描 12.5%");
  EXPECT_EQ(lines[2].color, (Rgba{232, 230, 224}));
  EXPECT_EQ(lines[2].size_pt, 13.5f);
}

TEST_F(TooltipLines, AFolderAddsItsFileCount) {
  const auto lines = tooltip_lines(result_, 0, named(result_, "docs"));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].text, "📁 docs");
  // At the scanned folder both shares are the same.
  EXPECT_EQ(lines[2].text, "1000 B　佔目前畫面 50.0%　佔整個掃描 50.0%");
  EXPECT_EQ(lines[3].text, "裡面有 2 個檔案");
  EXPECT_EQ(lines[3].size_pt, 13.5f);
}

// The box is the block plus 10 on each side and 7 above and below, placed at pointer + (16, 18).
// At x 764 it ends at 764 + 16 + 220 = 1000 and stays. At 765 it would end at 1001, so it flips to
// 765 − 230 = 535. A flip that still crosses the near edge is clamped 2 inside it, with the screen
// read as (min x, min y, max x, max y), so 150 − 230 = −80 becomes 50 + 2 = 52.
TEST(TooltipBox, FlipsStrictlyPastTheEdgesAndStaysTwoPointsInside) {
  // Three lines: the block is 200 wide and 57 high, the box 220 × 71.
  const ImVec2 lines[] = {{100, 18}, {200, 14}, {150, 16}};
  struct Case {
    const char* what;
    ImVec4 screen;
    ImVec2 pointer;
    ImVec2 at;
  };
  const Case cases[] = {
      {"below right of the pointer", {0, 0, 1000, 800}, {100, 100}, {116, 118}},
      {"box ends exactly at the right edge", {0, 0, 1000, 800}, {764, 100}, {780, 118}},
      {"one point past the right edge", {0, 0, 1000, 800}, {765, 100}, {535, 118}},
      {"box ends exactly at the bottom edge", {0, 0, 1000, 800}, {100, 711}, {116, 729}},
      {"one point past the bottom edge", {0, 0, 1000, 800}, {100, 712}, {116, 631}},
      {"flipped left beyond the left edge", {0, 0, 300, 800}, {150, 100}, {2, 118}},
      {"flipped up beyond the top edge", {0, 0, 1000, 150}, {100, 70}, {116, 2}},
      {"screen not at the origin", {50, 40, 300, 150}, {150, 70}, {52, 42}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto box = tooltip_box(c.screen, c.pointer, lines);
    EXPECT_EQ(box.size.x, 220.0f);
    EXPECT_EQ(box.size.y, 71.0f);
    EXPECT_EQ(box.min.x, c.at.x);
    EXPECT_EQ(box.min.y, c.at.y);
  }
}

// The text block is capped at 620 points, so the box, with its 10-point margin on each side, is
// 640 wide.
TEST(TooltipBox, WidthIsCappedAt620) {
  const ImVec2 lines[] = {{1000, 16}, {30, 12}};
  EXPECT_EQ(tooltip_box(ImVec4(0, 0, 4000, 4000), ImVec2(0, 0), lines).size.x, 640.0f);
}

// The tooltip as the main view shows it over a real scan.
class ChartTooltip : public testing::Test {
 protected:
  // A real scan through the app. The ASSERT in SetUp ends the test before its body if no result
  // arrives.
  void SetUp() override {
    tree_.file("docs/a.bin", 4000);
    tree_.file("big.bin", 6000);
    app_.start_scan(tree_.path());
    ASSERT_TRUE(driver_.wait_for_result(app_));
  }
  // Where the tile of the named node lies.
  ImVec2 tile_centre(std::string_view name) {
    const scan::NodeIndex n = named(*app_.result, name);
    // The midpoint is floored so the pointer lies on a whole point and the positions expected from
    // it add up exactly; on a miss the zero point is returned.
    for (const auto& t : app_.treemap_tiles)
      if (t.node == n) return ImVec2(std::floor((t.x0 + t.x1) / 2), std::floor((t.y0 + t.y1) / 2));
    ADD_FAILURE() << "no tile for " << name;
    return {};
  }
  testsupport::TempTree tree_;
  testui::FrameDriver driver_;
  app::App app_ = app::state::create_app(app::headless::LaunchOptions{});
};

TEST_F(ChartTooltip, FollowsThePointerOnceTheChartHasSettled) {
  const ImVec2 p = tile_centre("big.bin");
  driver_.move_to(p);
  // The first frame after the scan falls inside the entry animation, when the tooltip is held
  // back.
  driver_.frame(app_);
  EXPECT_EQ(charttest::drawn_text("📄 big.bin", 15.0f), nullptr)
      << "no tooltip while the chart grows";

  // Once the chart has settled, the box sits at pointer + (16, 18) and its text a margin of (10,
  // 7) further in. The path line follows below the name line's height plus 3.
  driver_.run_for(app_, 0.9);
  driver_.frame(app_);
  const app::ui::DrawnText* name = charttest::drawn_text("📄 big.bin", 15.0f);
  ASSERT_NE(name, nullptr);
  EXPECT_FLOAT_EQ(name->pos.x, p.x + 16 + 10);
  EXPECT_FLOAT_EQ(name->pos.y, p.y + 18 + 7);
  const app::ui::DrawnText* path =
      charttest::drawn_text((tree_.root() / "big.bin").string(), 12.0f);
  ASSERT_NE(path, nullptr);
  EXPECT_FLOAT_EQ(path->pos.y, name->pos.y + app::ui::text_size(15.0f, "📄 big.bin").y + 3);
}

TEST_F(ChartTooltip, FlipsLeftOfThePointerNearTheRightEdge) {
  driver_.run_for(app_, 0.9);
  const charttest::Rect chart = charttest::chart_rect();
  // Five points from the chart's right edge, where the box has no room to the pointer's right.
  const ImVec2 p(chart.max.x - 5, chart.centre().y);
  driver_.move_to(p);
  driver_.frame(app_);
  const app::ui::DrawnText* name = nullptr;
  // Goes through every text of the frame and keeps the last 15-point one that starts with either
  // icon.
  for (const auto& t : app::ui::texts_this_frame())
    if (t.size_pt == 15.0f && (t.text.starts_with("📄 ") || t.text.starts_with("📁 ")))
      name = &t;  // the name line, whichever tile is under the pointer
  ASSERT_NE(name, nullptr);
  EXPECT_LT(name->pos.x, p.x);
}

}  // namespace
