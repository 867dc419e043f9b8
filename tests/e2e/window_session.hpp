// Working with the real program's window on a private X server: the
// environment it runs in, the X tools the test drives it with (xdotool,
// xclip, xwd), finding its window, pictures of the window and of the screen
// as the X server holds them (pop-ups and hover included), and where the
// side list's rows lie in a picture.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "child_process.hpp"
#include "png_file.hpp"
#include "running_program.hpp"
#include "xvfb_display.hpp"

#ifndef VELORAN_XDOTOOL
#define VELORAN_XDOTOOL ""
#endif
#ifndef VELORAN_XCLIP
#define VELORAN_XCLIP ""
#endif
#ifndef VELORAN_XWD
#define VELORAN_XWD ""
#endif

namespace e2e {

// veloran's environment on display: the software renderer, no Wayland, and
// under a sanitizer no leak check (the GL and X libraries keep allocations
// made through dlopen to the end of the process), with extra set on top.
std::vector<std::pair<std::string, std::string>> window_env(
    const XvfbDisplay& display, const std::vector<std::pair<std::string, std::string>>& extra = {});

// True when xdotool and xclip were found when the suite was configured.
inline bool have_x_tools() {
  return !std::string(VELORAN_XDOTOOL).empty() && !std::string(VELORAN_XCLIP).empty();
}

// A tool (xdotool, xclip, xwd) run to its end on display (or the display of
// that name), for a few seconds at most.
testsupport::ProgramRun tool(const XvfbDisplay& display, const std::vector<std::string>& argv);
testsupport::ProgramRun tool(const std::string& display_name, const std::vector<std::string>& argv);

// The first window whose title starts with "Veloran", or none.
std::optional<std::string> find_window(const XvfbDisplay& display,
                                       const std::string& xdotool = VELORAN_XDOTOOL);
std::optional<std::string> find_window(const std::string& display_name,
                                       const std::string& xdotool = VELORAN_XDOTOOL);

// The X clipboard as UTF-8 text (empty when nobody holds it).
std::string clipboard(const std::string& display_name);

// Where the pointer goes after the right-click on a side-list row: the menu
// opens just below-right of the pointer with the gold name, a separator,
// then (for a folder) "進入這個資料夾", "在檔案總管中顯示" and "複製完整路徑",
// each about 20 points high (18 and the list's 2-point item gap, or 23 with
// the theme's 5-point one); the offsets lie on the entry either way.
inline constexpr int kRowClickX = 60;
inline constexpr int kEntryOffsetX = 40;
inline constexpr int kShowEntryOffsetY = 65;
inline constexpr int kCopyEntryOffsetY = 86;

// Right-click at the row, then click the menu entry entry_offset_y below the
// pointer, all sent at once as a quick hand would: the program takes each
// transition in a frame of its own, so the menu is open when the click on
// its entry is handled. One gesture, which must work the first time.
void click_row_menu_entry(const std::string& display_name, const std::string& window, int row_y,
                          int entry_offset_y);

// Waits up to limit until the window shows the side list's rows and its
// picture stays the same for a while (the scan, the fonts and the chart's
// entry animation are done). False when it did not settle.
bool wait_for_settled_rows(const std::string& display_name, const std::string& window,
                           std::chrono::seconds limit);

// Waits up to deadline for the program's window while it runs.
std::optional<std::string> wait_for_window(const XvfbDisplay& display, const std::string& xdotool,
                                           RunningProgram& program, std::chrono::seconds deadline);

// The vertical centre of the first side-list row in a picture of the window,
// from the first run of one colour as long as a row's accent strip, at the
// display scale given.
std::optional<int> first_row_centre(const PngImage& png, double scale = 1.0);

// The whole content of a file (a program's log).
std::string text_of(const std::filesystem::path& file);

// An XWD image (what xwd writes, and Xvfb's framebuffer file) of 32-bit
// pixels, rows from the top; none when it is not one.
std::optional<PngImage> parse_xwd(const std::string& data);

// The window's pixels as the X server holds them (xwd); none when the
// capture fails.
std::optional<PngImage> capture_window(const XvfbDisplay& display, const std::string& window);
std::optional<PngImage> capture_window(const std::string& display_name, const std::string& window);

// Rows of pixels of rectangles of a picture, unconverted (as the X server
// gives them), rectangle after rectangle: fast to take many times a second,
// for pictures compared with each other.
struct PixelRect {
  std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // [x0, x1) × [y0, y1), pixels
};
using PixelRows = std::vector<std::string>;
// From the screen of a display started with a framebuffer folder; none when
// it cannot be read.
std::optional<PixelRows> read_screen_rows(const std::filesystem::path& framebuffer_folder,
                                          const std::vector<PixelRect>& rects);
// From the window (xwd); none when the capture fails.
std::optional<PixelRows> capture_window_rows(const std::string& display_name,
                                             const std::string& window,
                                             const std::vector<PixelRect>& rects);

// The screen of a display started with a framebuffer folder, as Xvfb holds it.
struct Screen {
  PngImage image;  // no pixels when the file could not be read
  // The colour at (x, y), or none outside the screen.
  std::optional<Rgb> at(std::uint32_t x, std::uint32_t y) const;
};
Screen read_screen(const std::filesystem::path& framebuffer_folder);

// Waits up to limit for the screen to differ from before; true when it did.
bool screen_changes(const std::filesystem::path& framebuffer_folder, const Screen& before,
                    std::chrono::milliseconds limit);

// Waits up to limit until the screen stays the same for quiet; the screen
// then, or empty when it never settled.
Screen settled_screen(const std::filesystem::path& framebuffer_folder,
                      std::chrono::milliseconds quiet, std::chrono::seconds limit);

}  // namespace e2e
