// The central view: one of four screens each frame (welcome, scan progress,
// empty folder, chart), and for the chart the layout cache, the entry
// animation's clock, the pointer, the tooltip, clicks and the context menu.
//
// The whole view is one interactive region; the chart passes only paint
// (views/), so the region stays the last item for the context menu. Clicks
// become the frame's action, carried out by App::update after all panels.
#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>

#include <imgui.h>

#include "app/app.hpp"
#include "app/panels/panels.hpp"
#include "app/ui/interface_texts.hpp"
#include "app/ui/painter.hpp"
#include "app/ui/text.hpp"
#include "app/ui/widgets.hpp"
#include "app/views/views.hpp"
#include "platform/system.hpp"

namespace app::views {
namespace {

constexpr float kChartInsetPt = 8.0f;           // chart rectangle inside the view
constexpr float kCurrentFolderInsetPt = 30.0f;  // clip of the current-folder line

// Where the screens' pieces sit, from the view's centre (points down).
constexpr float kWelcomeLogoDownPt = -60.0f;
constexpr float kWelcomeTitleDownPt = 80.0f;
constexpr float kWelcomeLine1DownPt = 116.0f;
constexpr float kWelcomeLine2DownPt = 140.0f;
constexpr float kScanRefusedDownPt = 176.0f;
constexpr float kScanLogoDownPt = -90.0f;
constexpr float kScanTitleDownPt = 40.0f;
constexpr float kScanCountersDownPt = 74.0f;
constexpr float kScanFolderDownPt = 102.0f;
constexpr float kCancelTopDownPt = 134.0f;
constexpr float kCancelBottomDownPt = 166.0f;
constexpr float kCancelHalfWidthPt = 60.0f;

constexpr float kWelcomeLogoPhase = 0.37f;
constexpr float kWelcomeLogoOpacity = 0.55f;

using ui::texts::kCancelScan;
using ui::texts::kEmptyFolder;
using ui::texts::kWelcomeLine1;
using ui::texts::kWelcomeLine2;
using ui::texts::kWelcomeTitle;

// What every screen gets: the view rectangle and its painter.
struct View {
  ImVec2 min{}, max{};
  ImVec2 centre{};
  ImDrawList* painter = nullptr;
  ImVec4 clip{};
};

void welcome_screen(const View& v, bool scan_refused) {
  const ImVec2 c = v.centre;
  draw_logo(v.painter, ImVec2(c.x, c.y + kWelcomeLogoDownPt), kWelcomeLogoPhase,
            kWelcomeLogoOpacity);
  ui::draw_text_centred(v.painter, ui::kTitlePt, ImVec2(c.x, c.y + kWelcomeTitleDownPt), ui::kText,
                        kWelcomeTitle);
  ui::draw_text_centred(v.painter, ui::kBodyPt, ImVec2(c.x, c.y + kWelcomeLine1DownPt),
                        ui::kSecondaryText, kWelcomeLine1);
  ui::draw_text_centred(v.painter, ui::kBodyPt, ImVec2(c.x, c.y + kWelcomeLine2DownPt),
                        ui::kSecondaryText, kWelcomeLine2);
  if (scan_refused)
    ui::draw_text_centred(v.painter, ui::kBodyPt, ImVec2(c.x, c.y + kScanRefusedDownPt),
                          ui::kWarningText, ui::texts::kScanRefused);
}

void progress_screen(const App& app, const View& v, double now, ActionSlot& action) {
  const ImVec2 c = v.centre;
  scan::ScanShared& shared = *app.scan;
  // A start in the future counts as 0.
  const float elapsed = platform::seconds_of(Clock::now() - app.scan_started);

  draw_logo(v.painter, ImVec2(c.x, c.y + kScanLogoDownPt), static_cast<float>(now), 1.0f);
  ui::draw_text_centred(v.painter, ui::kTitlePt, ImVec2(c.x, c.y + kScanTitleDownPt), ui::kText,
                        ui::fill_text(ui::texts::kScanning, {app.root_path}));
  const std::string counters =
      ui::fill_text(ui::texts::kScanCounters, {layout::format_thousands(shared.files.load()),
                                               layout::format_size(shared.bytes.load()),
                                               layout::format_one_decimal(elapsed)});
  ui::draw_text_centred(v.painter, ui::kCounterPt, ImVec2(c.x, c.y + kScanCountersDownPt),
                        ui::kGold, counters);

  const std::string folder = scan::read_current_folder(shared);
  const ImVec4 clip(v.min.x + kCurrentFolderInsetPt, v.min.y + kCurrentFolderInsetPt,
                    v.max.x - kCurrentFolderInsetPt, v.max.y - kCurrentFolderInsetPt);
  ui::draw_text_centred(v.painter, ui::kSmallPt, ImVec2(c.x, c.y + kScanFolderDownPt),
                        ui::kSecondaryText, folder, &clip);

  if (ui::button_in_rect(kCancelScan, ImVec2(c.x - kCancelHalfWidthPt, c.y + kCancelTopDownPt),
                         ImVec2(c.x + kCancelHalfWidthPt, c.y + kCancelBottomDownPt)))
    action = action::CancelScan{};
}

void empty_screen(const View& v) {
  ui::draw_text_centred(v.painter, ui::kHeadingPt, v.centre, ui::kSecondaryText, kEmptyFolder);
}

// Lays the node on view out again unless the cache already holds it for this
// chart rectangle and chart kind. The entry animation is left alone.
void refresh_layout(App& app, ImVec2 chart_min, ImVec2 chart_max) {
  LayoutKey key;
  key.x = key_coordinate(chart_min.x);
  key.y = key_coordinate(chart_min.y);
  key.width = key_coordinate(chart_max.x - chart_min.x);
  key.height = key_coordinate(chart_max.y - chart_min.y);
  key.node = app.view_root;
  key.kind = app.view;

  const LayoutKey& held = app.layout_key;
  if (held.kind != kLayoutStale && held == key) return;

  app.layout_key = key;
  const scan::NodeTree& nodes = app.result->nodes;
  if (app.view == ViewMode::Ring) {
    std::vector<layout::RingSegment> segments;
    layout::layout_rings(nodes, app.view_root, 0.0f, layout::kFullTurnRad, 1, std::nullopt,
                         segments);
    app.ring_segments = std::move(segments);
    app.treemap_tiles.clear();  // its storage goes when the next treemap is moved in
  } else {
    std::vector<layout::TreemapTile> tiles;
    layout::layout_treemap(nodes, app.view_root, chart_min.x, chart_min.y, chart_max.x, chart_max.y,
                           1, std::nullopt, tiles);
    app.treemap_tiles = std::move(tiles);
    app.ring_segments.clear();
  }
}

// The view region's response for this frame.
struct Region {
  bool hovered = false;
  bool primary_click = false;
  bool secondary_click = false;
};

void chart_screen(App& app, const View& v, const Region& region, double now, ActionSlot& action,
                  FrameRequests& requests) {
  const ImVec2 chart_min(v.min.x + kChartInsetPt, v.min.y + kChartInsetPt);
  const ImVec2 chart_max(v.max.x - kChartInsetPt, v.max.y - kChartInsetPt);
  refresh_layout(app, chart_min, chart_max);

  const float t =
      static_cast<float>(std::clamp((now - app.anim_start) / kEntryAnimationSecs, 0.0, 1.0));
  if (t < 1.0f) requests.repaint_now();

  const scan::ScanResult& result = *app.result;
  ChartFrame frame;
  frame.painter = v.painter;
  frame.clip = v.clip;
  frame.chart_min = chart_min;
  frame.chart_max = chart_max;
  frame.progress = t;
  if (t == 1.0f && region.hovered && ImGui::IsMousePosValid())
    frame.hover = ImGui::GetIO().MousePos;
  frame.root_size = static_cast<double>(node_at(result.nodes, app.view_root).size);
  ui::OverflowPainters overflow{v.min, v.max, v.clip};
  frame.next_painter = [&overflow] { return ui::next_overflow(overflow); };

  const ChartHit hit =
      app.view == ViewMode::Ring ? ring_pass(app, frame) : treemap_pass(app, frame);
  ui::close_overflow(overflow);
  const OnNode* on_node = std::get_if<OnNode>(&hit);

  if (frame.hover && on_node)
    show_chart_tooltip(result, app.view_root, on_node->node, *frame.hover);

  if (region.primary_click) {
    if (std::holds_alternative<OnCentre>(hit)) {
      action = action::GoUp{};
    } else if (on_node) {
      const scan::NodeIndex enter =
          app.view == ViewMode::Ring
              ? ring_node_to_enter(result.nodes, on_node->node)
              : treemap_node_to_enter(result.nodes, app.view_root, on_node->node);
      if (node_at(result.nodes, enter).is_dir && enter != app.view_root) {
        std::optional<Point> origin;
        if (ImGui::IsMousePosValid())
          origin = Point{ImGui::GetIO().MousePos.x, ImGui::GetIO().MousePos.y};
        action = action::EnterFolder{origin, enter};
      }
    }
  }

  if (region.secondary_click) {
    if (on_node) {
      app.menu_target = on_node->node;
    } else {
      app.menu_target.reset();
    }
  }
}

}  // namespace

void draw_main_view(App& app, ActionSlot& action, FrameRequests& requests) {
  View v;
  v.min = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  v.max = ImVec2(v.min.x + avail.x, v.min.y + avail.y);
  v.centre = ImVec2((v.min.x + v.max.x) / 2.0f, (v.min.y + v.max.y) / 2.0f);

  // The whole view as one region. Overlap is allowed so that the progress
  // screen's cancel button, placed over it later, still gets the pointer.
  const bool pressed = ui::underlay_region(
      "##view_region", ImVec2(std::max(avail.x, 1.0f), std::max(avail.y, 1.0f)));
  Region region;
  region.hovered = ImGui::IsItemHovered();
  region.primary_click = pressed && ImGui::IsMouseReleased(ImGuiMouseButton_Left);
  // The same test the context menu opens on, so the target is set in its frame.
  region.secondary_click = ImGui::IsMouseReleased(ImGuiMouseButton_Right) &&
                           ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByPopup);

  v.painter = ImGui::GetWindowDrawList();
  v.painter->PushClipRect(v.min, v.max, true);
  const ImVec2 clip_min = v.painter->GetClipRectMin();
  const ImVec2 clip_max = v.painter->GetClipRectMax();
  v.clip = ImVec4(clip_min.x, clip_min.y, clip_max.x, clip_max.y);
  const double now = ImGui::GetTime();

  bool chart = false;
  if (app.scan) {
    progress_screen(app, v, now, action);
  } else if (!app.result) {
    welcome_screen(v, app.scan_refused);
  } else if (node_at(app.result->nodes, app.view_root).size == 0) {
    empty_screen(v);
  } else {
    chart_screen(app, v, region, now, action, requests);
    chart = true;
  }
  v.painter->PopClipRect();

  if (chart) panels::node_context_menu(*app.result, app.menu_target, app.view_root, action);
}

}  // namespace app::views
