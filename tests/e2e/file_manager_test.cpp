// The context menu's "show in the file manager" on the real program under a
// private X server: right-click a side-list row with real pointer input
// (xdotool), choose the entry, and read what a stand-in dbus-send on PATH was
// asked: the URI must name the row's real file or folder, also when its name
// (or the scanned folder's, given with --scan) is not valid UTF-8 and the
// window draws it with U+FFFD.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "../platform/fake_programs.hpp"
#include "temp_tree.hpp"
#include "window_session.hpp"

namespace {

using namespace std::chrono_literals;

constexpr auto kWindowDeadline = 15s;  // until the window is mapped
constexpr auto kSettleLimit = 30s;     // the scan, the fonts and the entry animation
constexpr auto kAskDeadline = 15s;     // until the file manager has been asked
constexpr auto kStopGrace = 5s;
// A file's menu has no "enter" entry: "show" stands one entry higher.
constexpr int kFileShowEntryOffsetY =
    e2e::kShowEntryOffsetY - (e2e::kCopyEntryOffsetY - e2e::kShowEntryOffsetY);

struct Case {
  const char* what;
  const char* big;     // the file that makes its row the first, below the scanned folder
  const char* target;  // the row's item, below the scanned folder
  bool is_dir;
  bool enter_first;           // the first row is entered first; the target is then its first row
  const char* root = "scan";  // the scanned folder, given with --scan
};

class ShowInFileManagerWindow : public testing::TestWithParam<Case> {};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// The first side-list row of the settled window.
std::optional<int> settled_first_row(const std::string& display, const std::string& window) {
  if (!e2e::wait_for_settled_rows(display, window, kSettleLimit)) return std::nullopt;
  const std::optional<e2e::PngImage> png = e2e::capture_window(display, window);
  return png ? e2e::first_row_centre(*png) : std::nullopt;
}

TEST_P(ShowInFileManagerWindow, TheFileManagerIsAskedForTheRowsRealPath) {
  if (!e2e::have_x_tools()) GTEST_SKIP() << "xdotool or xclip is not installed";
  const Case& c = GetParam();
  testsupport::TempTree tree;
  const std::filesystem::path root = tree.root() / c.root;
  tree.file(std::string(c.root) + "/" + c.big, 900000);
  tree.file(std::string(c.root) + "/small/a.bin", 40000);
  tree.file(std::string(c.root) + "/readme.txt", 20000);
  const std::string expected = root.string() + "/" + c.target;

  e2e::XvfbDisplay display;
  ASSERT_TRUE(display.ready()) << display.error();
  testfake::FakePrograms fakes;  // the whole PATH of the program
  fakes.add("dbus-send");
  const std::filesystem::path log = tree.root() / "veloran.log";
  e2e::RunningProgram veloran({VELORAN_EXE, "--scan", root.string()}, e2e::window_env(display),
                              log);
  ASSERT_TRUE(veloran.started()) << veloran.error();
  const std::optional<std::string> window =
      e2e::wait_for_window(display, VELORAN_XDOTOOL, veloran, kWindowDeadline);
  ASSERT_TRUE(window) << "no window; the program wrote:\n" << e2e::text_of(log);

  std::optional<int> row_y = settled_first_row(display.name(), *window);
  ASSERT_TRUE(row_y) << "no settled rows; the program wrote:\n" << e2e::text_of(log);
  if (c.enter_first) {
    e2e::tool(display, {VELORAN_XDOTOOL, "mousemove", "--window", *window,
                        std::to_string(e2e::kRowClickX), std::to_string(*row_y), "click", "1"});
    row_y = settled_first_row(display.name(), *window);
    ASSERT_TRUE(row_y) << "no settled rows inside; the program wrote:\n" << e2e::text_of(log);
  }
  e2e::click_row_menu_entry(display.name(), *window, *row_y,
                            c.is_dir ? e2e::kShowEntryOffsetY : kFileShowEntryOffsetY);
  const auto args = fakes.args_of("dbus-send", kAskDeadline);
  if (!args) {
    // What the window showed instead, kept for a look after the run.
    const std::string picture = testing::TempDir() + "file_manager_" + c.what + ".png";
    if (const std::optional<e2e::PngImage> png = e2e::capture_window(display.name(), *window))
      e2e::write_png(picture, *png);
    FAIL() << "the file manager was not asked (the window is in " << picture
           << "); the program wrote:\n"
           << e2e::text_of(log);
  }
  ASSERT_GE(args->size(), 2u);
  const std::string& item = args->at(args->size() - 2);
  const std::string prefix = "array:string:file://";
  ASSERT_EQ(item.rfind(prefix, 0), 0u) << item;
  const std::string asked =
      testfake::path_of_file_uri(item.substr(std::string("array:string:").size()));
  EXPECT_EQ(asked, expected);
  struct stat st;
  EXPECT_EQ(::lstat(asked.c_str(), &st), 0) << "the URI names nothing on disk: " << item;
  EXPECT_TRUE(veloran.running()) << "the window closed";
  EXPECT_TRUE(veloran.stop(kStopGrace)) << "the program had to be killed";
}

INSTANTIATE_TEST_SUITE_P(
    RowsOfEveryName, ShowInFileManagerWindow,
    testing::Values(
        Case{"a_folder_cut_short", "half\xe4\xb8/movie.bin", "half\xe4\xb8", true, false},
        Case{"a_file_of_bytes_that_never_start_utf8", "\xff\xfe", "\xff\xfe", false, false},
        Case{"a_chinese_folder", "中文資料夾/movie.bin", "中文資料夾", true, false},
        Case{"a_folder_inside_a_folder_cut_short", "half\xe4\xb8/\xff\xfe/movie.bin",
             "half\xe4\xb8/\xff\xfe", true, true},
        // As the elevated restart starts the program: --scan with the bytes.
        Case{"a_file_in_a_scanned_folder_cut_short", "movie.bin", "movie.bin", false, false,
             "half\xe4\xb8"}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.what; });

}  // namespace
