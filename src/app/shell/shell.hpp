// The window shell: a GLFW window with an OpenGL 3 context, and the ImGui
// frame loop that calls App::update once per frame. Frames come only on
// input or on request; an idle window waits for events.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"

namespace app::shell {

struct WindowOptions {
  std::string title;
  int width = 1280;  // inner size, logical points
  int height = 800;
  int min_width = 900;
  int min_height = 560;
  std::vector<std::uint8_t> icon_rgba;  // icon_size × icon_size RGBA pixels
  int icon_size = 64;
  std::function<void()>
      after_first_frame;  // called once, when the first frame is on screen (benchmarks)
};

// Calls create once for the App, then opens the window, installs the fonts
// and the theme, and runs frames until the window closes. Nothing when the
// window opened and closed; else why no window or renderer could be had
// (GLFW's own text).
std::optional<std::string> run(const std::string& app_name, const WindowOptions& options,
                               const std::function<App()>& create);

}  // namespace app::shell
