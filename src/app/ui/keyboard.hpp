// Keyboard focus over the widgets: Tab and Shift+Tab move it from widget to
// widget and on into the next panel, the arrow keys move it within a panel,
// Enter or Space activate the focused widget, Escape closes an open pop-up.
// The focused widget is drawn in the active look. Backspace is left to the
// application (it goes up a level).
#pragma once

#include <span>

#include <imgui.h>

namespace app::ui {

// Turns keyboard focus on (once, after the context is made).
void enable_keyboard(ImGuiIO& io);

// Every frame after the platform backend's new frame and before
// ImGui::NewFrame: Enter activates like Space.
void begin_keyboard_frame(ImGuiIO& io);

// After ImGui::NewFrame, before the first widget: Tab moves from the focused
// widget (not back to the first one, as ImGui's Tab does).
void begin_focus_frame();

// After the last widget: a Tab past a panel's last widget (a Shift+Tab before
// its first) goes on in the next (previous) panel of panels, the root windows
// by name in Tab order; the first Tab focuses the first widget of them.
void end_focus_frame(std::span<const char* const> panels);

// Adds the rectangle [min, max] of the current window as an item that takes
// keyboard focus (ImGui::ItemAdd with a Tab stop). False when it is clipped.
bool add_focusable_item(ImVec2 min, ImVec2 max, ImGuiID id);

// True while the widget holds keyboard focus and focus is shown (it was moved
// by the keyboard, not by a click).
bool has_keyboard_focus(ImGuiID id);

}  // namespace app::ui
