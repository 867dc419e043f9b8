/*
 * Runs xdotool and xclip on a given display under a ten-second limit, and reads a picture of the
 * window to find the side list's first row. first_row_centre walks one pixel column for a run of
 * one non-panel colour as long as an accent strip; click_row_menu_entry right-clicks that row,
 * then left-clicks an offset below it.
 */
#include "window_clicks.hpp"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>

namespace e2e {
namespace {

constexpr auto kToolLimit = std::chrono::seconds(10);

// The accent strip of a row is 4 points wide at the panel's 8-point margin
// and spans the row's 27 points less 3 at each end.
constexpr std::uint32_t kStripX = 10;
constexpr std::uint32_t kStripMinRun = 19;  // 21 points, less what the rounded ends take
constexpr std::uint32_t kStripMaxRun = 23;
const Rgb kPanelFill{26, 26, 32};

}  // namespace

ProgramRun x_tool(const std::string& display, const std::vector<std::string>& argv) {
  return run_program(argv, {{"DISPLAY", display}}, kToolLimit);
}

std::optional<std::string> find_window(const std::string& display) {
  const ProgramRun run = x_tool(display, {VELORAN_XDOTOOL, "search", "--name", "^Veloran"});
  // xdotool prints one id per line, so only the text before the first newline is kept; a nonzero
  // exit or empty output gives none.
  const std::string id = run.out.substr(0, run.out.find('\n'));
  if (run.exit_code != 0 || id.empty()) return std::nullopt;
  return id;
}

std::string clipboard(const std::string& display) {
  return x_tool(display, {VELORAN_XCLIP, "-selection", "clipboard", "-target", "UTF8_STRING", "-o"}).out;
}

std::optional<int> first_row_centre(const PngImage& png) {
  std::uint32_t y = 0;
  while (y < png.height) {
    const Rgb c = png.at(kStripX, y);
    std::uint32_t end = y + 1;
    while (end < png.height && png.at(kStripX, end) == c) ++end;
    const std::uint32_t run = end - y;
    // Example: rows 100 to 120 sharing one colour give end 121, a run of 21, and centre
    // (100+121)/2 = 110; panel-fill runs are skipped whatever their length.
    if (!(c == kPanelFill) && run >= kStripMinRun && run <= kStripMaxRun) return static_cast<int>((y + end) / 2);
    y = end;
  }
  return std::nullopt;
}

void click_row_menu_entry(const std::string& display, const std::string& window, int row_y, int entry_offset_y,
                          int attempt) {
  // Attempt 2 gives "0.300000" seconds; from attempt 6 the pause stays at 0.9.
  const std::string pause = std::to_string(0.15 * std::min(attempt, 6));
  x_tool(display, {VELORAN_XDOTOOL, "mousemove", "--window", window, std::to_string(kRowClickX),
                   std::to_string(row_y), "sleep", pause, "click", "3", "sleep", pause, "mousemove", "--window",
                   window, std::to_string(kRowClickX + kEntryOffsetX), std::to_string(row_y + entry_offset_y),
                   "sleep", pause, "click", "1", "sleep", pause});
}

std::string text_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // Reads the file byte for byte in binary mode, with no newline translation.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace e2e
