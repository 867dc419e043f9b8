// The main view driven headless: which screen shows, the layout cache and
// the entry animation's clock, and what clicks on the chart record.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "app/state/state.hpp"
#include "app/ui/interface_texts.hpp"
#include "chart_fixture.hpp"
#include "forked.hpp"
#include "temp_tree.hpp"

namespace {

using charttest::drawn_text;
using charttest::main_view_rect;

// Scans every node in index order and returns the first whose name matches, so a name used twice
// yields the earlier one. On no match it records a non-fatal failure and returns index 0, so the
// test carries on against that node.
scan::NodeIndex named(const scan::ScanResult& r, std::string_view name) {
  for (std::size_t i = 0; i < r.nodes.size(); ++i)
    if (scan::node_name(r.nodes[static_cast<scan::NodeIndex>(i)]) == name)
      return static_cast<scan::NodeIndex>(i);
  ADD_FAILURE() << "no node " << name;
  return 0;
}

// The pointer points into a.treemap_tiles, so it holds only until that vector is next rebuilt;
// callers read the tile before any later frame lays out again.
const layout::TreemapTile* tile_of(const app::App& a, scan::NodeIndex node) {
  for (const auto& t : a.treemap_tiles)
    if (t.node == node) return &t;
  ADD_FAILURE() << "no tile for node " << node;
  return nullptr;
}

// The toolkit floors pointer positions: whole points keep clicks where they are aimed.
ImVec2 centre_of(const layout::TreemapTile& t) {
  // Example: a tile with x0 = 10 and x1 = 25 has its midpoint 17.5 floored to 17, the point the
  // toolkit would report anyway.
  return ImVec2(std::floor((t.x0 + t.x1) / 2), std::floor((t.y0 + t.y1) / 2));
}

// The text is logged centred on x at size_pt.
void expect_centred(std::string_view text, float size_pt, ImVec2 centre) {
  // The text's logged position plus half its measured size must land within 0.01 of centre on both
  // axes, and it must be drawn at exactly size_pt.
  const app::ui::DrawnText* t = drawn_text(text);
  ASSERT_NE(t, nullptr) << text;
  EXPECT_EQ(t->size_pt, size_pt) << text;
  const ImVec2 s = app::ui::text_size(size_pt, text);
  EXPECT_NEAR(t->pos.x + s.x / 2, centre.x, 0.01) << text;
  EXPECT_NEAR(t->pos.y + s.y / 2, centre.y, 0.01) << text;
}

TEST(MainViewScreens, WelcomeBeforeAnythingIsScannedAndClicksDoNothing) {
  testui::FrameDriver driver;
  app::App a = app::state::create_app(app::headless::LaunchOptions{});
  driver.frame(a);
  const ImVec2 c = main_view_rect().centre();
  expect_centred("按上面的磁碟，或「選資料夾」開始分析", 22.0f, ImVec2(c.x, c.y + 80));
  expect_centred("掃完會把空間用量炸開成圖：越大的資料夾，佔的面積越大", 14.5f,
                 ImVec2(c.x, c.y + 116));
  expect_centred("這支工具只看不動，不會刪除或搬移任何檔案", 14.5f, ImVec2(c.x, c.y + 140));

  // Both the primary click and the secondary click (button 1) land on the welcome text; neither
  // may start a scan, load a result or set a menu target.
  driver.click(a, c);
  driver.click(a, c, 1);
  EXPECT_FALSE(a.scan);
  EXPECT_FALSE(a.result);
  EXPECT_FALSE(a.menu_target);
}

// A scan the system gives no thread (too many of the user's threads run):
// the welcome screen stays and says so below its lines, in the warning
// colour; the next scan that gets its thread takes the words away.
TEST(MainViewScreens, AScanWithNoThreadToRunOnLeavesTheWelcomeScreenSayingSo) {
  testsupport::TempTree tree;
  tree.file("a/one.bin", 1000);
  // The lambda reports by string: an empty result means each check passed, each failed check
  // appends a phrase, and a "skip: " prefix carries the reason the thread limit could not be set.
  const std::string seen = testsupport::run_forked([&]() -> std::string {
    testui::FrameDriver driver;
    app::App a = app::state::create_app(app::headless::LaunchOptions{});
    if (std::string why = testsupport::become_user_with_threads(1); !why.empty())
      return "skip: " + why;
    a.start_scan(tree.path());
    driver.frame(a);
    driver.frame(a);
    std::string out = a.scan ? "a scan runs; " : "";
    if (a.result) out += "a result is held; ";
    const ImVec2 c = main_view_rect().centre();
    const app::ui::DrawnText* said = drawn_text(app::ui::texts::kScanRefused, 14.5f);
    if (said == nullptr) return out + "not said";
    const ImVec2 s = app::ui::text_size(14.5f, app::ui::texts::kScanRefused);
    // The refusal line is expected centred on c.x, 176 points below the view's centre, under the
    // welcome lines at +80 to +140.
    if (std::abs(said->pos.x + s.x / 2 - c.x) > 0.01f ||
        std::abs(said->pos.y + s.y / 2 - c.y - 176) > 0.01f)
      out += "said elsewhere; ";
    if (drawn_text("按上面的磁碟，或「選資料夾」開始分析") == nullptr) out += "no welcome title";
    return out;
  });
  if (seen.starts_with("skip: ")) GTEST_SKIP() << seen;
  EXPECT_EQ(seen, "");

  testui::FrameDriver driver;
  app::App a = app::state::create_app(app::headless::LaunchOptions{});
  // Back in this process: a start that gets its thread clears the refused flag at once, and once
  // its result is drawn the refusal text is gone.
  a.scan_refused = true;
  a.start_scan(tree.path());
  EXPECT_FALSE(a.scan_refused);
  ASSERT_TRUE(driver.wait_for_result(a));
  driver.frame(a);
  EXPECT_EQ(drawn_text(app::ui::texts::kScanRefused), nullptr);
}

// A scan record that stays running until the test lets go of it.
class ProgressScreen : public testing::Test {
 protected:
  // app_.scan and shared_ hold the same record, so the test still reads cancel after the app drops
  // its pointer on cancelling.
  void SetUp() override {
    shared_ = std::make_shared<scan::ScanShared>();
    shared_->files = 1234567;
    shared_->bytes = 3 * 1024 * 1024;
    shared_->current_folder = "/data/photos/2019";
    app_.root_path = "/data";
    app_.scan = shared_;
  }
  testui::FrameDriver driver_;
  app::App app_ = app::state::create_app(app::headless::LaunchOptions{});
  std::shared_ptr<scan::ScanShared> shared_;
};

TEST_F(ProgressScreen, ShowsTheCountersAndTheCurrentFolder) {
  app_.scan_started =
      app::Clock::now() + std::chrono::hours(1);  // a start in the future counts as 0
  driver_.frame(app_);
  const ImVec2 c = main_view_rect().centre();
  expect_centred("正在掃描 /data", 22.0f, ImVec2(c.x, c.y + 40));
  // The counters are shown formatted: 1234567 is grouped as "1,234,567", and 3 × 1024 × 1024 bytes
  // reads as "3.00 MB".
  expect_centred("1,234,567 個檔案　3.00 MB　0.0 秒", 17.0f, ImVec2(c.x, c.y + 74));
  expect_centred("/data/photos/2019", 12.0f, ImVec2(c.x, c.y + 102));
}

TEST_F(ProgressScreen, CancelReturnsToTheWelcomeScreen) {
  driver_.frame(app_);
  const ImVec2 c = main_view_rect().centre();
  // Together with the click at c.x + 65 below, these x offsets lie on either side of the button's
  // right edge; with its 120-point width centred on c.x, that edge is at c.x + 60.
  driver_.click(app_, ImVec2(c.x + 55, c.y + 150));  // inside the 120 × 32 button
  EXPECT_FALSE(app_.scan);
  EXPECT_FALSE(app_.result);
  EXPECT_TRUE(shared_->cancel);
  driver_.frame(app_);
  EXPECT_NE(drawn_text("按上面的磁碟，或「選資料夾」開始分析"), nullptr);
}

TEST_F(ProgressScreen, AClickBesideTheButtonDoesNotCancel) {
  driver_.frame(app_);
  const ImVec2 c = main_view_rect().centre();
  driver_.click(app_, ImVec2(c.x + 65, c.y + 150));
  EXPECT_TRUE(app_.scan);
  EXPECT_FALSE(shared_->cancel);
}

TEST(MainViewScreens, AFolderOfEmptyFilesShowsTheNoticeNotAChart) {
  testui::FrameDriver driver;
  // A zero-byte file and an empty folder give no area to lay out, so the notice appears, no tiles
  // are made and the key stays stale.
  app::App a = charttest::app_showing({charttest::file("zero", 0), charttest::folder("empty")});
  driver.frame(a);
  expect_centred("這個資料夾是空的", 20.0f, main_view_rect().centre());
  EXPECT_TRUE(a.treemap_tiles.empty());
  EXPECT_EQ(a.layout_key.kind, app::kLayoutStale);
}

// A settled treemap of a hand-built tree, to watch the layout cache.
class LayoutCache : public testing::Test {
 protected:
  void SetUp() override {
    // The folder a totals 1000 bytes against 500 and 300, so the first-level tiles have distinct
    // sizes.
    app_ = charttest::app_showing(
        {charttest::folder("a", {charttest::file("a1", 600), charttest::file("a2", 400)}),
         charttest::file("b", 500), charttest::file("c", 300)});
    // Auto-sized panels settle in the first frames.
    for (int i = 0; i < 3; ++i) driver_.frame(app_);
    ASSERT_FALSE(app_.treemap_tiles.empty());
    // A marker tile that only a new layout removes.
    app_.treemap_tiles.push_back(app_.treemap_tiles.front());
    marked_ = app_.treemap_tiles.size();
  }
  bool relaid() const { return app_.treemap_tiles.size() != marked_; }
  // The display size is written straight into the toolkit's IO, and the next frame lays out
  // against it.
  void set_display_width(float w) { ImGui::GetIO().DisplaySize.x = w; }

