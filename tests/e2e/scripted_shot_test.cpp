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
#include "temp_tree.hpp"
#include "window_session.hpp"
#include "xvfb_display.hpp"

namespace {

constexpr auto kRunLimit = std::chrono::seconds(60);
constexpr std::uint32_t kWidth = 1280, kHeight = 800;  // the window's inner size
const e2e::Rgb kBarFill{38, 38, 46};

// The folder that is scanned: data/, with folders and files of clearly
// different sizes. The picture goes beside it.
void fill(testsupport::TempTree& tree) {
  tree.file("data/video/holiday.mp4", 900000);
  tree.file("data/video/clips/a.mp4", 300000);
  tree.file("data/video/clips/b.mp4", 200000);
  tree.file("data/photos/2023/one.jpg", 250000);
  tree.file("data/photos/2023/two.jpg", 150000);
  tree.file("data/photos/three.jpg", 120000);
  tree.file("data/docs/report.pdf", 80000);
  tree.file("data/docs/notes.txt", 20000);
  tree.file("data/music.flac", 400000);
  tree.file("data/readme.txt", 5000);
}

// veloran with args on the display (window_env), with extra_env on top.
e2e::ProgramRun run_veloran(const e2e::XvfbDisplay& display, const std::vector<std::string>& args,
                            const std::vector<std::pair<std::string, std::string>>& extra_env = {}) {
  std::vector<std::string> argv = {VELORAN_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return e2e::run_program(argv, e2e::window_env(display, extra_env), kRunLimit);
}

std::string describe(const e2e::ProgramRun& run) {
  return "exit " + std::to_string(run.exit_code) + (run.timed_out ? " (killed after 60 s)" : "") +
         "\nstdout: " + run.out + "\nstderr: " + run.err;
}

// The distinct colours of the chart area (between the side panel and the
// right edge, between the bars).
std::set<std::uint32_t> chart_colours(const e2e::PngImage& png) {
  std::set<std::uint32_t> colours;
  for (std::uint32_t y = 100; y < 700; y += 3)
    for (std::uint32_t x = 600; x < 1260; x += 3) {
      const e2e::Rgb c = png.at(x, y);
      colours.insert(std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b);
    }
  return colours;
}

struct Shot {
  e2e::ProgramRun run;
  std::optional<e2e::PngImage> png;
};

// One scripted run of the tree with the extra options, in a display of its own.
Shot take_shot(const testsupport::TempTree& tree, const std::vector<std::string>& extra) {
  e2e::XvfbDisplay display;
  EXPECT_TRUE(display.ready()) << display.error();
  if (!display.ready()) return {};
  const std::string out = (tree.root() / "out.png").string();
  std::filesystem::remove(out);
  std::vector<std::string> args = {"--scan", (tree.root() / "data").string(), "--shot", out};
  args.insert(args.end(), extra.begin(), extra.end());
  Shot shot;
  shot.run = run_veloran(display, args);
  shot.png = e2e::read_png(out);
  return shot;
}

struct ShotCase {
  const char* name;
  std::vector<std::string> options;
};

void PrintTo(const ShotCase& c, std::ostream* os) { *os << c.name; }

class ScriptedShot : public testing::TestWithParam<ShotCase> {};

}  // namespace

TEST_P(ScriptedShot, WritesTheSettledWindowAndExits) {
  testsupport::TempTree tree;
  fill(tree);
  const Shot shot = take_shot(tree, GetParam().options);
  ASSERT_EQ(shot.run.exit_code, 0) << describe(shot.run);
  ASSERT_TRUE(shot.png) << "no picture; " << describe(shot.run);
  const e2e::PngImage& png = *shot.png;
  EXPECT_TRUE(png.rgba8);
  ASSERT_EQ(png.width, kWidth);
  ASSERT_EQ(png.height, kHeight);
  // The outermost rows belong to the top and the bottom bar.
  for (std::uint32_t x = 0; x < kWidth; ++x) {
    ASSERT_EQ(png.at(x, 0), kBarFill) << "top bar at x " << x;
    ASSERT_EQ(png.at(x, kHeight - 1), kBarFill) << "bottom bar at x " << x;
  }
  EXPECT_GE(chart_colours(png).size(), 3u) << "the chart area is flat";
}

INSTANTIATE_TEST_SUITE_P(Views, ScriptedShot,
                         testing::Values(ShotCase{"treemap_by_branch", {}}, ShotCase{"treemap_by_size", {"--heat"}},
                                         ShotCase{"sunburst", {"--view", "sunburst"}}),
                         [](const testing::TestParamInfo<ShotCase>& info) { return info.param.name; });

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
  EXPECT_NE(chart_colours(*branch.png), chart_colours(*heat.png)) << "--heat did not change the colours";
  EXPECT_NE(chart_colours(*branch.png), chart_colours(*ring.png)) << "--view sunburst did not change the chart";
}

TEST(ScriptedShotOptions, AnUnwritablePathIsReportedAndTheRunStillEnds) {
  testsupport::TempTree tree;
  fill(tree);
  e2e::XvfbDisplay display;
  ASSERT_TRUE(display.ready()) << display.error();
  const std::string out = (tree.root() / "missing" / "out.png").string();
  const e2e::ProgramRun run = run_veloran(display, {"--scan", (tree.root() / "data").string(), "--shot", out});
  EXPECT_EQ(run.exit_code, 0) << describe(run);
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
      tree.file("data/folder-" + std::to_string(f) + "/sub-" + std::to_string(s) + "/c1/c2/c3/c4/data.bin",
                static_cast<std::uint64_t>(1000 + f));
  e2e::XvfbDisplay display;
  ASSERT_TRUE(display.ready()) << display.error();
  const std::string out = (tree.root() / "ring.png").string();
  const e2e::ProgramRun run = run_veloran(display, {"--scan", (tree.root() / "data").string(), "--view", "sunburst", "--shot", out},
                                          {{"MESA_GL_VERSION_OVERRIDE", "3.0"}});
  ASSERT_EQ(run.exit_code, 0) << describe(run);
  const std::optional<e2e::PngImage> png = e2e::read_png(out);
  ASSERT_TRUE(png) << "no picture; " << describe(run);
  EXPECT_GE(chart_colours(*png).size(), 3u) << "the chart area is flat";
}
