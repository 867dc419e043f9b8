// The top bar: what its row shows, the chart-kind and colouring switches and
// their effects on the App, the drive buttons and the folder picker (a fake
// zenity on PATH), and the restart button.
#include "panels_fixture.hpp"

#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "../platform/fake_programs.hpp"
#include "forked.hpp"
#include "app/panels/panels.hpp"
#include "app/state/state.hpp"
#include "app/ui/theme.hpp"
#include "app/ui/widgets.hpp"

namespace {

using testpanels::drawn;
using testpanels::on;
using testpanels::WidgetFrames;

// The App a top bar is drawn for, with the layout cached and an animation
// long over, so that every change the bar makes shows.
app::App settled_app() {
  // The cached key, the long-past anim_start and the set zoom_origin are a baseline that each
  // switch test compares against. A switch that restarts the chart must overwrite all three, and
  // one that does not must leave all three alone.
  app::App a;
  a.layout_key = app::LayoutKey{8, 60, 900, 600, 0, app::ViewMode::Treemap};
  a.anim_start = -100.0;
  a.zoom_origin = app::Point{300, 200};
  return a;
}

// Compares every field the tests set, so a switch that touches any part of the cached key fails
// the comparison.
bool same_key(const app::LayoutKey& a, const app::LayoutKey& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
         a.node == b.node && a.kind == b.kind;
}

// Nothing is clicked here, so the action slot must stay empty. The restart button is expected only
// when the app is not elevated.
TEST(TopBar, RowHoldsTheDrivesTheControlsAndTheRestartWhenNotElevated) {
  struct Case {
    const char* what;
    std::vector<scan::Drive> drives;
    bool elevated;
    std::vector<std::string> texts;
  };
  // The fields are root, label, total bytes and free bytes. The button text uses the free bytes:
  // 1024 gives "1.00 KB" and 2048 gives "2.00 KB".
  const scan::Drive data{"/data", "本機", 4096, 1024};
  const scan::Drive home{"/home", "網路", 2048, 2048};
  const std::vector<std::string> controls{"📁 選資料夾…", "▦ 方塊樹圖", "◎ 環狀放射圖", "分支配色",
                                          "冷熱配色"};
  // Builds the expected row in draw order: the given head (the "磁碟" label and any drive buttons),
  // then the five controls, then the restart button when asked.
  const auto with = [&](std::vector<std::string> head, bool restart) {
    head.insert(head.end(), controls.begin(), controls.end());
    if (restart) head.push_back("🛡 以系統管理員重開");
    return head;
  };
  const Case cases[] = {
      {"no drives, elevated", {}, true, with({"磁碟"}, false)},
      {"two drives, not elevated",
       {data, home},
       false,
       with({"磁碟", "/data 剩 1.00 KB", "/home 剩 2.00 KB"}, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WidgetFrames frames;
    app::App a = settled_app();
    a.drives = c.drives;
    a.elevated = c.elevated;
    app::ActionSlot action;
    frames.frame([&] { app::panels::draw_top_bar(a, action); });
    // The whole list of drawn texts is compared in order, so an extra, missing or reordered item
    // fails.
    EXPECT_EQ(testpanels::drawn_texts(), c.texts);
    EXPECT_FALSE(action);
  }
}

TEST(TopBar, DriveHoverTextGivesLabelUsedAndTotalSpace) {
  struct Case {
    scan::Drive drive;
    std::string hover;
  };
  // Used space is total minus free. For /data that is 4096 − 1024 = 3072, shown as "3.00 KB"
  // against a total of "4.00 KB".
  const Case cases[] = {
      {{"/data", "本機", 4096, 1024}, "/data　本機\n已用 3.00 KB / 共 4.00 KB\n按一下開始掃描"},
      // More free than total (a quota or a sparse report): the used size stops at 0.
      {{"/srv", "網路", 1000, 5000}, "/srv　網路\n已用 0 B / 共 1000 B\n按一下開始掃描"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drive.root);
    WidgetFrames frames;
    app::App a = settled_app();
    a.drives = {c.drive};
    app::ActionSlot action;
    const auto content = [&] { app::panels::draw_top_bar(a, action); };
    frames.frame(content);
    // Finds the drive button by its label, which is the root, " 剩 " and the formatted free size.
    const auto button = drawn(c.drive.root + " 剩 " + layout::format_size(c.drive.free_bytes));
    ASSERT_TRUE(button);
    // The pointer rests on the button for two more frames before the test looks for the hover
    // text.
    frames.move_to(on(*button));
    frames.frame(content);
    frames.frame(content);
    EXPECT_TRUE(drawn(c.hover)) << "hover text missing";
  }
}

// Each case clicks one chart-kind button. Clicking the kind already on view must change nothing,
// while switching must restart the chart.
TEST(TopBar, ChartKindSwitchRestartsTheChartOnlyWhenTheKindChanges) {
  struct Case {
    const char* click;
    app::ViewMode before;
    app::ViewMode after;
    bool switched;
  };
  const Case cases[] = {
      {"◎ 環狀放射圖", app::ViewMode::Treemap, app::ViewMode::Ring, true},
      {"▦ 方塊樹圖", app::ViewMode::Ring, app::ViewMode::Treemap, true},
      {"▦ 方塊樹圖", app::ViewMode::Treemap, app::ViewMode::Treemap, false},
      {"◎ 環狀放射圖", app::ViewMode::Ring, app::ViewMode::Ring, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.click) + (c.switched ? " switches" : " is already on view"));
    WidgetFrames frames;
    app::App a = settled_app();
    a.view = c.before;
    // A fresh settled_app rather than a copy of a, so its key, anim_start and zoom_origin are the
    // untouched baseline even after a is changed.
    const app::App before = settled_app();
    app::ActionSlot action;
    // Set at the start of every frame's content. After the click it holds the time of the click's
    // last frame, which a switch is expected to store as anim_start.
    double clicked_at = 0;
    const auto content = [&] {
      clicked_at = ImGui::GetTime();
      app::panels::draw_top_bar(a, action);
    };
    frames.frame(content);
    frames.click(content, on(*drawn(c.click)));
    EXPECT_EQ(a.view, c.after);
    // A switch marks the layout stale, restarts the animation at the click and drops the zoom
    // origin. Clicking the current kind keeps all three as they were.
    if (c.switched) {
      EXPECT_EQ(a.layout_key.kind, app::kLayoutStale);
      EXPECT_EQ(a.anim_start, clicked_at);
      EXPECT_FALSE(a.zoom_origin);
    } else {
      EXPECT_TRUE(same_key(a.layout_key, before.layout_key));
      EXPECT_EQ(a.anim_start, before.anim_start);
      EXPECT_TRUE(a.zoom_origin);
    }
    // The colouring must not change through a chart-kind switch, and no action is recorded for it.
    EXPECT_EQ(a.color_mode, app::ColorMode::Branch);
    EXPECT_FALSE(action);
    // One more frame so the selection fill is drawn for the kind that is now set.
    frames.frame(content);
    EXPECT_TRUE(testpanels::vertex_coloured_around(*drawn(c.click), app::ui::kSelectionFill))
        << "the chosen kind shows selected";
  }
}

// The colouring switch must change only color_mode. The key, the animation, the zoom origin and
// the view all stay as settled_app left them.
TEST(TopBar, ColouringSwitchChangesOnlyTheColouring) {
  struct Case {
    const char* click;
    app::ColorMode before;
    app::ColorMode after;
    const char* hover;
  };
  const Case cases[] = {
      {"冷熱配色", app::ColorMode::Branch, app::ColorMode::Heat, "越大越紅、越小越藍"},
      {"分支配色", app::ColorMode::Heat, app::ColorMode::Branch, "同一個上層資料夾用同一個色系"},
      {"冷熱配色", app::ColorMode::Heat, app::ColorMode::Heat, "越大越紅、越小越藍"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.click);
    WidgetFrames frames;
    app::App a = settled_app();
    a.color_mode = c.before;
    const app::App before = settled_app();
    app::ActionSlot action;
    const auto content = [&] { app::panels::draw_top_bar(a, action); };
    frames.frame(content);
    frames.click(content, on(*drawn(c.click)));
    EXPECT_EQ(a.color_mode, c.after);
    EXPECT_TRUE(same_key(a.layout_key, before.layout_key));
    EXPECT_EQ(a.anim_start, before.anim_start);
    EXPECT_TRUE(a.zoom_origin);
    EXPECT_EQ(a.view, app::ViewMode::Treemap);
    // The pointer is still over the clicked switch, so that switch's own hover text must be drawn.
    EXPECT_TRUE(drawn(c.hover)) << "hover text of the pointed-at switch";
  }
}

// Every frame writes GoUp into the slot before the bar is drawn, so the restart must overwrite an
// action already recorded in the same frame.
TEST(TopBar, RestartButtonRecordsTheRestartReplacingAnEarlierAction) {
  WidgetFrames frames;
  app::App a = settled_app();
  app::ActionSlot action;
  const auto content = [&] {
    action = app::action::GoUp{};  // as Backspace records it before the panels
    app::panels::draw_top_bar(a, action);
  };
  frames.frame(content);
  const auto restart = drawn("🛡 以系統管理員重開");
  ASSERT_TRUE(restart);
  frames.move_to(on(*restart));
  frames.frame(content);
  EXPECT_TRUE(
      drawn("一般權限讀不到部分系統資料夾，算出來會比實際少。\n用系統管理員重開可以讀到更完整。"));
  // The click's frames end with the restart in the slot, in place of the GoUp that content wrote.
  frames.click(content, on(*restart));
  // The release frame recorded the restart over the GoUp.
  EXPECT_TRUE(action && std::holds_alternative<app::action::RestartAsAdmin>(*action));
}

// ---------------------------------------------------------------------------
// Through the whole window
// ---------------------------------------------------------------------------

TEST(TopBarInWindow, DriveButtonStartsAScanOfTheWholeRoot) {
  // The drive's root is a temporary tree holding one small file. The launch options are left
  // empty.
  testsupport::TempTree drive;
  drive.file("x.bin", 10);
  testui::FrameDriver driver;
  app::App a = app::state::create_app(app::headless::LaunchOptions{});
  // Total 1 MiB and free 512 KiB, so the button reads "剩 512 KB".
  a.drives = {scan::Drive{drive.path(), "本機", 1 << 20, 1 << 19}};
  driver.frame(a);
  const auto button = drawn(drive.path() + " 剩 512 KB");
  ASSERT_TRUE(button);
  driver.click(a, on(*button));
  // A small scan may finish before the check runs, so either a running scan or a finished result
  // counts.
  ASSERT_TRUE(a.scan || a.result) << "no scan started";
  EXPECT_EQ(a.root_path, drive.path());
}

// A drive filled while the window is open: once a scan has finished, its
// button shows the space left now, not what was left at start-up.
TEST(TopBarInWindow, AfterAScanADrivesButtonShowsTheSpaceLeftNow) {
  // Builds a 16 MiB ext4 image to loop-mount as a drive, so that its free space can be changed for
  // real.
  testsupport::TempTree t;
  const std::string image = t.path() + "/drive.img";
  const std::string drive = t.path() + "/drive";
  std::filesystem::create_directories(drive);
  { std::ofstream sparse(image, std::ios::binary); }
  ASSERT_EQ(truncate(image.c_str(), 16 << 20), 0);
  if (testsupport::run_quietly({"mkfs.ext4", "-q", "-F", image}) != 0)
    GTEST_SKIP() << "mkfs.ext4 cannot make an image here";
  // "button before|button after|the space statvfs gives after", or "skip: why".
  const std::string got = testsupport::run_forked([&]() -> std::string {
    const std::string why = testsupport::enter_private_mounts();
    if (!why.empty()) return "skip: " + why;
    if (testsupport::run_quietly({"mount", "-o", "loop", image, drive}) != 0)
      return "skip: this machine cannot mount an image on a loop device";
    const auto button = [&]() -> std::optional<app::ui::DrawnText> {
      for (const app::ui::DrawnText& d : app::ui::texts_this_frame())
        if (d.text.starts_with(drive + " 剩 ")) return d;
      return std::nullopt;
    };
    testui::FrameDriver driver;
    app::App a = app::state::create_app(app::headless::LaunchOptions{});
    driver.frame(a);
    const std::optional<app::ui::DrawnText> before = button();
    // The drive's button must already be on the first frame, before the drive is filled.
    if (!before) return "no button for the drive";
    {
      std::ofstream fill(drive + "/fill.bin", std::ios::binary);
      const std::string mib(1 << 20, 'x');
      // Writes 4 MiB (four 1 MiB blocks) so that the free space visibly drops.
      for (int i = 0; i < 4; ++i) fill << mib;
    }
    // Flushes the writes so that statvfs and the scan see the new free space.
    sync();
    driver.click(a, on(*before));
    if (!driver.wait_for_result(a)) return "the scan did not finish";
    driver.frame(a);
    struct statvfs space;
    if (statvfs(drive.c_str(), &space) != 0) return "no statvfs";
    const std::optional<app::ui::DrawnText> after = button();
    // f_bfree counts every free block, reserved ones included. Multiplying by f_frsize turns that
    // into bytes in the same format the button uses.
    return before->text + "|" + (after ? after->text : "none") + "|" + drive + " 剩 " +
           layout::format_size(std::uint64_t{space.f_bfree} * space.f_frsize);
  });
  if (got.starts_with("skip: ")) GTEST_SKIP() << got;
  // Splits the three fields at the two '|' separators: the button before, the button after, and
  // the expected text now.
  const std::size_t bar = got.find('|');
  ASSERT_NE(bar, std::string::npos) << got;
  const std::string before = got.substr(0, bar);
  const std::string after = got.substr(bar + 1, got.find('|', bar + 1) - bar - 1);
  const std::string now = got.substr(got.find('|', bar + 1) + 1);
  // Guards against a trivial pass: if the free space had not changed, "after equals now" would
  // prove nothing.
  EXPECT_NE(before, now) << "filling the drive left its free space as it was";
  EXPECT_EQ(after, now);
}

// A fake zenity on PATH either prints the chosen path and exits, or exits 1 the way a cancel does.
TEST(TopBarInWindow, FolderPickerStartsAScanOfTheChosenFolderAndCancelDoesNothing) {
  testsupport::TempTree chosen;
  chosen.folder("my photos");
  const std::string folder = chosen.path() + "/my photos";
  struct Case {
    const char* what;
    std::string zenity;
    bool scans;
  };
  const Case cases[] = {
      {"chosen", "printf '%s\\n' '" + folder + "'", true},
      {"cancelled", "exit 1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testfake::FakePrograms fakes;
    fakes.add("zenity", c.zenity);
    testui::FrameDriver driver;
    app::App a = app::state::create_app(app::headless::LaunchOptions{});
    driver.frame(a);
    driver.click(a, on(*drawn("📁 選資料夾…")));
    // Both cases must start zenity with exactly these arguments, in this order.
    EXPECT_EQ(fakes.args_of("zenity"), (std::vector<std::string>{"--file-selection", "--directory",
                                                                 "--title=選擇要分析的資料夾"}));
    if (c.scans) {
      EXPECT_TRUE(a.scan || a.result);
      // The path printed by the fake (with a space in it) becomes the root exactly as given.
      EXPECT_EQ(a.root_path, folder);
      EXPECT_TRUE(driver.wait_for_result(a));
    } else {
      EXPECT_FALSE(a.scan || a.result);
      EXPECT_EQ(a.root_path, "");
    }
  }
}

}  // namespace
