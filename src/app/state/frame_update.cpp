// One frame of the window: take over a finished scan, the back check, the
// four panels, the recorded action, the scripted screenshot.
#include <algorithm>

#include <imgui.h>

#include "app/app.hpp"
#include "app/panels/panels.hpp"
#include "app/ui/colors.hpp"
#include "app/ui/follow_up.hpp"
#include "app/ui/keyboard.hpp"
#include "app/ui/widgets.hpp"
#include "app/views/views.hpp"
#include "platform/paths.hpp"
#include "platform/shell_commands.hpp"

namespace app {
namespace {

constexpr float kBarMarginX = 10.0f;  // top and bottom panels, left and right
constexpr float kBarMinHeight = 20.0f;
constexpr float kSideMarginX = 8.0f;
constexpr float kSideInitialWidth = 300.0f;
constexpr float kSideMinWidth = 200.0f;
constexpr float kSideMaxWidth = 560.0f;
constexpr float kSeparatorWidth = 1.0f;
constexpr float kResizeGrip = 6.0f;  // width of the side panel's drag zone

constexpr const char* kTopPanel = "##top_panel";
constexpr const char* kSidePanel = "##side_panel";
constexpr const char* kMainView = "##main_view";
// The panels in the order Tab goes through them.
constexpr const char* kTabOrder[] = {kTopPanel, kSidePanel, kMainView};

constexpr ImGuiWindowFlags kPanelFlags =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
    ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing |
    ImGuiWindowFlags_NoScrollWithMouse;

// Begins a panel window at pos with the given size rule and fill.
void begin_panel(const char* id, ImVec2 pos, ImVec2 pivot, ImVec2 min_size, ImVec2 max_size,
                 ui::Rgba fill, ImVec2 padding, bool auto_height) {
  ImGui::SetNextWindowPos(pos, ImGuiCond_Always, pivot);
  ImGui::SetNextWindowSizeConstraints(min_size, max_size);
  if (!auto_height) ImGui::SetNextWindowSize(min_size);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ui::imgui_color(fill));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::Begin(id, nullptr, kPanelFlags | (auto_height ? ImGuiWindowFlags_AlwaysAutoResize : 0));
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor();
}

// The side panel's width: the toolkit keeps it in its per-window storage.
float& side_width_storage() {
  ImGuiStorage* st = ImGui::GetStateStorage();
  return *st->GetFloatRef(ImGui::GetID("side_panel_width"), kSideInitialWidth);
}

}  // namespace

std::optional<platform::NativeString> restart_scan_root(const App& app) {
  if (!app.result) return std::nullopt;
  return scan::native_root_path(*app.result);
}

void carry_out(App& app, UiAction& action, FrameRequests& requests, double now) {
  std::visit(
      [&](auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, action::Scan>) {
          app.start_scan(std::move(a.path));
        } else if constexpr (std::is_same_v<A, action::CancelScan>) {
          cancel_scan(app);
        } else if constexpr (std::is_same_v<A, action::EnterFolder>) {
          if (a.node == app.view_root) return;
          app.view_root = a.node;
          restart_chart(app, now, a.origin);
        } else if constexpr (std::is_same_v<A, action::GoUp>) {
          if (!app.result || app.view_root == 0) return;
          app.view_root = app.result->nodes[app.view_root].parent;
          restart_chart(app, now);
        } else if constexpr (std::is_same_v<A, action::RestartAsAdmin>) {
          if (platform::restart_elevated(restart_scan_root(app))) requests.close = true;
        }
      },
      action);
}

