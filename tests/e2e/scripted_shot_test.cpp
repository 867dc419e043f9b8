// The whole road of a scripted run, on the real program under a private X
// server: scan a folder tree, wait for the chart to settle, capture the
// window, write the PNG, close, exit 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "png_file.hpp"
#include "shot_checks.hpp"
#include "temp_tree.hpp"
#include "window_session.hpp"
#include "xvfb_display.hpp"

namespace {

constexpr auto kRunLimit = std::chrono::seconds(60);

// The folder that is scanned; the picture goes beside it.
void fill(testsupport::TempTree& tree) {
  for (const e2e::TreeFile& f : e2e::kShotTree) tree.file(f.path, f.bytes);
}

// veloran with args on the display (window_env), with extra_env on top.
testsupport::ProgramRun run_veloran(
    const e2e::XvfbDisplay& display, const std::vector<std::string>& args,
    const std::vector<std::pair<std::string, std::string>>& extra_env = {}) {
  std::vector<std::string> argv = {VELORAN_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return testsupport::run_program(argv, e2e::window_env(display, extra_env), kRunLimit);
}

std::string describe(const testsupport::ProgramRun& run) {
  return "exit " + std::to_string(run.exit_code) + (run.timed_out ? " (killed after 60 s)" : "") +
         "\nstdout: " + run.out + "\nstderr: " + run.err;
}

struct Shot {
  testsupport::ProgramRun run;
  std::optional<e2e::PngImage> png;
};

// The display scale forced through the X resources (Xft.dpi, 96 per point),
// on a screen large enough for the grown window.
constexpr double kForcedScale = 1.5;
constexpr const char* kForcedDpi = "Xft.dpi: 144";
constexpr const char* kLargeScreen = "2400x1600x24";

// One scripted run of the tree with the extra options, in a display of its
// own, at a display scale of 1 or kForcedScale.
Shot take_shot(const testsupport::TempTree& tree, const std::vector<std::string>& extra,
               bool scaled = false) {
  e2e::XvfbOptions options;
  if (scaled) options.screen = kLargeScreen;
  e2e::XvfbDisplay display(options);
  EXPECT_TRUE(display.ready()) << display.error();
  if (!display.ready()) return {};
  if (scaled) {
    const testsupport::ProgramRun set =
        testsupport::run_program({VELORAN_XPROP, "-root", "-f", "RESOURCE_MANAGER", "8s", "-set",
                                  "RESOURCE_MANAGER", kForcedDpi},
                                 {{"DISPLAY", display.name()}}, std::chrono::seconds(10));
    EXPECT_EQ(set.exit_code, 0) << set.err;
  }
  const std::string out = (tree.root() / "out.png").string();
  std::filesystem::remove(out);
  std::vector<std::string> args = {"--scan", (tree.root() / "data").string(), "--shot", out};
  args.insert(args.end(), extra.begin(), extra.end());
  Shot shot;
  shot.run = run_veloran(display, args);
  shot.png = e2e::read_png(out);
  return shot;
}

class ScriptedShot : public testing::TestWithParam<e2e::ShotCase> {};

}  // namespace

TEST_P(ScriptedShot, WritesTheSettledWindowAndExits) {
  testsupport::TempTree tree;
  fill(tree);
  const Shot shot = take_shot(tree, GetParam().options);
  ASSERT_EQ(shot.run.exit_code, 0) << describe(shot.run);
  ASSERT_TRUE(shot.png) << "no picture; " << describe(shot.run);
  e2e::expect_settled_window(*shot.png);
}

INSTANTIATE_TEST_SUITE_P(Views, ScriptedShot, e2e::view_cases(), e2e::view_case_name);

// --heat and --view reach the window: each changes the chart.
TEST(ScriptedShotOptions, ColouringAndViewChangeThePicture) {
  testsupport::TempTree tree;
  fill(tree);
  const Shot branch = take_shot(tree, {});
  const Shot heat = take_shot(tree, {"--heat"});
  const Shot ring = take_shot(tree, {"--view", "sunburst"});
  for (const Shot* s : {&branch, &heat, &ring}) {
    ASSERT_EQ(s->run.exit_code, 0) << describe(s->run);
    ASSERT_TRUE(s->png);
  }
  EXPECT_NE(e2e::chart_colours(*branch.png), e2e::chart_colours(*heat.png))
      << "--heat did not change the colours";
  EXPECT_NE(e2e::chart_colours(*branch.png), e2e::chart_colours(*ring.png))
      << "--view sunburst did not change the chart";
}

// Sizes are points: at 1.5 pixels per point the window, its bars and its
// text are 1.5 times as large in pixels.
TEST(ScriptedShotScale, AForcedDisplayScaleGrowsTheWholeWindowByIt) {
  testsupport::TempTree tree;
  fill(tree);
  const Shot base = take_shot(tree, {});
  const Shot scaled = take_shot(tree, {}, true);
  ASSERT_EQ(base.run.exit_code, 0) << describe(base.run);
  ASSERT_EQ(scaled.run.exit_code, 0) << describe(scaled.run);
  ASSERT_TRUE(base.png && scaled.png);
  e2e::expect_scaled_window(*scaled.png, *base.png, kForcedScale);
}

TEST(ScriptedShotOptions, AnUnwritablePathIsReportedAndTheRunStillEnds) {
  testsupport::TempTree tree;
  fill(tree);
  e2e::XvfbDisplay display;
  ASSERT_TRUE(display.ready()) << display.error();
  const std::string out = (tree.root() / "missing" / "out.png").string();
  const testsupport::ProgramRun run =
      run_veloran(display, {"--scan", (tree.root() / "data").string(), "--shot", out});
  EXPECT_EQ(run.exit_code, 1) << "a picture asked for and not written; " << describe(run);
  EXPECT_NE(run.out.find("截圖存檔失敗："), std::string::npos) << describe(run);
  EXPECT_FALSE(std::filesystem::exists(out));
}

// The OpenGL 3.0 fallback has no vertex offsets: a draw list holds 65,536
// vertices at most. A ring chart of thousands of segments still draws, and
// the run ends normally with its picture.
TEST(ScriptedShotOptions, ALargeRingChartDrawsWithoutVertexOffsets) {
  testsupport::TempTree tree;
  // 500 folders of 2 subfolders, each holding a chain of 4 nested folders:
  // all six rings full.
  for (int f = 0; f < 500; ++f)
    for (int s = 0; s < 2; ++s)
      tree.file("data/folder-" + std::to_string(f) + "/sub-" + std::to_string(s) +
                    "/c1/c2/c3/c4/data.bin",
                static_cast<std::uint64_t>(1000 + f));
  e2e::XvfbDisplay display;
  ASSERT_TRUE(display.ready()) << display.error();
  const std::string out = (tree.root() / "ring.png").string();
  const testsupport::ProgramRun run = run_veloran(
      display, {"--scan", (tree.root() / "data").string(), "--view", "sunburst", "--shot", out},
      {{"MESA_GL_VERSION_OVERRIDE", "3.0"}});
  ASSERT_EQ(run.exit_code, 0) << describe(run);
  const std::optional<e2e::PngImage> png = e2e::read_png(out);
  ASSERT_TRUE(png) << "no picture; " << describe(run);
  EXPECT_GE(chart_colours(*png).size(), 3u) << "the chart area is flat";
}

// Names whose characters the atlas lacks at start-up are baked apart from the
// frames; the picture waits for their glyphs.
TEST(ScriptedShotGlyphs, NamesOfNewCharactersAreDrawnWithTheirGlyphs) {
  testsupport::TempTree tree;
  for (const e2e::TreeFile& f : e2e::kNewCharactersTree) tree.file(f.path, f.bytes);
  const Shot shot = take_shot(tree, {});
  ASSERT_EQ(shot.run.exit_code, 0) << describe(shot.run);
  ASSERT_TRUE(shot.png) << describe(shot.run);
  e2e::expect_settled_window(*shot.png);
  e2e::expect_names_drawn_apart(*shot.png);
}
