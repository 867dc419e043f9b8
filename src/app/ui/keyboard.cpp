// Keyboard focus over ImGui 1.86's navigation. ImGui's own Tab reaches text
// fields only and starts again at the first one whenever nothing is being
// edited; here every widget that takes focus is a Tab stop (added as
// "inputable", which for a button moves focus without pressing it), Tab goes
// on from the focused widget, and the panels (separate ImGui windows) are
// joined into one Tab order. Each panel's first and last stop of the frame
// are kept in its window's storage for the step from one panel to the next.
#include "app/ui/keyboard.hpp"

#include <imgui_internal.h>

namespace app::ui {
namespace {

struct StopKeys {
  ImGuiID frame, first, first_window, last, last_window;
};

const StopKeys& stop_keys() {
  static const StopKeys keys{ImHashStr("##tab_stops_frame"), ImHashStr("##tab_stop_first"),
                             ImHashStr("##tab_stop_first_window"), ImHashStr("##tab_stop_last"),
                             ImHashStr("##tab_stop_last_window")};
  return keys;
}

bool tab_pressed() {
  const ImGuiIO& io = ImGui::GetIO();
  return ImGui::IsKeyPressedMap(ImGuiKey_Tab) && !io.KeyCtrl && !io.KeyAlt;
}

void show_focus() {
  ImGuiContext& g = *GImGui;
  g.NavDisableHighlight = false;
  g.NavDisableMouseHover = true;
}

// Focus on the first (or last) stop the panel had this frame; false when it had none.
bool focus_panel(ImGuiWindow* panel, bool first) {
  ImGuiContext& g = *GImGui;
  const StopKeys& k = stop_keys();
  ImGuiStorage& st = panel->StateStorage;
  if (!panel->Active || st.GetInt(k.frame, -1) != g.FrameCount) return false;
  const auto id = static_cast<ImGuiID>(st.GetInt(first ? k.first : k.last));
  ImGuiWindow* window = ImGui::FindWindowByID(
      static_cast<ImGuiID>(st.GetInt(first ? k.first_window : k.last_window)));
  if (id == 0 || !window) return false;
  ImGui::NavMoveRequestCancel();
  ImGui::FocusWindow(window);
  ImGui::SetFocusID(id, window);
  show_focus();
  return true;
}

}  // namespace

void enable_keyboard(ImGuiIO& io) { io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard; }

void begin_keyboard_frame(ImGuiIO& io) {
  const auto down = [&](ImGuiKey key) {
    return io.KeyMap[key] >= 0 && io.KeysDown[io.KeyMap[key]];
  };
  if (down(ImGuiKey_Enter) || down(ImGuiKey_KeyPadEnter))
    io.NavInputs[ImGuiNavInput_Activate] = 1.0f;
}

void begin_focus_frame() {
  ImGuiContext& g = *GImGui;
  if (!tab_pressed()) return;
  show_focus();
  if (g.NavMoveSubmitted && (g.NavMoveFlags & ImGuiNavMoveFlags_Tabbing) && g.NavTabbingDir == 0 &&
      g.NavId != 0)
    g.NavTabbingDir = +1;
}

void end_focus_frame(std::span<const char* const> panels) {
  ImGuiContext& g = *GImGui;
  if (!tab_pressed()) return;
  const int n = static_cast<int>(panels.size());
  int at = -1;
  for (int i = 0; g.NavWindow && i < n; ++i)
    if (g.NavWindow->RootWindow == ImGui::FindWindowByName(panels[static_cast<std::size_t>(i)]))
      at = i;
  if (at < 0) {
    // Tab stays in a pop-up; from nowhere (or a window outside the order)
    // it starts at the first panel that has a stop.
    if (g.NavWindow && (g.NavWindow->RootWindow->Flags & ImGuiWindowFlags_Popup)) return;
    for (int i = 0; i < n; ++i)
      if (ImGuiWindow* w = ImGui::FindWindowByName(panels[static_cast<std::size_t>(i)]);
          w && focus_panel(w, true))
        return;
    return;
  }
  if (!g.NavMoveSubmitted || !(g.NavMoveFlags & ImGuiNavMoveFlags_Tabbing)) return;
  // The focused widget is gone (a row of the folder left): on from the
  // panel's first stop.
  if (g.NavTabbingDir > 0 && !g.NavIdIsAlive && g.NavMoveResultLocal.ID == 0) g.NavTabbingDir = 0;
  const bool past_last =
      g.NavTabbingDir > 0 && g.NavTabbingCounter == 1 && g.NavMoveResultLocal.ID == 0;
  const bool before_first = g.NavTabbingDir < 0 && g.NavIdIsAlive && g.NavMoveScoringItems;
  const bool empty = g.NavTabbingResultFirst.ID == 0 && g.NavMoveResultLocal.ID == 0;
  if (!past_last && !before_first && !empty) return;
  const int step = g.NavTabbingDir < 0 ? -1 : +1;
  for (int k = 1; k <= n; ++k) {
    ImGuiWindow* w =
        ImGui::FindWindowByName(panels[static_cast<std::size_t>(((at + step * k) % n + n) % n)]);
    if (w && focus_panel(w, step > 0)) return;
  }
}

bool add_focusable_item(ImVec2 min, ImVec2 max, ImGuiID id) {
  if (!ImGui::ItemAdd(ImRect(min, max), id, nullptr, ImGuiItemFlags_Inputable)) return false;
  ImGuiContext& g = *GImGui;
  if (g.LastItemData.InFlags & ImGuiItemFlags_Disabled) return true;
  ImGuiWindow* window = g.CurrentWindow;
  ImGuiStorage& st = window->RootWindow->StateStorage;
  const StopKeys& k = stop_keys();
  if (st.GetInt(k.frame, -1) != g.FrameCount) {
    st.SetInt(k.frame, g.FrameCount);
    st.SetInt(k.first, static_cast<int>(id));
    st.SetInt(k.first_window, static_cast<int>(window->ID));
  }
  st.SetInt(k.last, static_cast<int>(id));
  st.SetInt(k.last_window, static_cast<int>(window->ID));
  return true;
}

bool has_keyboard_focus(ImGuiID id) {
  const ImGuiContext& g = *GImGui;
  return id != 0 && g.NavId == id && !g.NavDisableHighlight;
}

}  // namespace app::ui
