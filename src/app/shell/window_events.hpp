// What the window tells the shell between two frames: the buttons, keys and
// characters in the order they came (handed to the ImGui backend one
// transition per frame, see ui/input_feed.hpp), and whether anything happened
// at all. The shell's other GLFW callbacks run after the backend's, which
// they chain to.
#pragma once

#include <GLFW/glfw3.h>

#include <imgui.h>

#include <optional>
#include <vector>

#include "app/app.hpp"
#include "app/ui/input_feed.hpp"

namespace app::shell {

struct WindowEvents {
  std::vector<ui::InputEvent> queue;  // buttons, keys and characters not yet handed on
  bool buttons_down[5] = {};          // the mouse buttons as handed on so far
  // Where the pointer was at the button transition this frame took, if any.
  std::optional<ImVec2> pointer_at_transition;
  int frames_since_release = 1 << 20;  // frames fed since a button's release was handed on
  int count = 0;                      // events of any kind since the last frame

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
// Hands the next frame's share of the queue to the ImGui backend and returns
// the presses App::update looks at. Call before the backend's new frame.
FrameInput feed_next_frame(GLFWwindow* window, WindowEvents& events);
// Puts the buttons as handed on into ImGui (the backend reads the buttons'
// present state, which may already be past a queued release), and in a frame
// that took a button transition the pointer where that transition happened
// (the backend reads where it is now). Call after the backend's new frame.
void apply_buttons(const WindowEvents& events);
// Puts the replaced callbacks back (before the ImGui backend shuts down).
void remove_event_callbacks(GLFWwindow* window, const WindowEvents& events);

}  // namespace app::shell