void App::update(const FrameInput& input, FrameRequests& requests) {
  const double now = ImGui::GetTime();
  const ui::ToolkitMoment start = ui::toolkit_moment();
  ui::begin_focus_frame();
  take_over_scan(*this, requests, now);

  ActionSlot action;
  if (result && !scan && (input.backspace_pressed || input.back_button_pressed))
    action = action::GoUp{};

  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const ImVec2 origin = vp->WorkPos;
  const ImVec2 size = vp->WorkSize;

  // Top panel: full width, as high as its content.
  begin_panel(kTopPanel, origin, ImVec2(0, 0), ImVec2(size.x, kBarMinHeight),
              ImVec2(size.x, size.y), ui::kBarFill, ImVec2(kBarMarginX, 0), true);
  draw_top_panel(*this, action);
  const float top_h = ImGui::GetWindowHeight();
  ImGui::End();
  ui::panel_edge(ImVec2(origin.x, origin.y + top_h),
                 ImVec2(origin.x + size.x, origin.y + top_h + kSeparatorWidth));

  // Bottom panel: anchored at the bottom edge.
  begin_panel("##bottom_panel", ImVec2(origin.x, origin.y + size.y), ImVec2(0, 1),
              ImVec2(size.x, kBarMinHeight), ImVec2(size.x, size.y), ui::kBarFill,
              ImVec2(kBarMarginX, 0), true);
  draw_bottom_panel(*this);
  const float bottom_h = ImGui::GetWindowHeight();
  ImGui::End();
  const float bottom_y = origin.y + size.y - bottom_h;
  ui::panel_edge(ImVec2(origin.x, bottom_y - kSeparatorWidth), ImVec2(origin.x + size.x, bottom_y));

  const float mid_top = origin.y + top_h + kSeparatorWidth;
  const float mid_h = std::max(0.0f, bottom_y - kSeparatorWidth - mid_top);
  float left = origin.x;
  bool side_shown = false;

  // The width kept is the user's; a window narrower than it (a window manager
  // that ignores the minimum size, a minimised window) narrows only what is drawn.
  const float side_width = std::clamp(side_width_storage(), kSideMinWidth,
                                      std::min(kSideMaxWidth, std::max(kSideMinWidth, size.x)));
  if (result && !scan) {
    const float width = side_width;
    begin_panel(kSidePanel, ImVec2(origin.x, mid_top), ImVec2(0, 0), ImVec2(width, mid_h),
                ImVec2(width, mid_h), ui::kPanelFill, ImVec2(kSideMarginX, 0), false);
    draw_side_panel(*this, action);
    ImGui::End();
    left = origin.x + width + kSeparatorWidth;
    ui::panel_edge(ImVec2(left - kSeparatorWidth, mid_top), ImVec2(left, mid_top + mid_h));
    side_shown = true;
  } else {
    list_hover.reset();
  }

  begin_panel(kMainView, ImVec2(left, mid_top), ImVec2(0, 0),
              ImVec2(std::max(0.0f, origin.x + size.x - left), mid_h),
              ImVec2(std::max(0.0f, origin.x + size.x - left), mid_h), ui::kPanelFill, ImVec2(0, 0),
              false);
  draw_main_view(*this, action, requests);
  ImGui::End();

  if (side_shown) {
    // The drag zone on the panel's inner edge, on a window of its own (added
    // last, so that it lies above both neighbours).
    float& width = side_width_storage();
    ImGui::SetNextWindowPos(ImVec2(left - kResizeGrip * 0.5f, mid_top));
    ImGui::SetNextWindowSize(ImVec2(kResizeGrip, mid_h));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("##side_resize", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoFocusOnAppearing);
    ImGui::PopStyleVar();
    ImGui::InvisibleButton("##grip", ImVec2(kResizeGrip, std::max(1.0f, mid_h)));
    if (ImGui::IsItemHovered() || ImGui::IsItemActive())
      ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    if (ImGui::IsItemActive())
      width = std::clamp(side_width + ImGui::GetIO().MouseDelta.x, kSideMinWidth, kSideMaxWidth);
    ImGui::End();
  }

  ui::end_focus_frame(kTabOrder);
  // What the action changed is drawn by the next frame, which input may not
  // bring (a click whose release came in the frame after its press).
  if (action) {
    carry_out(*this, *action, requests, now);
    requests.repaint_now();
  }
  if (ui::toolkit_owes_frame(start)) requests.repaint_now();
  screenshot_step(*this, requests, now);
}

}  // namespace app
