// The display scale. The interface's sizes are logical points; at the
// content scale s that the system gives the window (its DPI setting), a point
// is s pixels. ImGui works in points: its display size and pointer are in
// points, and the renderer draws s framebuffer pixels per point.
#pragma once

#include <GLFW/glfw3.h>
#include <imgui.h>

namespace app::shell {

// Pixels per point of the window (GLFW's content scale); 1 when the system
// gives none.
float pixels_per_point(GLFWwindow* window);

// A size in points as window coordinates (pixels on Windows and X11, points
// where the system scales windows itself).
int points_to_window(GLFWwindow* window, int points, float pixels_per_point);

// After the backend's new frame, which speaks window coordinates: ImGui's
// display size and pointer in points, and the framebuffer's pixels per point.
void use_points(ImGuiIO& io, GLFWwindow* window, float pixels_per_point);

}  // namespace app::shell
