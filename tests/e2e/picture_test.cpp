// The window's picture, probed pixel by pixel in real screenshots: panel
// edges and separators one pixel wide in their own colour, the tooltip's
// outline on one row, a context menu covering the side panel's edge with a
// shadow under it, and the status bar's totals never under its right part.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.hpp"
#include "window_session.hpp"
#include "png_file.hpp"
#include "running_program.hpp"
#include "temp_tree.hpp"
#include "xvfb_display.hpp"

namespace {

using namespace std::chrono_literals;
using e2e::PngImage;
using e2e::Rgb;

constexpr auto kShotLimit = std::chrono::seconds(60);
constexpr auto kWindowDeadline = 15s;
constexpr int kAttempts = 12;  // pointer moves until the window shows what is looked for
constexpr auto kStopGrace = 5s;
constexpr auto kSettleLimit = 30s;  // the scan, the fonts and the entry animation, under load

constexpr std::uint32_t kWidth = 1280, kHeight = 800;  // the window's inner size
constexpr std::uint32_t kSideEdgeX = 300;              // the side panel is 300 points wide at first
constexpr std::uint32_t kStatusRowsProbed =
    28;  // the status bar's lowest rows, its text among them

const Rgb kSeparator{58, 58, 69};
const Rgb kBarFill{38, 38, 46};
const Rgb kPopupFill{38, 38, 46};
const Rgb kPopupOutline{60, 60, 60};
const Rgb kTooltipOutline{138, 111, 47};

// Where the tooltip goes for a pointer in the chart: 16 right of it, 18 below.
constexpr int kPointerX = 620, kPointerY = 300;
constexpr std::uint32_t kTooltipLeft = kPointerX + 16, kTooltipTop = kPointerY + 18;

void fill(testsupport::TempTree& tree, const std::string& folder) {
  tree.file(folder + "/films/long.mkv", 700000);
  tree.file(folder + "/films/short/a.mkv", 250000);
  tree.file(folder + "/pictures/2024/x.png", 300000);
  tree.file(folder + "/pictures/y.png", 90000);
  tree.file(folder + "/backup.tar", 400000);
  tree.file(folder + "/notes.md", 8000);
}

int sum(Rgb c) { return c.r + c.g + c.b; }

std::string text(Rgb c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// A scripted screenshot of folder on a display of its own.
std::optional<PngImage> scripted_shot(const testsupport::TempTree& tree,
                                      const std::string& folder) {
  e2e::XvfbDisplay display;
  EXPECT_TRUE(display.ready()) << display.error();
  if (!display.ready()) return std::nullopt;
  const std::string out = (tree.root() / (folder + ".png")).string();
  const testsupport::ProgramRun run = testsupport::run_program(
      {VELORAN_EXE, "--scan", (tree.root() / folder).string(), "--shot", out},
      e2e::window_env(display), kShotLimit);
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  std::optional<PngImage> png = e2e::read_png(out);
  EXPECT_TRUE(png) << "no picture";
  if (png && (png->width != kWidth || png->height != kHeight)) {
    ADD_FAILURE() << "picture of " << png->width << " x " << png->height;
    return std::nullopt;
  }
  return png;
}

// The rows whose every pixel is the separator colour.
std::vector<std::uint32_t> separator_rows(const PngImage& png, std::uint32_t from,
                                          std::uint32_t to) {
  std::vector<std::uint32_t> rows;
  for (std::uint32_t y = from; y < to; ++y) {
    bool all = true;
    for (std::uint32_t x = 0; all && x < png.width; ++x) all = png.at(x, y) == kSeparator;
    if (all) rows.push_back(y);
  }
  return rows;
}

// The columns of [x0, x1) that are the separator colour on every row of [y0, y1).
std::vector<std::uint32_t> separator_columns(const PngImage& png, std::uint32_t x0,
                                             std::uint32_t x1, std::uint32_t y0, std::uint32_t y1) {
  std::vector<std::uint32_t> cols;
  for (std::uint32_t x = x0; x < x1; ++x) {
    bool all = true;
    for (std::uint32_t y = y0; all && y < y1; ++y) all = png.at(x, y) == kSeparator;
    if (all) cols.push_back(x);
  }
  return cols;
}

// A 5 by 5 block of near-black pixels at (x, y): the tooltip's fill.
bool dark_block(const PngImage& png, std::uint32_t x, std::uint32_t y) {
  for (std::uint32_t dy = 0; dy < 5; ++dy)
    for (std::uint32_t dx = 0; dx < 5; ++dx)
      if (sum(png.at(x + dx, y + dy)) >= 100) return false;
  return true;
}

}  // namespace

TEST(WindowPicture, PanelEdgesAndSeparatorsCoverExactlyOnePixelInTheirColour) {
  testsupport::TempTree tree;
  fill(tree, "data");
  const std::optional<PngImage> shot = scripted_shot(tree, "data");
  ASSERT_TRUE(shot);
  const PngImage& png = *shot;

  const std::vector<std::uint32_t> top = separator_rows(png, 1, kHeight / 3);
  ASSERT_EQ(top.size(), 1u) << "full-width separator rows below the top bar: " << top.size();
  const std::vector<std::uint32_t> bottom = separator_rows(png, kHeight * 2 / 3, kHeight - 1);
  ASSERT_EQ(bottom.size(), 1u) << "full-width separator rows above the status bar: "
                               << bottom.size();
  const std::uint32_t yt = top[0], yb = bottom[0];
  EXPECT_EQ(png.at(kWidth - 2, yt - 1), kBarFill);
  EXPECT_EQ(png.at(kWidth - 2, yb + 1), kBarFill);

  // The side panel's edge: one column from the top edge to the bottom edge.
  const std::vector<std::uint32_t> side = separator_columns(png, 100, kWidth / 2, yt + 1, yb);
  ASSERT_EQ(side.size(), 1u) << "separator columns beside the side panel: " << side.size();
  EXPECT_EQ(side[0], kSideEdgeX);
  const std::uint32_t mid = (yt + yb) / 2;
  EXPECT_NE(png.at(side[0] - 1, mid), kSeparator);
  EXPECT_NE(png.at(side[0] + 1, mid), kSeparator);

  // The top bar's short separators: whole columns of the colour, bar fill on both sides.
  std::vector<std::uint32_t> bar_separators;
  for (std::uint32_t x = 1; x + 1 < kWidth; ++x) {
    std::uint32_t run = 0, best_end = 0, best = 0;
    for (std::uint32_t y = 0; y < yt; ++y) {
      run = png.at(x, y) == kSeparator ? run + 1 : 0;
      if (run > best) best = run, best_end = y;
    }
    if (best < 15) continue;
    bar_separators.push_back(x);
    const std::uint32_t y = best_end - best / 2;
    EXPECT_EQ(png.at(x - 1, y), kBarFill) << "left of the separator at x " << x;
    EXPECT_EQ(png.at(x + 1, y), kBarFill) << "right of the separator at x " << x;
  }
  EXPECT_GE(bar_separators.size(), 2u) << "no top-bar separator of one pixel in (58,58,69)";
}

TEST(WindowPicture, StatusBarTotalsStopBeforeTheHint) {
  testsupport::TempTree tree;
  const std::string long_folder(160, 'L');
  fill(tree, "s");
  fill(tree, long_folder);
  const std::optional<PngImage> short_shot = scripted_shot(tree, "s");
  const std::optional<PngImage> long_shot = scripted_shot(tree, long_folder);
  ASSERT_TRUE(short_shot && long_shot);
  const std::uint32_t y0 = kHeight - kStatusRowsProbed;

  // The right part of the short run's status bar: the ink from the right
  // edge leftwards, across gaps narrower than the one before the totals.
  auto ink = [&](const PngImage& png, std::uint32_t x) {
    for (std::uint32_t y = y0; y < kHeight; ++y)
      if (!(png.at(x, y) == kBarFill)) return true;
    return false;
  };
  constexpr std::uint32_t kWordGap = 40;
  std::uint32_t hint_start = kWidth, gap = 0;
  for (std::uint32_t x = kWidth; x-- > 0 && gap < kWordGap;) {
    if (ink(*short_shot, x))
      hint_start = x, gap = 0;
    else if (hint_start < kWidth)
      ++gap;
  }
  ASSERT_LT(hint_start, kWidth - 200) << "no hint in the status bar";

  std::uint32_t differing = 0;
  for (std::uint32_t x = hint_start - 4; x < kWidth; ++x)
    for (std::uint32_t y = y0; y < kHeight; ++y)
      differing += !(long_shot->at(x, y) == short_shot->at(x, y));
  EXPECT_EQ(differing, 0u) << "the long totals changed pixels of the hint and signature (from x "
                           << hint_start - 4 << ")";
  bool totals_reach = false;
  for (std::uint32_t x = hint_start - 60; x < hint_start - 8; ++x)
    totals_reach = totals_reach || ink(*long_shot, x);
  EXPECT_TRUE(totals_reach) << "the long totals do not reach the hint at all";
}

namespace {

// The real program on a display of its own, its window found, driven by the
// pointer and pictured with xwd.
class LiveWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (std::string(VELORAN_XDOTOOL).empty() || std::string(VELORAN_XWD).empty())
      GTEST_SKIP() << "xdotool or xwd is not installed";
    fill(tree_, "data");
    ASSERT_TRUE(display_.ready()) << display_.error();
    veloran_.emplace(
        std::vector<std::string>{VELORAN_EXE, "--scan", (tree_.root() / "data").string()},
        e2e::window_env(display_), tree_.root() / "veloran.log");
    ASSERT_TRUE(veloran_->started()) << veloran_->error();
    for (const auto deadline = std::chrono::steady_clock::now() + kWindowDeadline;
         !window_ && veloran_->running() && std::chrono::steady_clock::now() < deadline;) {
      window_ = e2e::find_window(display_);
      if (!window_) std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(window_) << "no window";
    ASSERT_TRUE(e2e::wait_for_settled_rows(display_.name(), *window_, kSettleLimit))
        << "the chart did not settle; the program wrote:\n"
        << e2e::text_of(tree_.root() / "veloran.log");
  }

