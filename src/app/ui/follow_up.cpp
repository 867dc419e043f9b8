#include "app/ui/follow_up.hpp"

#include <imgui_internal.h>

namespace app::ui {

ToolkitMoment toolkit_moment() {
  const ImGuiContext& g = *GImGui;
  ToolkitMoment m;
  m.active = g.ActiveId;
  m.focused = g.NavId;
  m.focus_window = g.NavWindow ? g.NavWindow->ID : 0;
  m.popups = g.OpenPopupStack.Size;
  m.top_popup = m.popups > 0 ? g.OpenPopupStack.back().PopupId : 0;
  return m;
}

bool toolkit_owes_frame(const ToolkitMoment& start) {
  const ImGuiContext& g = *GImGui;
  const ToolkitMoment now = toolkit_moment();
  if (now.active != start.active || now.focused != start.focused ||
      now.focus_window != start.focus_window || now.popups != start.popups ||
      now.top_popup != start.top_popup)
    return true;
  // Focus moves and activations asked for are carried out next frame.
  if (g.NavMoveSubmitted || g.NavInitRequest || g.NavNextActivateId != 0) return true;
  // A pop-up or tooltip hidden in its first frame is shown in the next (one
  // not drawn this frame, its owner out of sight, waits for input).
  for (const ImGuiPopupData& popup : g.OpenPopupStack)
    if (popup.Window && popup.Window->Active && popup.Window->Hidden) return true;
  for (const ImGuiWindow* w : g.Windows)
    if (w->Active && (w->Flags & ImGuiWindowFlags_Tooltip) && w->HiddenFramesCannotSkipItems > 0)
      return true;
  return false;
}

}  // namespace app::ui
