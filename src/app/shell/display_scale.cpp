/*
 * Translates between three units: logical points, window coordinates and framebuffer pixels.
 * pixels_per_point reads GLFW's content scale, and pixels_per_window_unit compares the framebuffer
 * size with the window size. points_to_window and use_points combine both ratios. use_points must
 * run after the backend's new frame, because it rescales the pointer that the backend has just
 * set.
 */
#include "app/shell/display_scale.hpp"

#include <cmath>

namespace app::shell {
namespace {

// Framebuffer pixels per window coordinate: 1 on Windows and X11.
float pixels_per_window_unit(GLFWwindow* window) {
  int width = 0, height = 0, fb_width = 0, fb_height = 0;
  glfwGetWindowSize(window, &width, &height);
  glfwGetFramebufferSize(window, &fb_width, &fb_height);
  // Example: a 1280-wide window with a 2560-wide framebuffer gives 2. A zero width, as when the
  // window is minimised, gives 1.
  return width > 0 && fb_width > 0 ? static_cast<float>(fb_width) / static_cast<float>(width)
                                   : 1.0f;
}

}  // namespace

float pixels_per_point(GLFWwindow* window) {
  float x = 1.0f, y = 1.0f;
  glfwGetWindowContentScale(window, &x, &y);
  // A zero, negative or non-finite scale counts as 1.
  return x > 0.0f && std::isfinite(x) ? x : 1.0f;
}

int points_to_window(GLFWwindow* window, int points, float pixels_per_point) {
  // Example: 900 points at scale 1.5 with a ratio of 1 gives 1350 window units; at scale 2 with a
  // ratio of 2 it gives 900.
  return static_cast<int>(
      std::lround(static_cast<float>(points) * pixels_per_point / pixels_per_window_unit(window)));
}

void use_points(ImGuiIO& io, GLFWwindow* window, float pixels_per_point) {
  int fb_width = 0, fb_height = 0;
  glfwGetFramebufferSize(window, &fb_width, &fb_height);
  // Example: a ratio of 1 at scale 1.5 gives about 0.667, so a pointer at 300 window units lands
  // at 200 points.
  const float points_per_unit = pixels_per_window_unit(window) / pixels_per_point;
  io.DisplaySize = ImVec2(static_cast<float>(fb_width) / pixels_per_point,
                          static_cast<float>(fb_height) / pixels_per_point);
  io.DisplayFramebufferScale = ImVec2(pixels_per_point, pixels_per_point);
  // An invalid position, meaning no pointer, is left as ImGui's marker.
  if (ImGui::IsMousePosValid(&io.MousePos))
    io.MousePos = ImVec2(io.MousePos.x * points_per_unit, io.MousePos.y * points_per_unit);
}

}  // namespace app::shell
