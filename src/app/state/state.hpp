// The application's state over time: building App, scans started, cancelled
// and taken over, one frame from the first panel to the recorded action, and
// the scripted screenshot.
//
// The window shell holds the App that create_app builds and calls
// App::update (update_frame) once per frame; panels and views only record
// actions, which carry_out performs at the end of the frame.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.hpp"
#include "app/headless/launch_options.hpp"
#include "platform/paths.hpp"

namespace app::state {

// ---------------------------------------------------------------------------
// Building the App
// ---------------------------------------------------------------------------

// Builds the App as the window starts: drives read now, the given options,
// and the start-up scan when one was asked for. Needs no toolkit: the shell
// calls it before it opens the window, and sets the fonts and the theme.
App create_app(headless::LaunchOptions options);

// ---------------------------------------------------------------------------
// Scan control
// ---------------------------------------------------------------------------

// Starts a scan of path on a new background thread; a running one is cancelled.
void start_scan(App& app, std::string path);
// With a running scan: a repaint in 50 ms while it runs; once done, its result
// moves into the App, the view restarts at the root and the drives are re-read.
void take_over_scan(App& app, FrameRequests& requests, double now);
// Forgets the running scan and tells it to stop.
void cancel_scan(App& app);

// ---------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------

// One frame: take over a finished scan, the back check, the four panels, the
// recorded action, the scripted screenshot. Needs a current ImGui frame.
void update_frame(App& app, const FrameInput& input, FrameRequests& requests);

// Carries out the frame's action.
void carry_out(App& app, UiAction& action, FrameRequests& requests, double now);

// The folder the elevated restart scans: the held result's root path without
// trailing separators, as the system names it; none without a result.
std::optional<platform::NativeString> restart_scan_root(const App& app);

// ---------------------------------------------------------------------------
// Scripted screenshot
// ---------------------------------------------------------------------------

// The scripted screenshot step (the last step of every frame).
void screenshot_step(App& app, FrameRequests& requests, double now);

// Prints the line "截圖存檔失敗：{}" with why on standard output, or on
// standard error when standard output cannot take it.
void report_shot_failure(std::string_view why);

// Writes the image as an 8-bit RGBA PNG at path, whole or not at all (an
// existing file stays as it was when writing fails; a file written in place,
// in a folder that refuses new files, may be left in part); on failure
// reports "截圖存檔失敗：{}" with the error, else sets saved (when given).
// Sets done in every case, last.
void save_screenshot_png(const std::string& path, const std::shared_ptr<std::atomic<bool>>& done,
                         const CapturedImage& image,
                         const std::shared_ptr<std::atomic<bool>>& saved = nullptr);

}  // namespace app::state
