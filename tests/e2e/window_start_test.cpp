// How the window starts, as a script and a desktop see it: without a display
// the run fails loudly (one line on standard error with GLFW's reason, exit
// 1), and the window's X11 class is "veloran", the StartupWMClass of
// veloran.desktop, whatever the title says that day.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "running_program.hpp"
#include "temp_tree.hpp"
#include "window_session.hpp"
#include "xvfb_display.hpp"

#ifndef VELORAN_SETPRIV
#define VELORAN_SETPRIV ""
#define VELORAN_PRLIMIT ""
#endif

namespace {

using namespace std::chrono_literals;

// The warning colour of the interface's texts, and how far a pixel of its
// small glyphs' edges may lie from it.
constexpr e2e::Rgb kWarningText{224, 176, 112};
constexpr int kGlyphEdgeReach = 40;

// Pixels of about the warning colour in the lower half of a picture (below
// the welcome screen's title, with only the status bar below).
std::size_t warning_pixels_below_middle(const e2e::PngImage& png) {
  const auto near = [](std::uint8_t a, std::uint8_t b) {
    return std::abs(a - b) <= kGlyphEdgeReach;
  };
  std::size_t n = 0;
  for (std::uint32_t y = png.height / 2; y < png.height; ++y) {
    for (std::uint32_t x = 0; x < png.width; ++x) {
      const e2e::Rgb c = png.at(x, y);
      n += near(c.r, kWarningText.r) && near(c.g, kWarningText.g) && near(c.b, kWarningText.b);
    }
  }
  return n;
}

TEST(NoDisplay, TellsWhyOnStandardErrorAndExitsWithOne) {
  testsupport::TempTree tree;
  tree.file("data/a.bin", 1000);
  const std::string shot = tree.at("out.png").string();
  const std::vector<std::string> runs[] = {
      {"--scan", tree.at("data").string(), "--shot", shot},  // scripted
      {"--scan", tree.at("data").string()},                  // as from a menu
  };
  for (const std::vector<std::string>& args : runs) {
    SCOPED_TRACE(args.size() == 4 ? "with --shot" : "without --shot");
    std::vector<std::string> argv = {"/usr/bin/env",    "-u",       "DISPLAY", "-u",
                                     "WAYLAND_DISPLAY", VELORAN_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    const testsupport::ProgramRun run =
        testsupport::run_program(argv, {{"ASAN_OPTIONS", "detect_leaks=0"}}, 30s);
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("無法開啟視窗：", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("DISPLAY"), std::string::npos)
        << "GLFW's reason is missing: " << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "not one line: " << run.err;
    EXPECT_FALSE(std::filesystem::exists(shot));
  }
}

TEST(WindowClass, IsVeloranAsTheDesktopFileSays) {
  if (std::string(VELORAN_XDOTOOL).empty() || std::string(VELORAN_XPROP).empty())
    GTEST_SKIP() << "xdotool or xprop is not installed";
  EXPECT_NE(testsupport::file_bytes(VELORAN_DESKTOP_FILE).find("\nStartupWMClass=veloran\n"),
            std::string::npos);

  testsupport::TempTree tree;
  e2e::XvfbDisplay display;
  ASSERT_TRUE(display.ready()) << display.error();
  e2e::RunningProgram program({VELORAN_EXE}, e2e::window_env(display), tree.at("log"));
  ASSERT_TRUE(program.started()) << program.error();
  const std::optional<std::string> window =
      e2e::wait_for_window(display, VELORAN_XDOTOOL, program, std::chrono::seconds(30));
  ASSERT_TRUE(window) << testsupport::file_bytes(tree.at("log"));

  // xprop writes text in the locale's encoding.
  const auto xprop = [&](const char* property) {
    return testsupport::run_program({VELORAN_XPROP, "-id", *window, property},
                                    {{"DISPLAY", display.name()}, {"LC_ALL", "C.UTF-8"}}, 10s);
  };
  const testsupport::ProgramRun wm_class = xprop("WM_CLASS");
  EXPECT_EQ(wm_class.out, "WM_CLASS(STRING) = \"veloran\", \"veloran\"\n");
  // The title keeps the product name, the date and any mark.
  const testsupport::ProgramRun title = xprop("_NET_WM_NAME");
  EXPECT_NE(title.out.find("= \"Veloran　更新:"), std::string::npos) << title.out;
}

// With no thread to spare (its user may run one, the program's own) the
// scan of "--scan" cannot start: the window stays up, on the welcome screen,
// and says so in the warning colour below the welcome lines.
TEST(NoThreadForTheScan, TheWindowStaysUpAndSaysSo) {
  if (std::string(VELORAN_SETPRIV).empty() || std::string(VELORAN_XWD).empty())
    GTEST_SKIP() << "setpriv, prlimit, xdotool or xwd is not installed";
  if (geteuid() != 0) GTEST_SKIP() << "not root: no user of its own to run as";
  testsupport::TempTree tree;
  tree.file("data/a.bin", 1000);
  e2e::XvfbDisplay display;
  ASSERT_TRUE(display.ready()) << display.error();
  // An id no user of the system has, and no other test run at the same time.
  const std::string user = std::to_string(1'000'000 + getpid());
  // The software renderer then draws on the program's thread alone.
  e2e::RunningProgram program(
      {VELORAN_SETPRIV, "--reuid=" + user, "--regid=" + user, "--clear-groups", VELORAN_PRLIMIT,
       "--nproc=1", "--", VELORAN_EXE, "--scan", tree.at("data").string()},
      e2e::window_env(display, {{"LP_NUM_THREADS", "0"}, {"MESA_SHADER_CACHE_DISABLE", "true"}}),
      tree.at("log"));
  ASSERT_TRUE(program.started()) << program.error();
  const std::optional<std::string> window =
      e2e::wait_for_window(display, VELORAN_XDOTOOL, program, 60s);
  ASSERT_TRUE(window) << testsupport::file_bytes(tree.at("log"));

  // The line's glyphs give over a hundred such pixels; a stray edge a few.
  constexpr std::size_t kALine = 60;
  std::size_t said = 0;
  for (const auto limit = std::chrono::steady_clock::now() + 30s;
       said < kALine && program.running() && std::chrono::steady_clock::now() < limit;) {
    if (const std::optional<e2e::PngImage> png = e2e::capture_window(display, *window))
      said = warning_pixels_below_middle(*png);
  }
  EXPECT_GE(said, kALine) << "the window does not say why nothing is scanned";
  EXPECT_TRUE(program.running()) << "status " << program.wait_status() << ": "
                                 << testsupport::file_bytes(tree.at("log"));
}

}  // namespace
