// One frame of the window: take over a finished scan, the back check, the
// four panels, the recorded action, the scripted screenshot.
#include <algorithm>

#include <imgui.h>

#include "app/panels/panels.hpp"
#include "app/state/state.hpp"
#include "app/ui/colors.hpp"
#include "app/ui/follow_up.hpp"
#include "app/ui/keyboard.hpp"
#include "app/ui/widgets.hpp"
#include "app/views/views.hpp"
#include "platform/paths.hpp"
#include "platform/shell_commands.hpp"

namespace app::state {
namespace {

constexpr float kBarMarginX = 10.0f;  // top and bottom panels, left and right
constexpr float kBarMinHeight = 20.0f;
constexpr float kSideMarginX = 8.0f;
constexpr float kSideInitialWidth = 300.0f;
constexpr float kSideMinWidth = 200.0f;
constexpr float kSideMaxWidth = 560.0f;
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

// The side panel's width: the toolkit keeps it in its per-window storage
// (of the window current outside every panel).
float& side_width_storage() {
  ImGuiStorage* st = ImGui::GetStateStorage();
  return *st->GetFloatRef(ImGui::GetID("side_panel_width"), kSideInitialWidth);
}

// Backspace or the mouse's back button, with a result on view and no scan
// running: GoUp.
ActionSlot back_action(const App& app, const FrameInput& input) {
  if (app.result && !app.scan && (input.backspace_pressed || input.back_button_pressed))
    return action::GoUp{};
  return std::nullopt;
}

// The window's work area, which the panels share out.
struct WorkArea {
  ImVec2 origin{};
  ImVec2 size{};
};

// The band between the top and bottom panels' edges.
struct MiddleBand {
  float top = 0;
  float height = 0;
};

// Top panel: full width, as high as its content, its edge below it. Returns
// the top of the middle band.
float top_panel(App& app, ActionSlot& action, const WorkArea& area) {
  const ImVec2 origin = area.origin;
  const ImVec2 size = area.size;
  begin_panel(kTopPanel, origin, ImVec2(0, 0), ImVec2(size.x, kBarMinHeight),
              ImVec2(size.x, size.y), ui::kBarFill, ImVec2(kBarMarginX, 0), true);
  panels::draw_top_panel(app, action);
  const float top_h = ImGui::GetWindowHeight();
  ImGui::End();
  ui::panel_edge(ImVec2(origin.x, origin.y + top_h),
                 ImVec2(origin.x + size.x, origin.y + top_h + ui::kSeparatorWidth));
  return origin.y + top_h + ui::kSeparatorWidth;
}

// Bottom panel: anchored at the bottom edge, its edge above it. Returns the
// panel's top.
float bottom_panel(const App& app, const WorkArea& area) {
  const ImVec2 origin = area.origin;
  const ImVec2 size = area.size;
  begin_panel("##bottom_panel", ImVec2(origin.x, origin.y + size.y), ImVec2(0, 1),
              ImVec2(size.x, kBarMinHeight), ImVec2(size.x, size.y), ui::kBarFill,
              ImVec2(kBarMarginX, 0), true);
  panels::draw_bottom_panel(app);
  const float bottom_h = ImGui::GetWindowHeight();
  ImGui::End();
  const float bottom_y = origin.y + size.y - bottom_h;
  ui::panel_edge(ImVec2(origin.x, bottom_y - ui::kSeparatorWidth),
                 ImVec2(origin.x + size.x, bottom_y));
  return bottom_y;
}

// The side panel's width as drawn. The width kept is the user's; a window
// narrower than it (a window manager that ignores the minimum size, a
// minimised window) narrows only what is drawn.
float drawn_side_width(const WorkArea& area) {
  return std::clamp(side_width_storage(), kSideMinWidth,
                    std::min(kSideMaxWidth, std::max(kSideMinWidth, area.size.x)));
}

// Side panel at the left edge of the band, its edge right of it. Returns the
// left of what is beside it.
float side_panel(App& app, ActionSlot& action, const WorkArea& area, const MiddleBand& band,
                 float width) {
  begin_panel(kSidePanel, ImVec2(area.origin.x, band.top), ImVec2(0, 0), ImVec2(width, band.height),
              ImVec2(width, band.height), ui::kPanelFill, ImVec2(kSideMarginX, 0), false);
  panels::draw_side_panel(app, action);
  ImGui::End();
  const float left = area.origin.x + width + ui::kSeparatorWidth;
  ui::panel_edge(ImVec2(left - ui::kSeparatorWidth, band.top),
                 ImVec2(left, band.top + band.height));
  return left;
}

// The main view: the rest of the band from left.
void main_view_panel(App& app, ActionSlot& action, FrameRequests& requests, const WorkArea& area,
                     const MiddleBand& band, float left) {
  const float width = std::max(0.0f, area.origin.x + area.size.x - left);
  begin_panel(kMainView, ImVec2(left, band.top), ImVec2(0, 0), ImVec2(width, band.height),
              ImVec2(width, band.height), ui::kPanelFill, ImVec2(0, 0), false);
  views::draw_main_view(app, action, requests);
  ImGui::End();
}

// The drag zone on the side panel's inner edge at left, on a window of its
// own (added last, so that it lies above both neighbours); dragging changes
// the width kept, starting from the width drawn.
void side_resize_grip(const MiddleBand& band, float left, float side_width) {
  float& width = side_width_storage();
  ImGui::SetNextWindowPos(ImVec2(left - kResizeGrip * 0.5f, band.top));
  ImGui::SetNextWindowSize(ImVec2(kResizeGrip, band.height));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::Begin("##side_resize", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                   ImGuiWindowFlags_NoFocusOnAppearing);
  ImGui::PopStyleVar();
  ImGui::InvisibleButton("##grip", ImVec2(kResizeGrip, std::max(1.0f, band.height)));
  if (ImGui::IsItemHovered() || ImGui::IsItemActive())
    ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
  if (ImGui::IsItemActive())
    width = std::clamp(side_width + ImGui::GetIO().MouseDelta.x, kSideMinWidth, kSideMaxWidth);
  ImGui::End();
}

// The four panels in their order: top, bottom, side (with a result on view
// and no scan running), main view, and the side panel's grip.
void draw_panels(App& app, ActionSlot& action, FrameRequests& requests) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const WorkArea area{vp->WorkPos, vp->WorkSize};
  MiddleBand band;
  band.top = top_panel(app, action, area);
  const float bottom_y = bottom_panel(app, area);
  band.height = std::max(0.0f, bottom_y - ui::kSeparatorWidth - band.top);

  const float side_width = drawn_side_width(area);
  const bool side_shown = app.result && !app.scan;
  float left = area.origin.x;
  if (side_shown) {
    left = side_panel(app, action, area, band, side_width);
  } else {
    app.list_hover.reset();
  }
  main_view_panel(app, action, requests, area, band, left);
  if (side_shown) side_resize_grip(band, left, side_width);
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

void update_frame(App& app, const FrameInput& input, FrameRequests& requests) {
  const double now = ImGui::GetTime();
  const ui::ToolkitMoment start = ui::toolkit_moment();
  ui::begin_focus_frame();
  take_over_scan(app, requests, now);
  ActionSlot action = back_action(app, input);
  draw_panels(app, action, requests);
  ui::end_focus_frame(kTabOrder);
  // What the action changed is drawn by the next frame, which input may not
  // bring (a click whose release came in the frame after its press).
  if (action) {
    carry_out(app, *action, requests, now);
    requests.repaint_now();
  }
  if (ui::toolkit_owes_frame(start)) requests.repaint_now();
  screenshot_step(app, requests, now);
}

}  // namespace app::state