  testui::FrameDriver driver_;
  app::App app_;
  std::size_t marked_ = 0;
};

TEST_F(LayoutCache, TheKeyIsTheTruncatedChartRectangle) {
  const charttest::Rect chart = charttest::chart_rect();
  // The key fields are the chart rectangle's floats cast to int32, which truncates: a width of
  // 812.7 gives 812.
  EXPECT_EQ(app_.layout_key.x, static_cast<std::int32_t>(chart.min.x));
  EXPECT_EQ(app_.layout_key.y, static_cast<std::int32_t>(chart.min.y));
  EXPECT_EQ(app_.layout_key.width, static_cast<std::int32_t>(chart.max.x - chart.min.x));
  EXPECT_EQ(app_.layout_key.height, static_cast<std::int32_t>(chart.max.y - chart.min.y));
  EXPECT_EQ(app_.layout_key.node, 0u);
  EXPECT_EQ(app_.layout_key.kind, app::ViewMode::Treemap);
}

TEST_F(LayoutCache, FramesOfAnUnchangedViewDrawFromTheCache) {
  for (int i = 0; i < 3; ++i) driver_.frame(app_);
  EXPECT_FALSE(relaid());
}

TEST_F(LayoutCache, AResizeLaysOutAgainWithoutReplayingTheAnimation) {
  const double anim_start = app_.anim_start;
  set_display_width(ImGui::GetIO().DisplaySize.x - 100);
  // A resize must lay out again but keep anim_start, and no repaint is requested: the chart
  // appears in its final form without growing again.
  const app::FrameRequests requests = driver_.frame(app_);
  EXPECT_TRUE(relaid());
  EXPECT_EQ(app_.layout_key.width, static_cast<std::int32_t>(charttest::chart_rect().max.x -
                                                             charttest::chart_rect().min.x));
  EXPECT_EQ(app_.anim_start, anim_start);
  EXPECT_FALSE(requests.repaint_after_secs) << "drawn at once in its final form";
}

TEST_F(LayoutCache, EachSwitchOfTheChartKindLaysOutAgain) {
  // Switching kinds empties the other chart's vector without freeing it; the capacity check shows
  // the marked vector's storage is kept.
  app_.view = app::ViewMode::Ring;
  driver_.frame(app_);
  EXPECT_FALSE(app_.ring_segments.empty());
  EXPECT_TRUE(app_.treemap_tiles.empty());
  EXPECT_GE(app_.treemap_tiles.capacity(), marked_) << "the other vector keeps its storage";
  EXPECT_EQ(app_.layout_key.kind, app::ViewMode::Ring);

  app_.view = app::ViewMode::Treemap;
  driver_.frame(app_);
  EXPECT_FALSE(app_.treemap_tiles.empty());
  EXPECT_TRUE(app_.ring_segments.empty());
  EXPECT_EQ(app_.layout_key.kind, app::ViewMode::Treemap);
}

TEST_F(LayoutCache, AStaleKeyLaysOutAgainEvenWithTheSameRectangle) {
  // Marking the key stale forces a layout even though the rectangle, node and kind match the
  // cached ones.
  app_.layout_key.kind = app::kLayoutStale;
  driver_.frame(app_);
  EXPECT_TRUE(relaid());
}

// A real scan on view: a deep branch, a file beside it, a second folder.
class ChartClicks : public testing::Test {
 protected:
  void SetUp() override {
    // The top-level folder a totals 70,000 bytes (50,000 deep plus 20,000), ahead of top.bin at
    // 40,000 and z at 10,000.
    tree_.file("a/b/c/deep.bin", 50'000);
    tree_.file("a/a1.bin", 20'000);
    tree_.file("top.bin", 40'000);
    tree_.file("z/z1.bin", 10'000);
    app_.start_scan(tree_.path());
    ASSERT_TRUE(driver_.wait_for_result(app_));
  }
  // 0.9 seconds of frames take the chart past its entry animation; the test below shows that after
  // it no repaint is requested.
  void settle() { driver_.run_for(app_, 0.9); }
  scan::NodeIndex node(std::string_view name) const { return named(*app_.result, name); }

  testsupport::TempTree tree_;
  testui::FrameDriver driver_;
  app::App app_ = app::state::create_app(app::headless::LaunchOptions{});
};

TEST_F(ChartClicks, TheAnimationAsksForFramesUntilItEnds) {
  // While the chart grows, each frame asks for the next one at once (a zero delay).
  EXPECT_EQ(driver_.frame(app_).repaint_after_secs, 0.0);
  settle();
  EXPECT_FALSE(driver_.frame(app_).repaint_after_secs);
}

TEST_F(ChartClicks, NoClickReachesTheChartWhileItGrows) {
  const layout::TreemapTile* deep = tile_of(app_, node("deep.bin"));
  ASSERT_NE(deep, nullptr);
  const ImVec2 p = centre_of(*deep);
  // menu_target is preset so that the secondary click below must actively clear it rather than
  // merely leave it unset.
  app_.menu_target = node("top.bin");
  driver_.click(app_, p);
  EXPECT_EQ(app_.view_root, 0u);
  driver_.click(app_, p, 1);
  EXPECT_FALSE(app_.menu_target) << "a secondary click during the animation targets nothing";
}

TEST_F(ChartClicks, ADeepTileEntersItsTopLevelFolderFromTheClick) {
  settle();
  const layout::TreemapTile* deep = tile_of(app_, node("deep.bin"));
  ASSERT_NE(deep, nullptr);
  const ImVec2 p = centre_of(*deep);
  // A click on a tile three folders down enters a, the child of the current root on that branch,
  // not c; the pointer position is kept as zoom_origin.
  driver_.click(app_, p);
  EXPECT_EQ(app_.view_root, node("a"));
  ASSERT_TRUE(app_.zoom_origin);
  EXPECT_EQ(app_.zoom_origin->x, p.x);
  EXPECT_EQ(app_.zoom_origin->y, p.y);

  // The next frame lays out from a, where its direct child b now has a tile of its own.
  driver_.frame(app_);
  EXPECT_EQ(app_.layout_key.node, node("a"));
  EXPECT_NE(tile_of(app_, node("b")), nullptr);
}

TEST_F(ChartClicks, AFileInTheFolderOnViewDoesNothing) {
  settle();
  const double anim_start = app_.anim_start;
  const layout::TreemapTile* top = tile_of(app_, node("top.bin"));
  ASSERT_NE(top, nullptr);
  // A file directly under the view root has no folder to enter: view_root, anim_start and the
  // layout key stay as they were.
  driver_.click(app_, centre_of(*top));
  EXPECT_EQ(app_.view_root, 0u);
  EXPECT_EQ(app_.anim_start, anim_start);
  EXPECT_NE(app_.layout_key.kind, app::kLayoutStale);
}

TEST_F(ChartClicks, ASecondaryClickTargetsTheTileOrNothing) {
  settle();
  const layout::TreemapTile* deep = tile_of(app_, node("deep.bin"));
  ASSERT_NE(deep, nullptr);
  driver_.click(app_, centre_of(*deep), 1);
  EXPECT_EQ(app_.menu_target, node("deep.bin"));

  // The 8-point margin around the chart is part of the view but holds no tile.
  const ImVec2 margin(std::floor(main_view_rect().centre().x), main_view_rect().max.y - 3);
  driver_.click(app_, margin, 1);
  EXPECT_FALSE(app_.menu_target);
}

}  // namespace
