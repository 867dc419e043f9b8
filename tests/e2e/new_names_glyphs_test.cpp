// A click into a folder of 300 files whose Chinese names the window has not
// met, as a person sees it: the screen is read as fast as Xvfb's screen file
// allows while the window enters the folder, and every picture must show,
// row of pixels by row, either the list before the click or the new list
// exactly as the settled window does, glyph for glyph (never a replacement
// mark that later turns into the name). Rows, since a picture read while the
// server writes the screen holds the top of one frame and the bottom of the
// next; a read is kept only when a second one right after it agrees. Also
// with the program held to two cores, and at a display scale of 1.5.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "temp_tree.hpp"
#include "new_names.hpp"
#include "window_session.hpp"

#ifndef VELORAN_TASKSET
#define VELORAN_TASKSET ""
#endif

namespace {

using namespace std::chrono_literals;

constexpr auto kWindowDeadline = 30s;
constexpr auto kSettleLimit = 30s;
constexpr auto kQuiet = 800ms;   // a screen this long unchanged has settled
constexpr auto kWatch = 2500ms;  // the entry animation (0.85 s) and then some

struct EntryCase {
  const char* name;
  double scale;    // display scale forced through Xft.dpi
  bool two_cores;  // the program under taskset -c 0,1
};

// The names' pixels on the screen, when two reads in a row agree on them
// (none was written meanwhile); empty otherwise.
e2e::PixelRows steady_rows(const std::filesystem::path& framebuffer,
                           const std::vector<e2e::PixelRect>& rects) {
  const std::optional<e2e::PixelRows> first = e2e::read_screen_rows(framebuffer, rects);
  const std::optional<e2e::PixelRows> second = e2e::read_screen_rows(framebuffer, rects);
  return first && first == second ? *first : e2e::PixelRows{};
}

class EnteringNewNames : public testing::TestWithParam<EntryCase> {};

}  // namespace

TEST_P(EnteringNewNames, EveryFrameShowingTheListShowsItsSettledGlyphs) {
  if (std::string(VELORAN_XDOTOOL).empty()) GTEST_SKIP() << "xdotool is not installed";
  const EntryCase& param = GetParam();
  if (param.two_cores && std::string(VELORAN_TASKSET).empty()) GTEST_SKIP() << "no taskset";
  testsupport::TempTree tree;
  e2e::fill_new_names([&](const std::string& path, std::size_t bytes) { tree.file(path, bytes); });
  const std::filesystem::path framebuffer = tree.root() / "screen";
  std::filesystem::create_directory(framebuffer);
  e2e::XvfbOptions options;
  options.framebuffer_folder = framebuffer.string();
  if (param.scale > 1.0) options.screen = "2400x1600x24";
  e2e::XvfbDisplay display(options);
  ASSERT_TRUE(display.ready()) << display.error();
  if (param.scale > 1.0) {
    const testsupport::ProgramRun set = testsupport::run_program(
        {VELORAN_XPROP, "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER",
         "Xft.dpi: " + std::to_string(static_cast<int>(96 * param.scale))},
        {{"DISPLAY", display.name()}}, 10s);
    ASSERT_EQ(set.exit_code, 0) << set.err;
  }

  std::vector<std::string> argv = {VELORAN_EXE, "--scan", (tree.root() / "scan").string()};
  if (param.two_cores) argv.insert(argv.begin(), {VELORAN_TASKSET, "-c", "0,1"});
  const std::filesystem::path log = tree.root() / "veloran.log";
  e2e::RunningProgram veloran(argv, e2e::window_env(display), log);
  ASSERT_TRUE(veloran.started()) << veloran.error();
  const std::optional<std::string> window =
      e2e::wait_for_window(display, VELORAN_XDOTOOL, veloran, kWindowDeadline);
  ASSERT_TRUE(window) << "no window; the program wrote:\n" << e2e::text_of(log);
  // Settled with the scanned folder on view (the first frames may be slow to come).
  e2e::Screen before;
  std::optional<int> row_y;
  const auto shown_by = std::chrono::steady_clock::now() + kSettleLimit;
  while (!row_y && std::chrono::steady_clock::now() < shown_by) {
    before = e2e::settled_screen(framebuffer, kQuiet, kSettleLimit);
    if (!before.image.rgba.empty()) row_y = e2e::first_row_centre(before.image, param.scale);
  }
  ASSERT_TRUE(row_y) << "no side-list row";

  // The pointer onto the folder's row, then a fast click (press and release
  // together, sent while the program is held still as a slow frame holds it).
  auto xdotool = [&](const std::vector<std::string>& args) {
    std::vector<std::string> full = {VELORAN_XDOTOOL};
    full.insert(full.end(), args.begin(), args.end());
    const testsupport::ProgramRun run = e2e::tool(display, full);
    EXPECT_EQ(run.exit_code, 0) << run.err;
  };
  xdotool({"mousemove", "--window", *window, std::to_string(static_cast<int>(60 * param.scale)),
           std::to_string(*row_y)});
  ASSERT_FALSE(e2e::settled_screen(framebuffer, kQuiet, kSettleLimit).image.rgba.empty());
  const std::vector<e2e::PixelRect> rects = e2e::name_rects(param.scale, *row_y);
  const e2e::PixelRows old_names = steady_rows(framebuffer, rects);
  ASSERT_FALSE(old_names.empty());
  ASSERT_EQ(::kill(veloran.pid(), SIGSTOP), 0);
  xdotool({"click", "1"});
  ASSERT_EQ(::kill(veloran.pid(), SIGCONT), 0);

  // Every distinct picture of the names from the click until the animation
  // is long over (counted from the first picture of the entered folder: a
  // slow machine may take a while to start on the click).
  std::vector<e2e::PixelRows> seen;
  const auto clicked = std::chrono::steady_clock::now();
  std::optional<std::chrono::steady_clock::time_point> changed;
  while (changed ? std::chrono::steady_clock::now() - *changed < kWatch
                 : std::chrono::steady_clock::now() - clicked < kSettleLimit) {
    e2e::PixelRows now = steady_rows(framebuffer, rects);
    if (now.empty() || (!seen.empty() && now == seen.back())) continue;
    if (!changed && e2e::breadcrumb_changed(now, old_names, rects))
      changed = std::chrono::steady_clock::now();
    seen.push_back(std::move(now));
  }
  ASSERT_TRUE(changed) << "the click entered nothing";
  ASSERT_FALSE(e2e::settled_screen(framebuffer, kQuiet, kSettleLimit).image.rgba.empty())
      << "the window never settled";
  e2e::expect_old_or_settled(seen, old_names, steady_rows(framebuffer, rects));
  EXPECT_TRUE(veloran.running()) << e2e::text_of(log);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnteringNewNames,
                         testing::Values(EntryCase{"AllCores", 1.0, false},
                                         EntryCase{"TwoCores", 1.0, true},
                                         EntryCase{"TwoCoresAtScaleOneAndAHalf", 1.5, true}),
                         [](const testing::TestParamInfo<EntryCase>& info) {
                           return std::string(info.param.name);
                         });
