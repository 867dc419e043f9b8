// The real window under a private X server, driven as a person does with
// xdotool: a fast click (press and release sent at once) or a key, and then
// no pointer movement at all. What it did must come on the screen without
// more input: a folder entered, a context menu opened or closed, keyboard
// focus shown. The program is held still (SIGSTOP) while the input is sent, as a
// slow frame holds it, so that the press and the release reach it together.
// The screen is read as Xvfb holds it.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shot_checks.hpp"
#include "temp_tree.hpp"
#include "window_session.hpp"

namespace {

using namespace std::chrono_literals;

constexpr auto kShotLimit = 30s;
constexpr auto kWindowDeadline = 15s;
constexpr auto kSettleLimit = 20s;  // the scan, the fonts and the entry animation
constexpr auto kQuiet = 800ms;      // a screen this long unchanged has settled
// A lost click never shows; a slow frame on a loaded machine (sanitizers,
// parallel suites) may take seconds.
constexpr auto kReaction = 10s;
constexpr int kRowX = 60;  // on the first side-list row's name

using Argv = std::vector<std::string>;

// The real program on a private display whose screen the test reads, with a
// small tree on view and the pointer resting on the side list's first row.
class WindowUnderInput : public testing::Test {
 protected:
  void SetUp() override {
    if (std::string(VELORAN_XDOTOOL).empty()) GTEST_SKIP() << "xdotool is not installed";
    root_ = tree_.root() / "scan";
    fill(tree_);
    framebuffer_ = tree_.root() / "screen";
    std::filesystem::create_directory(framebuffer_);
    e2e::XvfbOptions options;
    options.framebuffer_folder = framebuffer_.string();
    display_.emplace(options);
    ASSERT_TRUE(display_->ready()) << display_->error();

    // A scripted picture of the same tree shows where the first row lies.
    const std::string shot = (tree_.root() / "rows.png").string();
    const testsupport::ProgramRun shot_run =
        testsupport::run_program({VELORAN_EXE, "--scan", root_.string(), "--shot", shot},
                                 e2e::window_env(*display_), kShotLimit);
    ASSERT_EQ(shot_run.exit_code, 0) << shot_run.out << shot_run.err;
    const std::optional<e2e::PngImage> png = e2e::read_png(shot);
    ASSERT_TRUE(png);
    const std::optional<int> row_y = e2e::first_row_centre(*png);
    ASSERT_TRUE(row_y) << "no side-list row in the picture";
    row_y_ = *row_y;

    log_ = tree_.root() / "veloran.log";
    veloran_.emplace(std::vector<std::string>{VELORAN_EXE, "--scan", root_.string()},
                     e2e::window_env(*display_), log_);
    ASSERT_TRUE(veloran_->started()) << veloran_->error();
    const std::optional<std::string> window =
        e2e::wait_for_window(*display_, VELORAN_XDOTOOL, *veloran_, kWindowDeadline);
    ASSERT_TRUE(window) << "no window; the program wrote:\n" << e2e::text_of(log_);
    window_ = *window;
    // No window manager: the keyboard goes to the window under the pointer.
    xdotool({"mousemove", "--window", window_, std::to_string(kRowX), std::to_string(row_y_)});
    settle();
  }

  // The tree below scan/.
  virtual void fill(testsupport::TempTree& tree) {
    tree.file("scan/alpha/big.bin", 900000);
    tree.file("scan/alpha/inner/more.bin", 300000);
    tree.file("scan/beta/mid.bin", 400000);
    tree.file("scan/gamma.bin", 100000);
  }

