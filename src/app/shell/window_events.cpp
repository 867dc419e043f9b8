// The shell's GLFW callbacks. ImGui 1.86 keeps no event queue, so a press and
// its release within one frame would be lost to App::update's back check:
// the presses are collected here instead, and every event is counted so that
// the loop knows whether a frame is due.
#include "app/shell/window_events.hpp"

namespace app::shell {
namespace {

WindowEvents& events_of(GLFWwindow* window) {
  return *static_cast<WindowEvents*>(glfwGetWindowUserPointer(window));
}

void on_key(GLFWwindow* window, int key, int scancode, int action, int mods) {
  WindowEvents& e = events_of(window);
  if (e.key) e.key(window, key, scancode, action, mods);
  if (key == GLFW_KEY_BACKSPACE && (action == GLFW_PRESS || action == GLFW_REPEAT)) e.input.backspace_pressed = true;
  ++e.count;
}

void on_mouse_button(GLFWwindow* window, int button, int action, int mods) {
  WindowEvents& e = events_of(window);
  if (e.mouse_button) e.mouse_button(window, button, action, mods);
  if (button == GLFW_MOUSE_BUTTON_4 && action == GLFW_PRESS) e.input.back_button_pressed = true;
  ++e.count;
}

// Events that only need a frame: pass them on and count them.
void on_char(GLFWwindow* w, unsigned int c) {
  WindowEvents& e = events_of(w);
  if (e.character) e.character(w, c);
  ++e.count;
}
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