  void TearDown() override {
    if (veloran_ && veloran_->started()) {
      EXPECT_TRUE(veloran_->stop(kStopGrace));
    }
  }

  // Moves the pointer to (x, y) in the window, pauses, optionally clicks.
  void move(int x, int y, const char* then_click = nullptr) {
    std::vector<std::string> argv = {VELORAN_XDOTOOL,   "mousemove",       "--window", *window_,
                                     std::to_string(x), std::to_string(y), "sleep",    "0.3"};
    if (then_click) argv.insert(argv.end(), {"click", then_click, "sleep", "0.5"});
    e2e::tool(display_, argv);
  }

  PngImage capture() {
    std::optional<PngImage> png = e2e::capture_window(display_, *window_);
    EXPECT_TRUE(png) << "xwd failed";
    return png ? *png : PngImage{};
  }

  bool running() { return veloran_->running(); }

  testsupport::TempTree tree_;
  e2e::XvfbDisplay display_;
  std::optional<e2e::RunningProgram> veloran_;
  std::optional<std::string> window_;
};

// A box framed by a one-pixel outline: its outline's columns and rows.
struct Box {
  std::uint32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The box whose outline (in colour) is the first met from (x, y), a point
// inside it, going left, up, right and down; none when a side is missing.
std::optional<Box> box_around(const PngImage& p, Rgb outline, std::uint32_t x, std::uint32_t y) {
  if (p.width == 0 || x >= p.width || y >= p.height) return std::nullopt;
  Box b;
  bool l = false, t = false, r = false, d = false;
  for (std::uint32_t i = x; i-- > 0 && !l;) l = p.at(i, y) == outline, b.left = i;
  for (std::uint32_t i = y; i-- > 0 && !t;) t = p.at(x, i) == outline, b.top = i;
  for (std::uint32_t i = x + 1; i < p.width && !r; ++i) r = p.at(i, y) == outline, b.right = i;
  for (std::uint32_t i = y + 1; i < p.height && !d; ++i) d = p.at(x, i) == outline, b.bottom = i;
  if (!(l && t && r && d)) return std::nullopt;
  return b;
}

// The outlined box whose top row is the first row of [x0, x1) × [y0, y1)
// holding the outline colour.
std::optional<Box> box_in(const PngImage& p, Rgb outline, std::uint32_t x0, std::uint32_t y0,
                          std::uint32_t x1, std::uint32_t y1) {
  for (std::uint32_t y = y0; y < y1 && y < p.height; ++y)
    for (std::uint32_t x = x0; x < x1 && x < p.width; ++x)
      if (p.at(x, y) == outline) return box_around(p, outline, x + 4, y + 8);
  return std::nullopt;
}

// The box's shadow: right of it and below it the picture is darker than before.
void expect_shadow(const PngImage& before, const PngImage& after, const Box& b) {
  std::uint32_t darker = 0, probed = 0;
  auto probe = [&](std::uint32_t x, std::uint32_t y) {
    if (x >= after.width || y >= after.height || sum(before.at(x, y)) < 40) return;
    ++probed;
    darker += sum(after.at(x, y)) * 10 < sum(before.at(x, y)) * 8;
  };
  for (std::uint32_t y = b.top + 16; y + 4 < b.bottom; ++y) probe(b.right + 2, y);
  for (std::uint32_t x = b.left + 12; x + 4 < b.right; ++x) probe(x, b.bottom + 5);
  EXPECT_GE(probed, 30u);
  EXPECT_GE(darker * 10, probed * 9)
      << darker << " of " << probed << " pixels beside the box are in its shadow";
}

// The white pixels in a row from x going in direction step, up to the first non-white after them.
std::uint32_t white_run(const PngImage& p, std::uint32_t x, std::uint32_t y, int step) {
  const Rgb white{255, 255, 255};
  while (x > 0 && x + 1 < p.width && !(p.at(x, y) == white))
    x = static_cast<std::uint32_t>(static_cast<int>(x) + step);
  std::uint32_t run = 0;
  while (x > 0 && x + 1 < p.width && p.at(x, y) == white)
    ++run, x = static_cast<std::uint32_t>(static_cast<int>(x) + step);
  return run;
}

}  // namespace

TEST_F(LiveWindow, TooltipOutlineAndTileHoverOutlineLandOnWholePixels) {
  // The tooltip: its one-point outline on the box's top row and left column only.
  PngImage tip;
  auto outline_row = [](const PngImage& p, std::uint32_t y) {
    for (std::uint32_t x = kTooltipLeft + 12; x < kTooltipLeft + 60; ++x)
      if (!(p.at(x, y) == kTooltipOutline)) return false;
    return true;
  };
  for (int i = 0; i < kAttempts && running(); ++i) {
    move(kPointerX + 1, kPointerY);  // a move each time, so that a frame follows
    move(kPointerX, kPointerY);
    tip = capture();
    ASSERT_EQ(tip.width, kWidth);
    if (outline_row(tip, kTooltipTop) || dark_block(tip, kTooltipLeft + 3, kTooltipTop + 40)) break;
  }
  EXPECT_TRUE(outline_row(tip, kTooltipTop)) << "top row of the tooltip at " << kTooltipTop << ": "
                                             << text(tip.at(kTooltipLeft + 20, kTooltipTop));
  EXPECT_FALSE(outline_row(tip, kTooltipTop + 1)) << "the outline covers a second row";
  for (std::uint32_t y = kTooltipTop + 12; y < kTooltipTop + 30; ++y) {
    EXPECT_EQ(tip.at(kTooltipLeft, y), kTooltipOutline) << "left column at y " << y;
    EXPECT_NE(tip.at(kTooltipLeft + 1, y), kTooltipOutline) << "second column at y " << y;
  }

  // The hovered tile's two-point white outline: two whole columns at either side.
  EXPECT_EQ(white_run(tip, kPointerX, kPointerY, -1), 2u) << "left of the pointer";
  EXPECT_EQ(white_run(tip, kPointerX, kPointerY, +1), 2u) << "right of the pointer";
}

TEST_F(LiveWindow, ContextMenuCoversThePanelEdgeAndCastsAShadow) {
  move(static_cast<int>(kWidth / 2), static_cast<int>(kHeight - 5));
  const PngImage before = capture();
  const std::optional<int> row_y = e2e::first_row_centre(before);
  ASSERT_TRUE(row_y) << "no side-list row";

  // A menu on a side-list row that reaches over the side panel's edge; it
  // opens just below-right of the pointer.
  const int click_x = static_cast<int>(kSideEdgeX) - 50;
  PngImage after;
  std::optional<Box> menu;
  for (int i = 0; i < kAttempts && running() && !menu; ++i) {
    move(click_x, *row_y, "3");
    after = capture();
    menu = box_around(after, kPopupOutline, static_cast<std::uint32_t>(click_x + 8),
                      static_cast<std::uint32_t>(*row_y + 20));
  }
  ASSERT_TRUE(menu) << "no context menu";
  ASSERT_LT(menu->left, kSideEdgeX);
  ASSERT_GT(menu->right, kSideEdgeX + 2) << "the menu does not reach over the side panel's edge";

  // Inside the menu the edge's column looks like its neighbours: menu fill.
  std::uint32_t plain = 0, covered = 0;
  for (std::uint32_t y = menu->top + 2; y + 1 < menu->bottom; ++y) {
    if (!(after.at(kSideEdgeX - 2, y) == kPopupFill && after.at(kSideEdgeX + 2, y) == kPopupFill))
      continue;
    ++plain;
    covered += after.at(kSideEdgeX, y) == kPopupFill;
  }
  EXPECT_GE(plain, 10u);
  EXPECT_GE(covered * 10, plain * 9)
      << covered << " of " << plain << " rows of the menu cover the edge; at the middle: "
      << text(after.at(kSideEdgeX, (menu->top + menu->bottom) / 2));
  expect_shadow(before, after, *menu);

  // The menu's separators: whole rows of one pixel in (58,58,69).
  std::vector<std::uint32_t> separators;
  for (std::uint32_t y = menu->top + 1; y < menu->bottom; ++y) {
    bool all = true;
    for (std::uint32_t x = menu->left + 10; all && x + 10 < menu->right; ++x)
      all = after.at(x, y) == kSeparator;
    if (!all) continue;
    separators.push_back(y);
    EXPECT_NE(after.at(menu->left + 20, y - 1), kSeparator) << "above the separator at y " << y;
    EXPECT_NE(after.at(menu->left + 20, y + 1), kSeparator) << "below the separator at y " << y;
  }
  EXPECT_EQ(separators.size(), 2u) << "separator rows of one pixel in (58,58,69) in the menu";
}

TEST_F(LiveWindow, HoverTextOfADriveButtonCoversThePanelEdgeAndCastsAShadow) {
  move(static_cast<int>(kWidth / 2), static_cast<int>(kHeight - 5));
  const PngImage before = capture();
  // The first drive button of the top bar, right of the "磁碟" label; its
  // hover text opens beside the pointer.
  constexpr int kDriveX = 70, kDriveY = 18;
  PngImage after;
  std::optional<Box> tip;
  for (int i = 0; i < kAttempts && running() && !tip; ++i) {
    move(kDriveX + 1, kDriveY);
    move(kDriveX, kDriveY);
    after = capture();
    tip = box_in(after, kPopupOutline, kDriveX, kDriveY - 10, kDriveX + 80, kDriveY + 60);
  }
  ASSERT_TRUE(tip) << "no hover text under the drive button";
  EXPECT_GT(tip->bottom, tip->top + 30);
  expect_shadow(before, after, *tip);

  // It reaches below the top bar: the top panel's edge runs under it, not through it.
  const std::vector<std::uint32_t> top_edge = separator_rows(before, 1, kHeight / 3);
  ASSERT_EQ(top_edge.size(), 1u);
  const std::uint32_t yt = top_edge[0];
  ASSERT_GT(yt, tip->top + 1);
  ASSERT_LT(yt + 1, tip->bottom);
  std::uint32_t plain = 0, covered = 0;
  for (std::uint32_t x = tip->left + 2; x + 1 < tip->right; ++x) {
    if (!(after.at(x, yt - 1) == kPopupFill && after.at(x, yt + 1) == kPopupFill)) continue;
    ++plain;
    covered += after.at(x, yt) == kPopupFill;
  }
  EXPECT_GE(plain, 10u);
  EXPECT_GE(covered * 10, plain * 9)
      << covered << " of " << plain << " columns of the hover text cover the edge";
}
