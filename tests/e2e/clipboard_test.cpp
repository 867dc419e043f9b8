// The context menu's "copy full path" on the real program under a private X
// server: right-click a side-list row with real pointer input (xdotool),
// choose the entry, and read the system clipboard back (xclip) while the
// program still serves it.
#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "temp_tree.hpp"
#include "window_session.hpp"

namespace {

using namespace std::chrono_literals;

constexpr auto kShotLimit = 30s;
constexpr auto kWindowDeadline = 15s;  // until the window is mapped
constexpr auto kSettleLimit = 30s;     // the scan, the fonts and the entry animation
constexpr auto kCopyDeadline = 15s;    // until the clipboard holds the path
constexpr auto kPollPause = std::chrono::milliseconds(100);
constexpr auto kStopGrace = 5s;

// The folder the test copies the path of: blanks, a comma, a semicolon,
// double quotes and CJK characters, none of which may be escaped or quoted.
constexpr const char* kAwkwardName = "my \"dir\", 空白;x";

bool gone(int pid) { return kill(pid, 0) == -1 && errno == ESRCH; }

}  // namespace

TEST(ContextMenuClipboard, CopyFullPathPutsTheRowsExactPathOnTheClipboard) {
  if (!e2e::have_x_tools()) GTEST_SKIP() << "xdotool or xclip is not installed";
  testsupport::TempTree tree;
  // The awkward folder holds most bytes, so that it is the list's first row.
  const std::filesystem::path root = tree.root() / "scan";
  tree.file(std::string("scan/") + kAwkwardName + "/movie.bin", 900000);
  tree.file("scan/small/a.bin", 40000);
  tree.file("scan/readme.txt", 20000);
  const std::string expected = root.string() + "/" + kAwkwardName;

  e2e::XvfbDisplay display;
  ASSERT_TRUE(display.ready()) << display.error();

  // A scripted picture of the same tree shows where the row lies.
  const std::string shot = (tree.root() / "rows.png").string();
  const testsupport::ProgramRun shot_run = testsupport::run_program(
      {VELORAN_EXE, "--scan", root.string(), "--shot", shot}, e2e::window_env(display), kShotLimit);
  ASSERT_EQ(shot_run.exit_code, 0) << shot_run.out << shot_run.err;
  const std::optional<e2e::PngImage> png = e2e::read_png(shot);
  ASSERT_TRUE(png) << "no picture";
  const std::optional<int> row_y = e2e::first_row_centre(*png);
  ASSERT_TRUE(row_y) << "no side-list row in the picture";

  const std::filesystem::path log = tree.root() / "veloran.log";
  e2e::RunningProgram veloran({VELORAN_EXE, "--scan", root.string()}, e2e::window_env(display),
                              log);
  ASSERT_TRUE(veloran.started()) << veloran.error();

  const std::optional<std::string> window =
      e2e::wait_for_window(display, VELORAN_XDOTOOL, veloran, kWindowDeadline);
  ASSERT_TRUE(window) << "no window; the program wrote:\n" << e2e::text_of(log);
  EXPECT_NE(e2e::clipboard(display.name()), expected)
      << "the clipboard held the path before the menu was used";

  // The window maps before the fonts are in and the scan is taken over: the
  // gesture waits for the settled rows, and then works the first time.
  ASSERT_TRUE(e2e::wait_for_settled_rows(display.name(), *window, kSettleLimit))
      << "the rows did not settle; the program wrote:\n"
      << e2e::text_of(log);
  e2e::click_row_menu_entry(display.name(), *window, *row_y, e2e::kCopyEntryOffsetY);
  std::string copied;
  for (const auto deadline = std::chrono::steady_clock::now() + kCopyDeadline;
       veloran.running() && std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(kPollPause)) {
    copied = e2e::clipboard(display.name());
    if (copied == expected) break;
  }
  ASSERT_TRUE(veloran.running()) << "the program ended during the test; it wrote:\n"
                                 << e2e::text_of(log);
  EXPECT_EQ(copied, expected) << "after one gesture at row y " << *row_y;

  // Closing leaves nothing behind: the program ends and its window is gone.
  const int pid = veloran.pid();
  EXPECT_TRUE(veloran.stop(kStopGrace)) << "the program had to be killed";
  EXPECT_TRUE(gone(pid));
  EXPECT_FALSE(e2e::find_window(display, VELORAN_XDOTOOL));
}