  void xdotool(Argv args) {
    args.insert(args.begin(), VELORAN_XDOTOOL);
    const testsupport::ProgramRun run = e2e::tool(*display_, args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
  }

  // Sends the input while the program is held still: it finds all of it
  // waiting when it goes on.
  void xdotool_while_stopped(const Argv& args) {
    ASSERT_EQ(::kill(veloran_->pid(), SIGSTOP), 0);
    xdotool(args);
    ASSERT_EQ(::kill(veloran_->pid(), SIGCONT), 0);
  }

  // Waits until the screen has settled and keeps it as the picture before.
  void settle() {
    screen_ = e2e::settled_screen(framebuffer_, kQuiet, kSettleLimit);
    ASSERT_FALSE(screen_.image.rgba.empty()) << "the window never settled";
  }

  // The settled screen shows the first row's focus outline: white where its
  // left edge lies.
  bool first_row_focused() {
    for (int y = row_y_ - kRowHalf; y <= row_y_ + kRowHalf; ++y) {
      const std::optional<e2e::Rgb> c = screen_.at(kRowLeftX, static_cast<std::uint32_t>(y));
      if (c && c->r >= kWhiteish && c->g >= kWhiteish && c->b >= kWhiteish) return true;
    }
    return false;
  }

  // Sends the input and waits for the screen to settle again: true when it
  // then differs from before. A loaded machine may take longer than the
  // quiet time to start on the input, so the first change is waited for.
  bool step_shows(const Argv& args) {
    const e2e::Screen was = screen_;
    xdotool(args);
    const bool changed = e2e::screen_changes(framebuffer_, was, kReaction);
    settle();
    return changed && screen_.image.rgba != was.image.rgba;
  }

  const e2e::Screen& screen() const { return screen_; }
  bool changes_without_more_input() {
    return e2e::screen_changes(framebuffer_, screen_, kReaction);
  }

  std::string log() const { return e2e::text_of(log_); }
  bool running() { return veloran_->running(); }

 private:
  static constexpr int kRowLeftX = 8;  // the side panel's inner margin
  static constexpr int kRowHalf = 13;  // half a row's 27 points
  static constexpr std::uint8_t kWhiteish = 200;

  testsupport::TempTree tree_;
  std::filesystem::path root_, framebuffer_, log_;
  std::optional<e2e::XvfbDisplay> display_;
  std::optional<e2e::RunningProgram> veloran_;
  std::string window_;
  int row_y_ = 0;
  e2e::Screen screen_;
};

struct Case {
  const char* what;
  std::vector<Argv> before;  // xdotool commands, each followed by a settled screen
  Argv act;                  // the xdotool command whose effect must show
};

class FastInput : public WindowUnderInput, public testing::WithParamInterface<Case> {};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

TEST_P(FastInput, ShowsWithoutPointerMovement) {
  for (const Argv& step : GetParam().before)
    ASSERT_TRUE(step_shows(step)) << "the step before did not show";
  xdotool_while_stopped(GetParam().act);
  EXPECT_TRUE(changes_without_more_input()) << "the screen kept its old picture";
  EXPECT_TRUE(running()) << log();
}

INSTANTIATE_TEST_SUITE_P(
    Window, FastInput,
    testing::Values(Case{"click_enters_the_row", {}, {"click", "1"}},
                    Case{"right_click_opens_the_menu", {}, {"click", "3"}},
                    Case{"tab_shows_focus", {}, {"key", "Tab"}},
                    Case{"escape_closes_the_menu", {{"click", "3"}}, {"key", "Escape"}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.what; });

TEST_F(WindowUnderInput, TabReachesTheFirstRowAndReturnEntersIt) {
  constexpr int kMaxTabs = 30;
  int tabs = 0;
  for (; tabs < kMaxTabs && !first_row_focused(); ++tabs) {
    xdotool({"key", "Tab"});
    settle();
  }
  ASSERT_LT(tabs, kMaxTabs) << "Tab never reached the first row";
  xdotool_while_stopped({"key", "Return"});
  EXPECT_TRUE(changes_without_more_input()) << "Return on the focused row did nothing";
  EXPECT_TRUE(running()) << log();
}

// A folder of names in characters the atlas lacks, entered with a click:
// once the window has settled, the names show with their own glyphs (drawn
// into the atlas by the frame that first shows them).
class WindowOfNewCharacters : public WindowUnderInput {
  void fill(testsupport::TempTree& tree) override {
    for (const e2e::TreeFile& f : e2e::kNewCharactersTree)
      tree.file(std::string("scan/") + f.path, f.bytes);
  }
};

TEST_F(WindowOfNewCharacters, AnEnteredFolderShowsItsNamesWithTheirGlyphs) {
  ASSERT_TRUE(step_shows({"click", "1"})) << "the click did not enter the folder";
  e2e::expect_names_drawn_apart(screen().image);
  EXPECT_TRUE(running()) << log();
}

}  // namespace
