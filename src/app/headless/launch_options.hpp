// Start-up: what the command line asks of the window, and the window title.
//
// main reads the arguments (without the program name), hands over to the
// self-test when "--selftest" is among them, and otherwise collects
// "--scan", "--shot", "--view" and "--heat" into LaunchOptions for the
// application. Options are whole arguments, matched byte for byte; anything
// unknown is ignored without a message.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "layout/layout.hpp"
#include "platform/system.hpp"

namespace app::headless {

// ---------------------------------------------------------------------------
// Command line
// ---------------------------------------------------------------------------

// What the command line asks of the window.
struct LaunchOptions {
  std::optional<std::string> scan_path;  // last "--scan" value, drive fixed up; scanned at once
  std::optional<std::string> shot_path;  // last "--shot" value; a PNG of the window goes there
  layout::ViewMode view = layout::ViewMode::Treemap;         // Ring after "--view sunburst"
  layout::ColorMode color_mode = layout::ColorMode::Branch;  // Heat after "--heat"
};

// The process arguments, the program name (argv[0]) skipped: on Linux the
// bytes as given, so that a path names the very file even where it is not
// valid UTF-8; on Windows argv is not used: the arguments are GetCommandLineW
// split by the C runtime's rules, as UTF-8.
std::vector<std::string> arguments_from_argv(int argc, const char* const argv[]);

// True when any argument is exactly "--selftest", wherever it stands (also as
// the value of another option).
bool has_selftest(std::span<const std::string> args);

// Collects the options; a value option takes the next argument whatever it is
// and does nothing as the last one; later occurrences replace earlier ones.
LaunchOptions parse_launch_options(std::span<const std::string> args);

// A "--scan" value of a drive letter (A-Z, a-z) and a colon ("D:") gets its
// "\" back ("D:\"); every other value is returned unchanged.
std::string fix_drive_path_windows(std::string value);
// The rule of this build: the one above on Windows; on Linux every value is
// returned unchanged ("x:" is a plain name there).
std::string fix_drive_path(std::string value);

// ---------------------------------------------------------------------------
// Window title
// ---------------------------------------------------------------------------

// The program's name, then "　更新:" and the date as year-month-day without zero
// padding when it is known, then "　［系統管理員］" when elevated.
std::string compose_window_title(std::optional<platform::LocalDate> program_date, bool elevated);

// The title for this process: the program file's date and the elevation as
// the platform reports them.
std::string window_title();

}  // namespace app::headless
