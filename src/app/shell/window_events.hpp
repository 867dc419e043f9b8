// What the window tells the shell between two frames: the presses App::update
// needs (FrameInput) and whether anything happened at all. The shell's GLFW
// callbacks run after the ImGui backend's, which they chain to.
#pragma once

#include <GLFW/glfw3.h>

#include "app/app.hpp"

namespace app::shell {

struct WindowEvents {
  FrameInput input;  // presses since the last frame
  int count = 0;     // events of any kind since the last frame

  // The callbacks that were installed before ours (the ImGui backend's).
  GLFWkeyfun key = nullptr;
  GLFWcharfun character = nullptr;
  GLFWmousebuttonfun mouse_button = nullptr;
  GLFWcursorposfun cursor_pos = nullptr;
  GLFWcursorenterfun cursor_enter = nullptr;
  GLFWscrollfun scroll = nullptr;
  GLFWwindowfocusfun focus = nullptr;
  GLFWwindowsizefun size = nullptr;
  GLFWframebuffersizefun framebuffer_size = nullptr;
  GLFWwindowrefreshfun refresh = nullptr;
  GLFWwindowiconifyfun iconify = nullptr;
};

// Installs the shell's callbacks on window, each calling the one it replaces
// first. events is reached through the window's user pointer and must live
// as long as the callbacks stay installed.
void install_event_callbacks(GLFWwindow* window, WindowEvents& events);
// Puts the replaced callbacks back (before the ImGui backend shuts down).
void remove_event_callbacks(GLFWwindow* window, const WindowEvents& events);

}  // namespace app::shell
