// The frame update, scan control, actions and the screenshot step, driven
// headless over real scans of small trees.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include <imgui_internal.h>

#include "app/state/state.hpp"
#include "../platform/fake_programs.hpp"
#include "frame_driver.hpp"
#include "temp_tree.hpp"

namespace {

app::App new_app() { return app::state::create_app(app::headless::LaunchOptions{}); }

void act(app::App& a, app::UiAction action, app::FrameRequests& r, double now) {
  app::state::carry_out(a, action, r, now);
}

// An App holding a finished scan of a tree with a/ (with b/ inside) and c.bin.
struct Scanned {
  testsupport::TempTree tree;
  testui::FrameDriver driver;
  app::App app = new_app();

  Scanned() {
    tree.file("a/b/deep.bin", 3000);
    tree.file("a/one.bin", 1000);
    tree.file("c.bin", 500);
    app.start_scan(tree.path());
    EXPECT_TRUE(driver.wait_for_result(app));
  }

  scan::NodeIndex child(scan::NodeIndex folder, std::string_view name) const {
    for (scan::NodeIndex c : scan::children_of(app.result->nodes, folder))
      if (scan::node_name(app.result->nodes[c]) == name) return c;
    ADD_FAILURE() << "no " << name;
    return 0;
  }
};

}  // namespace

TEST(FrameUpdate, NewAppHasNothingScanned) {
  testui::FrameDriver driver;
  app::App a = new_app();
  driver.frame(a);
  EXPECT_FALSE(a.scan);
  EXPECT_FALSE(a.result);
  EXPECT_EQ(a.view_root, 0u);
  EXPECT_EQ(a.layout_key.kind, app::kLayoutStale);
  EXPECT_FALSE(a.list_hover);
}

TEST(FrameUpdate, ScanIsTakenOverInALaterFrame) {
  testsupport::TempTree t;
  t.file("x.bin", 10);
  testui::FrameDriver driver;
  app::App a = new_app();
  a.start_scan(t.path());
  EXPECT_TRUE(a.scan);
  EXPECT_EQ(a.root_path, t.path());
  // While it runs, every frame asks for the next one 50 ms later; the frame
  // that sees it done takes the result over.
  double taken_at = 0;
  for (int i = 0; a.scan && i < 100000; ++i) {
    const bool was_done = a.scan->done.load();
    const app::FrameRequests r = driver.frame(a);
    taken_at = driver.time();
    if (!was_done && a.scan) {
      ASSERT_TRUE(r.repaint_after_secs.has_value());
      EXPECT_LE(*r.repaint_after_secs, 0.05);
    }
  }
  ASSERT_TRUE(a.result);
  EXPECT_FALSE(a.scan);
  EXPECT_EQ(a.result->nodes[0].size, 10u);
  EXPECT_EQ(a.view_root, 0u);
  EXPECT_DOUBLE_EQ(a.anim_start, taken_at);
  EXPECT_FALSE(a.zoom_origin);
}

TEST(FrameUpdate, StartingAScanReplacesTheRunningOneAndDropsTheResult) {
  Scanned s;
  s.app.view_root = s.child(0, "a");
  s.app.start_scan(s.tree.path());
  std::shared_ptr<scan::ScanShared> first = s.app.scan;
  EXPECT_FALSE(s.app.result);
  EXPECT_EQ(s.app.view_root, 0u);
  EXPECT_EQ(s.app.layout_key.kind, app::kLayoutStale);
  s.app.start_scan(s.tree.path());
  EXPECT_TRUE(first->cancel.load());
  EXPECT_NE(s.app.scan, first);
  EXPECT_FALSE(s.app.scan->cancel.load());
  EXPECT_TRUE(s.driver.wait_for_result(s.app));
}

