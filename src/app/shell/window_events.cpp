// The shell's GLFW callbacks. ImGui 1.86 keeps no event queue, so a press and
// its release within one frame would be lost: buttons, keys and characters
// are queued here and handed on one transition per frame, a button's with
// the pointer where it happened (a quick right-click and move to a menu
// entry must open the menu at the click), and every event is counted so
// that the loop knows whether a frame is due.
#include "app/shell/window_events.hpp"

#include <imgui.h>

#include <iterator>

namespace app::shell {
namespace {

WindowEvents& events_of(GLFWwindow* window) {
  return *static_cast<WindowEvents*>(glfwGetWindowUserPointer(window));
}

using ui::InputEvent;

// A menu that a button's release opens is measured, unseen, in that frame,
// drawn in the next, and can take the pointer only in the one after: a
// press queued behind the release waits that long, or it would land beside
// the menu and close it.
constexpr int kFramesBeforePressAfterRelease = 2;

InputEvent::Action action_of(int glfw_action) {
  return glfw_action == GLFW_PRESS    ? InputEvent::Action::Press
         : glfw_action == GLFW_REPEAT ? InputEvent::Action::Repeat
                                      : InputEvent::Action::Release;
}

int glfw_action_of(InputEvent::Action a) {
  return a == InputEvent::Action::Press    ? GLFW_PRESS
         : a == InputEvent::Action::Repeat ? GLFW_REPEAT
                                           : GLFW_RELEASE;
}

void on_key(GLFWwindow* window, int key, int scancode, int action, int mods) {
  WindowEvents& e = events_of(window);
  e.queue.push_back({InputEvent::Kind::Key, action_of(action), key, scancode, mods});
  ++e.count;
}

void on_mouse_button(GLFWwindow* window, int button, int action, int mods) {
  WindowEvents& e = events_of(window);
  // GLFW has taken the motion before this event and none after it yet.
  double x = 0, y = 0;
  glfwGetCursorPos(window, &x, &y);
  e.queue.push_back({InputEvent::Kind::MouseButton, action_of(action), button, 0, mods, x, y});
  ++e.count;
}

void on_char(GLFWwindow* w, unsigned int c) {
  WindowEvents& e = events_of(w);
  e.queue.push_back(
      {InputEvent::Kind::Character, InputEvent::Action::Press, static_cast<int>(c), 0, 0});
  ++e.count;
}

// Events that only need a frame: pass them on and count them.
void on_cursor_pos(GLFWwindow* w, double x, double y) {
  WindowEvents& e = events_of(w);
  if (e.cursor_pos) e.cursor_pos(w, x, y);
  ++e.count;
}
void on_cursor_enter(GLFWwindow* w, int entered) {
  WindowEvents& e = events_of(w);
  if (e.cursor_enter) e.cursor_enter(w, entered);
  ++e.count;
}
void on_scroll(GLFWwindow* w, double dx, double dy) {
  WindowEvents& e = events_of(w);
  if (e.scroll) e.scroll(w, dx, dy);
  ++e.count;
}
void on_focus(GLFWwindow* w, int focused) {
  WindowEvents& e = events_of(w);
  if (e.focus) e.focus(w, focused);
  ++e.count;
}
void on_size(GLFWwindow* w, int width, int height) {
  WindowEvents& e = events_of(w);
  if (e.size) e.size(w, width, height);
  ++e.count;
}
void on_framebuffer_size(GLFWwindow* w, int width, int height) {
  WindowEvents& e = events_of(w);
  if (e.framebuffer_size) e.framebuffer_size(w, width, height);
  ++e.count;
}
void on_refresh(GLFWwindow* w) {
  WindowEvents& e = events_of(w);
  if (e.refresh) e.refresh(w);
  ++e.count;
}
void on_iconify(GLFWwindow* w, int iconified) {
  WindowEvents& e = events_of(w);
  if (e.iconify) e.iconify(w, iconified);
  ++e.count;
}

}  // namespace

FrameInput feed_next_frame(GLFWwindow* window, WindowEvents& events) {
  FrameInput input;
  events.pointer_at_transition.reset();
  if (events.frames_since_release < kFramesBeforePressAfterRelease) ++events.frames_since_release;
  const bool press_waits = !events.queue.empty() &&
                           events.queue.front().kind == InputEvent::Kind::MouseButton &&
                           events.queue.front().action == InputEvent::Action::Press &&
                           events.frames_since_release < kFramesBeforePressAfterRelease;
  if (press_waits) return input;
  const std::size_t n = ui::events_for_next_frame(events.queue);
  for (std::size_t i = 0; i < n; ++i) {
    const InputEvent& q = events.queue[i];
    const bool pressed = q.action != InputEvent::Action::Release;
    switch (q.kind) {
      case InputEvent::Kind::Key:
        if (events.key) events.key(window, q.code, q.scancode, glfw_action_of(q.action), q.mods);
        if (q.code == GLFW_KEY_BACKSPACE && pressed) input.backspace_pressed = true;
        break;
      case InputEvent::Kind::MouseButton:
        if (events.mouse_button)
          events.mouse_button(window, q.code, glfw_action_of(q.action), q.mods);
        if (q.code >= 0 && q.code < static_cast<int>(std::size(events.buttons_down)))
          events.buttons_down[q.code] = pressed;
        events.pointer_at_transition =
            ImVec2(static_cast<float>(q.x), static_cast<float>(q.y));
        if (!pressed) events.frames_since_release = 0;
        if (q.code == GLFW_MOUSE_BUTTON_4 && q.action == InputEvent::Action::Press)
          input.back_button_pressed = true;
        break;
      case InputEvent::Kind::Character:
        if (events.character) events.character(window, static_cast<unsigned int>(q.code));
        break;
    }
  }
  events.queue.erase(events.queue.begin(), events.queue.begin() + static_cast<std::ptrdiff_t>(n));
  return input;
}

void apply_buttons(const WindowEvents& events) {
  ImGuiIO& io = ImGui::GetIO();
  for (std::size_t b = 0; b < std::size(events.buttons_down); ++b)
    io.MouseDown[b] = events.buttons_down[b];
  if (events.pointer_at_transition) io.MousePos = *events.pointer_at_transition;
}

void install_event_callbacks(GLFWwindow* window, WindowEvents& events) {
  glfwSetWindowUserPointer(window, &events);
  events.key = glfwSetKeyCallback(window, on_key);
  events.character = glfwSetCharCallback(window, on_char);
  events.mouse_button = glfwSetMouseButtonCallback(window, on_mouse_button);
  events.cursor_pos = glfwSetCursorPosCallback(window, on_cursor_pos);
  events.cursor_enter = glfwSetCursorEnterCallback(window, on_cursor_enter);
  events.scroll = glfwSetScrollCallback(window, on_scroll);
  events.focus = glfwSetWindowFocusCallback(window, on_focus);
  events.size = glfwSetWindowSizeCallback(window, on_size);
  events.framebuffer_size = glfwSetFramebufferSizeCallback(window, on_framebuffer_size);
  events.refresh = glfwSetWindowRefreshCallback(window, on_refresh);
  events.iconify = glfwSetWindowIconifyCallback(window, on_iconify);
}

void remove_event_callbacks(GLFWwindow* window, const WindowEvents& events) {
  glfwSetKeyCallback(window, events.key);
  glfwSetCharCallback(window, events.character);
  glfwSetMouseButtonCallback(window, events.mouse_button);
  glfwSetCursorPosCallback(window, events.cursor_pos);
  glfwSetCursorEnterCallback(window, events.cursor_enter);
  glfwSetScrollCallback(window, events.scroll);
  glfwSetWindowFocusCallback(window, events.focus);
  glfwSetWindowSizeCallback(window, events.size);
  glfwSetFramebufferSizeCallback(window, events.framebuffer_size);
  glfwSetWindowRefreshCallback(window, events.refresh);
  glfwSetWindowIconifyCallback(window, events.iconify);
  glfwSetWindowUserPointer(window, nullptr);
}

}  // namespace app::shell
