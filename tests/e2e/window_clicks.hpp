// Driving a running window of the program with real X input (xdotool) and
// reading the X clipboard (xclip): finding the window, finding the side
// list's first row in a picture of it, choosing a context-menu entry.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "png_file.hpp"

#ifndef VELORAN_XDOTOOL
#define VELORAN_XDOTOOL ""
#endif
#ifndef VELORAN_XCLIP
#define VELORAN_XCLIP ""
#endif

namespace e2e {

// True when xdotool and xclip were found when the suite was configured.
inline bool have_x_tools() { return !std::string(VELORAN_XDOTOOL).empty() && !std::string(VELORAN_XCLIP).empty(); }

// Where the pointer goes after the right-click on a row: the menu opens just
// below-right of the pointer with the gold name, a separator, then (for a
// folder) "進入這個資料夾", "在檔案總管中顯示" and "複製完整路徑", each about 20
// points high (18 and the list's 2-point gap, or 23 with the theme's 5-point
// one). The offsets lie on the entry either way.
inline constexpr int kRowClickX = 60;
inline constexpr int kEntryOffsetX = 40;
inline constexpr int kShowEntryOffsetY = 65;
inline constexpr int kCopyEntryOffsetY = 86;

// xdotool or xclip (argv[0]) on the display, for at most a few seconds.
ProgramRun x_tool(const std::string& display, const std::vector<std::string>& argv);

// The first window whose title starts with "Veloran", or none.
std::optional<std::string> find_window(const std::string& display);

// The X clipboard as UTF-8 text (empty when nobody holds it).
std::string clipboard(const std::string& display);

// The vertical centre of the first side-list row in the picture, from the
// first run of one colour as long as a row's accent strip.
std::optional<int> first_row_centre(const PngImage& png);

// Right-click at the row, then click the menu entry entry_offset_y below the
// pointer. The pauses let the program draw the frames in between (the menu
// must be on screen before its entry can take the click), longer on each try.
void click_row_menu_entry(const std::string& display, const std::string& window, int row_y, int entry_offset_y,
                          int attempt);

// A whole file as text (a program's log).
std::string text_of(const std::filesystem::path& file);

}  // namespace e2e
