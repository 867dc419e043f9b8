// The real program's window while a test works with it: the environment it
// runs in, the X tools the test drives it with (xdotool, xclip, xwd), and
// pictures of the window as it is on screen, pop-ups and pointer hover
// included.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "child_process.hpp"
#include "png_file.hpp"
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
// in a sanitizer build no leak check (the GL and X libraries keep
// allocations made through dlopen to the end of the process; our own code's
// leaks are checked by the headless suites).
std::vector<std::pair<std::string, std::string>> veloran_env(const XvfbDisplay& display);

// True when xdotool and xclip were found when the suite was configured.
inline bool have_x_tools() { return !std::string(VELORAN_XDOTOOL).empty() && !std::string(VELORAN_XCLIP).empty(); }

// One run of an X tool (argv[0] its path) on display (or the display of
// that name), for a few seconds at most.
ProgramRun x_tool(const XvfbDisplay& display, const std::vector<std::string>& argv);
ProgramRun x_tool(const std::string& display_name, const std::vector<std::string>& argv);

// The first window whose title starts with "Veloran", or none.
std::optional<std::string> find_window(const XvfbDisplay& display);
std::optional<std::string> find_window(const std::string& display_name);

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
// pointer. The pauses let the program draw the frames in between (the menu
// must be on screen before its entry can take the click), longer on each try.
void click_row_menu_entry(const std::string& display_name, const std::string& window, int row_y, int entry_offset_y,
                          int attempt);

// A whole file as text (a program's log).
std::string text_of(const std::filesystem::path& file);

// The window's pixels as the X server holds them (xwd), rows from the top;
// none when the capture fails.
std::optional<PngImage> capture_window(const XvfbDisplay& display, const std::string& window);

// The vertical centre of the first side-list row in a picture of the
// window, from the first run of one colour as long as a row's accent strip.
std::optional<int> first_row_centre(const PngImage& picture);

}  // namespace e2e