TEST(FrameUpdate, CancelReturnsToNothingScanned) {
  Scanned s;
  s.app.start_scan(s.tree.path());
  std::shared_ptr<scan::ScanShared> running = s.app.scan;
  app::FrameRequests r;
  act(s.app, app::action::CancelScan{}, r, 0.0);
  EXPECT_FALSE(s.app.scan);
  EXPECT_FALSE(s.app.result);  // the result on view before that scan is gone too
  EXPECT_TRUE(running->cancel.load());
  s.driver.frame(s.app);
  EXPECT_FALSE(s.app.result);
}

TEST(FrameUpdate, BackspaceAndTheBackButtonGoUpOnlyWithAResultOnView) {
  Scanned s;
  const scan::NodeIndex a = s.child(0, "a");
  const scan::NodeIndex b = s.child(a, "b");
  s.app.view_root = b;
  s.driver.frame(s.app, app::FrameInput{true, false});
  EXPECT_EQ(s.app.view_root, a);
  s.driver.frame(s.app, app::FrameInput{false, true});
  EXPECT_EQ(s.app.view_root, 0u);
  const double anim = s.app.anim_start;
  s.driver.frame(s.app, app::FrameInput{true, true});  // at the root: nothing happens
  EXPECT_EQ(s.app.view_root, 0u);
  EXPECT_DOUBLE_EQ(s.app.anim_start, anim);

  // While a scan runs there is no result on view: nothing is recorded.
  s.app.start_scan(s.tree.path());
  s.driver.frame(s.app, app::FrameInput{true, true});
  EXPECT_EQ(s.app.view_root, 0u);
  EXPECT_TRUE(s.driver.wait_for_result(s.app));
}

TEST(FrameUpdate, EnterFolderAndGoUp) {
  Scanned s;
  const scan::NodeIndex a = s.child(0, "a");
  app::FrameRequests r;
  s.app.layout_key.kind = app::ViewMode::Treemap;
  act(s.app, app::action::EnterFolder{app::Point{5, 6}, a}, r, 12.5);
  EXPECT_EQ(s.app.view_root, a);
  EXPECT_EQ(s.app.layout_key.kind, app::kLayoutStale);
  EXPECT_DOUBLE_EQ(s.app.anim_start, 12.5);
  ASSERT_TRUE(s.app.zoom_origin);
  EXPECT_FLOAT_EQ(s.app.zoom_origin->x, 5);

  // Entering the folder already on view changes nothing at all.
  s.app.layout_key.kind = app::ViewMode::Treemap;
  act(s.app, app::action::EnterFolder{std::nullopt, a}, r, 20.0);
  EXPECT_EQ(s.app.layout_key.kind, app::ViewMode::Treemap);
  EXPECT_DOUBLE_EQ(s.app.anim_start, 12.5);
  EXPECT_TRUE(s.app.zoom_origin);

  act(s.app, app::action::GoUp{}, r, 30.0);
  EXPECT_EQ(s.app.view_root, 0u);
  EXPECT_FALSE(s.app.zoom_origin);
  EXPECT_DOUBLE_EQ(s.app.anim_start, 30.0);
}

TEST(FrameUpdate, ScanActionStartsAScanAtTheEndOfTheFrame) {
  Scanned s;
  app::FrameRequests r;
  act(s.app, app::action::Scan{s.tree.path() + "/a"}, r, 0.0);
  ASSERT_TRUE(s.app.scan);
  EXPECT_EQ(s.app.root_path, s.tree.path() + "/a");
  EXPECT_TRUE(s.driver.wait_for_result(s.app));
  EXPECT_EQ(s.app.result->nodes[0].size, 4000u);
}

TEST(FrameUpdate, RestartScansTheHeldRootWithoutTrailingSeparators) {
  app::App a = new_app();
  EXPECT_FALSE(app::state::restart_scan_root(a));
  a.result.emplace();
  a.result->root_path = "/srv/data//";
  EXPECT_EQ(app::state::restart_scan_root(a), "/srv/data");
  a.result->root_path = "/";
  EXPECT_EQ(app::state::restart_scan_root(a), "/");
}

