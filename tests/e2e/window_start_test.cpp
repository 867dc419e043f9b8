// How the window starts, as a script and a desktop see it: without a display
// the run fails loudly (one line on standard error with GLFW's reason, exit
// 1), and the window's X11 class is "veloran", the StartupWMClass of
// veloran.desktop, whatever the title says that day.
#include <gtest/gtest.h>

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

namespace {

using namespace std::chrono_literals;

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

}  // namespace
