// Reading the command line and composing the window title.
#include "app/headless/launch_options.hpp"

#include <algorithm>

#include "platform/text.hpp"
#include "veloran_version.h"
#ifdef _WIN32
#include "platform/command_line.hpp"
#endif

namespace app::headless {

std::vector<std::string> arguments_from_argv(int argc, const char* const argv[]) {
#ifdef _WIN32
  // argv went through the ANSI code page: the UTF-16 command line is the truth.
  (void)argc;
  (void)argv;
  return platform::command_line_arguments();
#else
  // As given: a "--scan" or "--shot" path is the system's bytes, which need
  // not be UTF-8 (the elevated restart hands over the folder it scanned).
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
#endif
}

bool has_selftest(std::span<const std::string> args) {
  return std::find(args.begin(), args.end(), "--selftest") != args.end();
}

std::string fix_drive_path_windows(std::string value) {
  const auto letter = static_cast<unsigned char>(value.empty() ? 0 : value[0]);
  const bool is_letter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
  if (value.size() == 2 && is_letter && value[1] == ':') value += '\\';
  return value;
}

std::string fix_drive_path(std::string value) {
#ifdef _WIN32
  return fix_drive_path_windows(std::move(value));
#else
  // "x:" is a folder name like any other here.
  return value;
#endif
}

LaunchOptions parse_launch_options(std::span<const std::string> args) {
  LaunchOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool has_value = i + 1 < args.size();
    if (arg == "--heat") {
      options.color_mode = layout::ColorMode::Heat;
    } else if (arg == "--scan" || arg == "--shot" || arg == "--view") {
      if (!has_value) continue;
      const std::string& value = args[++i];
      if (arg == "--scan") {
        options.scan_path = fix_drive_path(value);
      } else if (arg == "--shot") {
        options.shot_path = value;
      } else {
        options.view = value == "sunburst" ? layout::ViewMode::Ring : layout::ViewMode::Treemap;
      }
    }
  }
  return options;
}

std::string compose_window_title(std::optional<platform::LocalDate> program_date, bool elevated) {
  std::string title = VELORAN_PROGRAM_NAME;
  if (program_date) {
    title += "　更新:";
    title += std::to_string(program_date->year) + "-" + std::to_string(program_date->month) + "-" +
             std::to_string(program_date->day);
  }
  if (elevated) title += "　［系統管理員］";
  return title;
}

std::string window_title() {
  // The program file's date first, then the administrator test: two
  // statements, as the order of a call's arguments is not fixed.
  const std::optional<platform::LocalDate> date = platform::program_file_date();
  const bool elevated = platform::is_elevated();
  return compose_window_title(date, elevated);
}

}  // namespace app::headless