TEST(FrameUpdate, RestartHandsTheRealBytesOfARootThatIsNotUtf8) {
  // The folder picker and the drive list name folders with the system's bytes.
  testsupport::TempTree t;
  t.file("half\xe4\xb8/x.bin", 10);
  const std::string root = t.path() + "/half\xe4\xb8";
  testui::FrameDriver driver;
  app::App a = new_app();
  a.start_scan(root + "/");
  ASSERT_TRUE(driver.wait_for_result(a));
  ASSERT_EQ(a.result->nodes[0].size, 10u) << "the folder was not scanned";
  testfake::FakePrograms fakes;
  if (const std::string why = fakes.add_system("pkexec", "exit 126"); !why.empty())
    GTEST_SKIP() << why;  // the prompt refused
  app::FrameRequests r;
  act(a, app::action::RestartAsAdmin{}, r, 0.0);
  EXPECT_FALSE(r.close);
  const auto args = fakes.args_of("pkexec");
  ASSERT_TRUE(args && args->size() >= 2);
  EXPECT_EQ((std::vector<std::string>(args->end() - 2, args->end())),
            (std::vector<std::string>{"--scan", root}));
  struct stat st;
  EXPECT_EQ(::lstat(args->back().c_str(), &st), 0) << "the path handed over names nothing";
}

// A relative root is made whole when its scan starts, so that the copied
// path and the breadcrumb's root name the folder from anywhere.
TEST(FrameUpdate, ARelativeScanRootIsMadeAbsoluteWhenTheScanStarts) {
  testsupport::TempTree t;
  t.file("sub/dir/x.bin", 10);
  t.file("-dir/x.bin", 20);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(t.root());
  const struct {
    const char* given;
    std::string whole;
  } cases[] = {
      {"sub/dir", t.path() + "/sub/dir"},
      {"-dir", t.path() + "/-dir"},
      {"./sub/./dir/", t.path() + "/sub/dir"},
  };
  testui::FrameDriver driver;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    app::App a = new_app();
    a.start_scan(c.given);
    ASSERT_TRUE(driver.wait_for_result(a));
    EXPECT_EQ(a.root_path, c.whole);
    EXPECT_EQ(scan::node_name(a.result->nodes[0]), c.whole) << "the breadcrumb's root";
    ASSERT_EQ(a.result->nodes[0].files, 1u);
    const scan::NodeIndex file = scan::children_of(a.result->nodes, 0)[0];
    EXPECT_EQ(scan::node_full_path(*a.result, file), c.whole + "/x.bin") << "the copied path";
  }
  std::filesystem::current_path(before);
}

