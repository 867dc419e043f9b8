// The application: the whole state of the window between two frames, and the
// per-frame update that draws the panels and carries out what the user asked.
//
// `App` is built once by `create_app`; the window shell calls `App::update`
// once per frame on the main thread. Controls record one `UiAction` per frame
// (the last one wins), carried out after all panels are drawn.
//
// Neighbours: scan/ runs scans on their own threads; layout/ lays out and
// colours the charts. Inside app/: state/ builds App and runs its frame,
// panels/ and views/ draw it, ui/ is the widget layer and the fonts, shell/
// is the GLFW + OpenGL 3 + ImGui loop, headless/ the command line and icon.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "layout/layout.hpp"
#include "scan/scan.hpp"

namespace app {

using layout::ColorMode;
using layout::ViewMode;

// A point in window coordinates (logical points, y down).
struct Point {
  float x = 0;
  float y = 0;
};

// ---------------------------------------------------------------------------
// Layout cache key
// ---------------------------------------------------------------------------

// LayoutKey::kind of a cache to redo: no chart, so that no view shares it.
inline constexpr std::optional<ViewMode> kLayoutStale = std::nullopt;

struct LayoutKey {
  std::int32_t x = 0, y = 0, width = 0, height = 0;  // chart rectangle, truncated
  std::uint32_t node = 0;                            // the node laid out
  std::optional<ViewMode> kind = kLayoutStale;       // the chart laid out; none: stale
  bool operator==(const LayoutKey&) const = default;
};

// Float to the key's integers: truncation toward zero, saturating, NaN 0.
std::int32_t key_coordinate(float v);

// ---------------------------------------------------------------------------
// Actions
// ---------------------------------------------------------------------------

namespace action {
struct Scan {
  std::string path;
};
struct CancelScan {};
struct EnterFolder {
  std::optional<Point> origin;  // the click position, for a click in the chart
  scan::NodeIndex node = 0;
};
struct GoUp {};
struct RestartAsAdmin {};
}  // namespace action

using UiAction = std::variant<action::Scan, action::CancelScan, action::EnterFolder, action::GoUp,
                              action::RestartAsAdmin>;

// The frame's action slot: recording replaces what it held.
using ActionSlot = std::optional<UiAction>;

// ---------------------------------------------------------------------------
// What the frame asks of the window shell
// ---------------------------------------------------------------------------

// The image the shell captured: rows from the top, RGBA, 8 bits each.
struct CapturedImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

// A screenshot request: the shell takes the callback out under the lock and
// calls it once with the image.
struct ScreenshotRequest {
  std::mutex lock;
  std::function<void(std::shared_ptr<const CapturedImage>)> callback;
};

// Input events of the frame that ImGui's key state can lose (a press and its
// release within one frame); the shell collects them from its callbacks.
struct FrameInput {
  bool backspace_pressed = false;    // a press or a repeat of Backspace
  bool back_button_pressed = false;  // a press of the first extra mouse button
};

// Requests a frame makes of the shell; the shell reads them after the frame.
struct FrameRequests {
  std::optional<double>
      repaint_after_secs;  // the soonest repaint asked for, from the frame's start
  bool close = false;      // close the window
  std::shared_ptr<ScreenshotRequest> screenshot;  // capture this frame's image

  void repaint_after(double secs) {
    if (!repaint_after_secs || secs < *repaint_after_secs) repaint_after_secs = secs;
  }
  void repaint_now() { repaint_after(0.0); }
};

// ---------------------------------------------------------------------------
// What the pointer is over in the chart
// ---------------------------------------------------------------------------

struct OffChart {};
struct OnCentre {};
struct OnNode {
  scan::NodeIndex node = 0;
};
using ChartHit = std::variant<OffChart, OnCentre, OnNode>;

// The entry animation's length: the chart grows in over this long after
// anim_start, and only then takes the pointer.
inline constexpr double kEntryAnimationSecs = 0.85;

// The overshooting ease of the entry animation: 1 + 2.25x³ + 1.25x², x = e − 1.
float ease_out_back(float e);

// ---------------------------------------------------------------------------
// The application record
// ---------------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

struct App {
  std::vector<scan::Drive> drives;
  std::string root_path;  // the last scan started, as given
  std::vector<layout::TreemapTile> treemap_tiles;
  std::vector<layout::RingSegment> ring_segments;
  std::optional<scan::ScanResult> result;
  std::optional<std::string> shot_path;
  std::optional<scan::NodeIndex> list_hover;
  std::optional<scan::NodeIndex> menu_target;
  Clock::time_point scan_started{};
  LayoutKey layout_key;
  std::shared_ptr<std::atomic<bool>> shot_done = std::make_shared<std::atomic<bool>>(false);
  // Set before shot_done when the picture was written whole: the exit code
  // of a scripted run.
  std::shared_ptr<std::atomic<bool>> shot_saved = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<scan::ScanShared> scan;
  double anim_start = 0.0;
  std::optional<Point> zoom_origin;
  scan::NodeIndex view_root = 0;
  std::uint32_t shot_frames = 0;
  bool elevated = false;
  ViewMode view = ViewMode::Treemap;
  ColorMode color_mode = ColorMode::Branch;
  bool shot_requested = false;
  // The last scan asked for could not start: the system gave it no thread.
  bool scan_refused = false;

  // Starts a scan of path on a new background thread; a running one is
  // cancelled (state::start_scan).
  void start_scan(std::string path);
  // One frame: take over a finished scan, draw the panels, carry out the action,
  // drive the scripted screenshot (state::update_frame). Needs a current ImGui frame.
  void update(const FrameInput& input, FrameRequests& requests);
};

// Starts the chart over at now: the layout is redone and the entry animation
// replays, growing out of origin (none: the chart's centre).
void restart_chart(App& app, double now, std::optional<Point> origin = std::nullopt);

}  // namespace app
