// Start-up of the window as the user meets it: from the start of the process
// to the first frame on screen (window, OpenGL context, font atlas, theme,
// App and the welcome screen), then the window closes. Run it on a display
// (bench/startup runs it under Xvfb several times).
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>

#include "app/headless/icon.hpp"
#include "app/headless/launch_options.hpp"
#include "app/shell/shell.hpp"
#include "app/state/state.hpp"
#include "veloran_version.h"

namespace {

// Seconds since boot at which this process started (clock-tick resolution).
double process_start_secs() {
  std::ifstream stat("/proc/self/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 22 && rest >> field; ++i) {
  }
  return std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double boot_clock_secs() {
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

int main() {
  const auto main_entry = std::chrono::steady_clock::now();
  double since_main_ms = -1, since_start_ms = -1;
  app::shell::WindowOptions window;
  window.title = VELORAN_PROGRAM_NAME;
  window.icon_rgba = app::headless::make_window_icon();
  window.after_first_frame = [&] {
    since_main_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - main_entry)
            .count();
    since_start_ms = (boot_clock_secs() - process_start_secs()) * 1000.0;
    glfwSetWindowShouldClose(glfwGetCurrentContext(), GLFW_TRUE);
  };
  if (const std::optional<std::string> error = app::shell::run(window.title, window, [] {
        return app::state::create_app(app::headless::LaunchOptions{});
      })) {
    std::fprintf(stderr, "no window: %s\n", error->c_str());
    return 1;
  }
  std::printf("first_frame_ms_since_process_start=%.0f first_frame_ms_since_main=%.1f\n",
              since_start_ms, since_main_ms);
  return 0;
}