TEST(FrameUpdate, LayoutKeyCoordinatesTruncateAndSaturate) {
  const struct {
    float in;
    std::int32_t out;
  } cases[] = {{10.9f, 10},       {-10.9f, -10},      {0.0f, 0},
               {3e9f, INT32_MAX}, {-3e9f, INT32_MIN}, {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const auto& c : cases) EXPECT_EQ(app::key_coordinate(c.in), c.out) << c.in;
}

TEST(FrameUpdate, EaseOutBackOvershootsAndSettles) {
  EXPECT_FLOAT_EQ(app::ease_out_back(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(app::ease_out_back(1.0f), 1.0f);
  EXPECT_GT(app::ease_out_back(0.8f), 1.0f);
}

TEST(Screenshot, RequestGoesOutOnceOnTheFourthSettledFrame) {
  Scanned s;
  s.app.shot_path = s.tree.path() + "/shot.png";
  // Before the settle time has passed, frames only ask to be repainted.
  s.app.anim_start = s.driver.time();
  int frames = 0;
  while (s.driver.time() - s.app.anim_start <= 1.05) {
    const app::FrameRequests r = s.driver.frame(s.app, {}, 0.1);
    EXPECT_TRUE(r.repaint_after_secs.has_value());
    if (s.driver.time() - s.app.anim_start <= 1.05) {
      EXPECT_FALSE(r.screenshot);
    }
    ASSERT_LT(++frames, 100);
  }
  // The frame that crossed the settle time counted once; three more follow.
  std::shared_ptr<app::ScreenshotRequest> request;
  int counted = 1;
  while (!request) {
    request = s.driver.frame(s.app, {}, 0.1).screenshot;
    ++counted;
    ASSERT_LE(counted, 4);
  }
  EXPECT_EQ(s.app.shot_frames, 4u);
  EXPECT_TRUE(s.app.shot_requested);
  EXPECT_FALSE(s.driver.frame(s.app).screenshot);  // never a second request

  // The shell calls the callback with the capture; the next frame closes.
  auto image = std::make_shared<app::CapturedImage>();
  image->width = 2;
  image->height = 1;
  image->pixels = {1, 2, 3, 255, 4, 5, 6, 255};
  std::function<void(std::shared_ptr<const app::CapturedImage>)> callback;
  {
    std::lock_guard lock(request->lock);
    callback = std::move(request->callback);
  }
  ASSERT_TRUE(callback);
  callback(image);
  EXPECT_TRUE(s.app.shot_done->load());
  EXPECT_TRUE(s.driver.frame(s.app).close);
  std::ifstream png(*s.app.shot_path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
}

TEST(Screenshot, WithoutAResultTheWindowWaitsRepainting) {
  testui::FrameDriver driver;
  app::App a = new_app();
  a.shot_path = "/tmp/never.png";
  for (int i = 0; i < 10; ++i) {
    const app::FrameRequests r = driver.frame(a, {}, 0.5);
    ASSERT_TRUE(r.repaint_after_secs.has_value());
    EXPECT_EQ(*r.repaint_after_secs, 0.0);
    EXPECT_FALSE(r.screenshot);
    EXPECT_FALSE(r.close);
  }
  EXPECT_EQ(a.shot_frames, 0u);
}

TEST(Screenshot, WhileTheScanRunsFramesComeAtTheScansPace) {
  // Frames at once would spin beside the scan's workers; its 50 ms repaint
  // keeps them coming until the result is there.
  testui::FrameDriver driver;
  app::App a = new_app();
  a.shot_path = "/tmp/never.png";
  a.scan = std::make_shared<scan::ScanShared>();  // running: not done
  // The first frames open the panels, which the toolkit draws a frame later.
  for (int i = 0; i < 2; ++i) driver.frame(a, {}, 0.05);
  for (int i = 0; i < 3; ++i) {
    const app::FrameRequests r = driver.frame(a, {}, 0.05);
    ASSERT_TRUE(r.repaint_after_secs.has_value());
    EXPECT_EQ(*r.repaint_after_secs, 0.05);
  }
  a.scan->done = true;  // finished with an empty result slot: taken over, and frames at once again
  const app::FrameRequests r = driver.frame(a, {}, 0.05);
  EXPECT_FALSE(a.scan);
  ASSERT_TRUE(r.repaint_after_secs.has_value());
  EXPECT_EQ(*r.repaint_after_secs, 0.0);
}

TEST(Screenshot, AFailedWriteIsReportedAndStillEndsTheRun) {
  testing::internal::CaptureStdout();
  auto done = std::make_shared<std::atomic<bool>>(false);
  app::CapturedImage image{1, 1, {0, 0, 0, 255}};
  app::state::save_screenshot_png("/nonexistent-folder/x.png", done, image);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "截圖存檔失敗：No such file or directory\n");
  EXPECT_TRUE(done->load());

  testing::internal::CaptureStdout();
  done->store(false);
  testsupport::TempTree t;
  app::state::save_screenshot_png(t.path() + "/bad.png", done, app::CapturedImage{0, 0, {}});
  EXPECT_NE(testing::internal::GetCapturedStdout().find("截圖存檔失敗："), std::string::npos);
  EXPECT_TRUE(done->load());
}

TEST(Screenshot, AFullDiskIsReportedWithTheSystemsText) {
  // A small picture fails only when the stream is flushed at the close; a
  // large one already in the image data (a write cut short there).
  app::CapturedImage small{2, 2, std::vector<std::uint8_t>(2 * 2 * 4, 200)};
  app::CapturedImage large{600, 600, {}};
  std::uint32_t noise = 12345;  // does not compress: far more than one buffer
  for (std::size_t i = 0; i < 600u * 600u * 4u; ++i) {
    noise = noise * 1103515245u + 12345u;
    large.pixels.push_back(static_cast<std::uint8_t>(noise >> 24));
  }
  for (const app::CapturedImage* image : {&small, &large}) {
    SCOPED_TRACE(image->width);
    auto done = std::make_shared<std::atomic<bool>>(false);
    testing::internal::CaptureStdout();
    app::state::save_screenshot_png("/dev/full", done, *image);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("截圖存檔失敗：") + std::strerror(ENOSPC) + "\n");
    EXPECT_TRUE(done->load());
  }
}

// An empty scan path gives a root without a name; every panel that shows the
// root's name (breadcrumb, side list, status bar) must cope with it.
TEST(FrameUpdate, AnEmptyScanPathIsShownWithoutCrashing) {
  testui::FrameDriver driver;
  app::App a = new_app();
  a.start_scan("");
  ASSERT_TRUE(driver.wait_for_result(a));
  EXPECT_EQ(a.result->unreadable, 1u);
  EXPECT_NE(scan::node_name(a.result->nodes[0]).data(), nullptr);
  driver.run_for(a, 1.0);
  EXPECT_TRUE(a.result);
}

// ---------------------------------------------------------------------------
// The side panel's width
// ---------------------------------------------------------------------------

float side_panel_width() {
  ImGuiWindow* w = ImGui::FindWindowByName("##side_panel");
  if (!w) ADD_FAILURE() << "no side panel";
  return w ? w->Size.x : 0.0f;
}

// Drags the panel's inner edge by dx points over a few frames.
void drag_edge(Scanned& s, float dx) {
  const float edge = side_panel_width() + 0.5f;  // the middle of the separator line
  const ImVec2 from(edge, 300);
  s.driver.move_to(from);
  s.driver.frame(s.app);
  s.driver.set_button(0, true);
  s.driver.frame(s.app);
  s.driver.move_to(ImVec2(from.x + dx, from.y));
  s.driver.frame(s.app);
  s.driver.set_button(0, false);
  s.driver.frame(s.app);
  s.driver.move_to(ImVec2(-1000, -1000));
  s.driver.frame(s.app);
}

TEST(SidePanel, TheUsersWidthIsKeptThroughAWindowNarrowerThanThePanel) {
  Scanned s;
  s.driver.frame(s.app);
  EXPECT_EQ(side_panel_width(), 300.0f);
  drag_edge(s, 100);
  ASSERT_EQ(side_panel_width(), 400.0f);
  // A window manager that ignores the minimum size, or a minimised window.
  for (const float narrow : {250.0f, 0.0f}) {
    SCOPED_TRACE(narrow);
    ImGui::GetIO().DisplaySize.x = narrow;
    s.driver.frame(s.app);
    EXPECT_EQ(side_panel_width(), std::max(200.0f, narrow)) << "drawn no wider than the window";
    ImGui::GetIO().DisplaySize.x = 1280;
    s.driver.frame(s.app);
    EXPECT_EQ(side_panel_width(), 400.0f) << "the user's width is back";
  }
}

TEST(SidePanel, ADragStopsAtTheLeastAndTheGreatestWidth) {
  Scanned s;
  s.driver.frame(s.app);
  drag_edge(s, 500);
  EXPECT_EQ(side_panel_width(), 560.0f);
  drag_edge(s, -600);
  EXPECT_EQ(side_panel_width(), 200.0f);
}
