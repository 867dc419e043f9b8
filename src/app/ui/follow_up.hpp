// Frames the toolkit still owes: what a frame changed that only a later frame
// shows. A pop-up opened in a frame is hidden in that frame (ImGui sizes it
// first); one closed in a frame was still drawn in it; a move of keyboard
// focus is carried out at the start of the next frame; a widget pressed or
// released changes its look. The shell draws frames only on input or on
// request, so such a frame asks for the next one.
#pragma once

#include <imgui.h>

namespace app::ui {

// The toolkit's state at one moment of a frame.
struct ToolkitMoment {
  ImGuiID active = 0;   // the widget being pressed
  ImGuiID focused = 0;  // the widget holding keyboard focus
  ImGuiID focus_window = 0;
  ImGuiID top_popup = 0;  // the innermost open pop-up
  int popups = 0;         // open pop-ups
};

// Now (call right after ImGui::NewFrame).
ToolkitMoment toolkit_moment();

// True when the frame that began at `start` leaves something that only the
// next frame draws (call after the last widget).
bool toolkit_owes_frame(const ToolkitMoment& start);

}  // namespace app::ui
