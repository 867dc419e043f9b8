// The treemap pass: paints the cached tiles of the folder on view, growing
// them out of the click that entered the folder (or the chart's centre)
// while the entry animation runs, then labels them and outlines the tile
// under the pointer and the one hovered in the side list.
//
// Tiles come in layout order (a folder before what lies inside it), so a
// child's fill covers its parent's and the deepest tile under the pointer is
// the last one that contains it.
#include <algorithm>
#include <string>

#include "app/ui/text.hpp"
#include "app/views/views.hpp"

namespace app::views {
namespace {

constexpr float kGrowSpeed = 1.4f;          // per unit of t
constexpr float kGrowDelayPerLevel = 0.08f;  // of t, per level below the first
constexpr int kGrowDelayLevels = 6;          // depths from 6 on start together

constexpr float kFolderRadiusPt = 3.0f;
constexpr float kFileRadiusPt = 2.0f;
constexpr float kFileInsetPt = 0.6f;
constexpr float kFileInsetMinPt = 4.0f;  // only tiles wider and taller than this are inset

constexpr float kHeaderPt = 12.5f;
constexpr float kFileNamePt = 12.0f;
constexpr float kFileSizePt = 11.5f;
constexpr float kFileNameMinWidthPt = 58.0f;
constexpr float kFileNameMinHeightPt = 20.0f;
constexpr float kFileSizeMinHeightPt = 38.0f;

constexpr float kHeaderHue = 0.618034f;  // turns per colour key
constexpr float kHeaderHueBase = 0.02f;
constexpr float kHeaderSaturation = 0.35f;
constexpr float kHeaderTintToText = 0.4f;  // of the way toward the text colour

constexpr float kListOutlineRadiusPt = 3.0f;
constexpr float kListOutlineWidthPt = 2.5f;
constexpr float kHoverOutlineRadiusPt = 2.0f;
constexpr float kHoverOutlineWidthPt = 2.0f;

std::uint8_t tint(std::uint8_t c, float target) {
  const float v = static_cast<float>(c) + (target - static_cast<float>(c)) * kHeaderTintToText;
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

ImVec2 toward(ImVec2 origin, ImVec2 corner, float s) {
  return ImVec2(origin.x + (corner.x - origin.x) * s, origin.y + (corner.y - origin.y) * s);
}

void folder_header(const App& app, const scan::Node& node, const layout::TreemapTile& tile,
                   ImDrawList* painter, ImVec2 a, ImVec2 b) {
  const std::string text = std::string(scan::node_name(node)) + "　" + layout::format_size(node.size);
  const ImVec4 clip(a.x + 4.0f, a.y, b.x - 4.0f, b.y);
  ui::draw_text(painter, kHeaderPt, ImVec2(a.x + 6.0f, a.y + 2.0f),
                folder_header_color(app.color_mode, tile.color_key), text, &clip);
}

void file_texts(const scan::Node& node, ImDrawList* painter, ImVec2 a, ImVec2 b) {
  const float w = b.x - a.x;
  const float h = b.y - a.y;
  if (!(w > kFileNameMinWidthPt && h > kFileNameMinHeightPt)) return;
  const ImVec4 clip(a.x + 3.0f, a.y + 3.0f, b.x - 3.0f, b.y - 3.0f);
  ui::draw_text(painter, kFileNamePt, ImVec2(a.x + 5.0f, a.y + 3.0f), ui::kPanelFill,
                scan::node_name(node), &clip);
  if (h > kFileSizeMinHeightPt)
    ui::draw_text(painter, kFileSizePt, ImVec2(a.x + 5.0f, a.y + 19.0f), ui::kPanelFill,
                  layout::format_size(node.size), &clip);
}

}  // namespace

ui::Rgba folder_header_color(ColorMode mode, std::uint16_t color_key) {
  if (mode == ColorMode::Heat) return ui::kText;
  const layout::Color hue = layout::hsv_color(
      static_cast<float>(color_key) * kHeaderHue + kHeaderHueBase, kHeaderSaturation, 1.0f);
  return {tint(hue.r, ui::kText.r), tint(hue.g, ui::kText.g), tint(hue.b, ui::kText.b), 255};
}

scan::NodeIndex treemap_node_to_enter(const scan::NodeTree& nodes, scan::NodeIndex view_root,
                                      scan::NodeIndex node) {
  scan::NodeIndex n = node;
  while (n != view_root) {
    const scan::NodeIndex parent = node_at(nodes, n).parent;
    if (parent == view_root || parent == n) break;  // the root is its own parent
    n = parent;
  }
  return n;
}

ChartHit treemap_pass(const App& app, const ChartFrame& f) {
  const scan::NodeTree& nodes = app.result->nodes;
  ImDrawList* painter = f.painter;
  const ImVec2 centre((f.chart_min.x + f.chart_max.x) / 2.0f, (f.chart_min.y + f.chart_max.y) / 2.0f);
  const ImVec2 origin = app.zoom_origin ? ImVec2(app.zoom_origin->x, app.zoom_origin->y) : centre;
  const bool settled = f.t == 1.0f;

  const layout::TreemapTile* hovered = nullptr;
  std::optional<std::pair<ImVec2, ImVec2>> list_rect;

  for (const layout::TreemapTile& tile : app.treemap_tiles) {
    const scan::Node& node = node_at(nodes, tile.node);

    ImVec2 a(tile.x0, tile.y0);
    ImVec2 b(tile.x1, tile.y1);
    if (!settled) {
      const int level = std::min<int>(tile.depth, kGrowDelayLevels) - 1;
      const float e = std::clamp(kGrowSpeed * f.t - kGrowDelayPerLevel * static_cast<float>(level),
                                 0.0f, 1.0f);
      if (e <= 0.0f) continue;
      const float s = ease_out_back(e);
      a = toward(origin, a, s);
      b = toward(origin, b, s);
    }

    const ui::Rgba fill = ui::from_layout(
        layout::node_color(app.color_mode, ViewMode::Treemap, tile.color_key, tile.depth, tile.is_dir,
                           tile.node, static_cast<double>(node.size) / f.root_size));
    if (tile.is_dir) {
      painter->AddRectFilled(a, b, ui::imgui_color(fill), kFolderRadiusPt);
      if (settled && tile.show_label) folder_header(app, node, tile, painter, a, b);
    } else {
      const float w = b.x - a.x;
      const float h = b.y - a.y;
      if (w > kFileInsetMinPt && h > kFileInsetMinPt) {
        painter->AddRectFilled(ImVec2(a.x + kFileInsetPt, a.y + kFileInsetPt),
                               ImVec2(b.x - kFileInsetPt, b.y - kFileInsetPt), ui::imgui_color(fill),
                               kFileRadiusPt);
      } else {
        painter->AddRectFilled(a, b, ui::imgui_color(fill), kFileRadiusPt);
      }
      if (settled) file_texts(node, painter, a, b);
    }

    if (f.hover && a.x <= f.hover->x && f.hover->x <= b.x && a.y <= f.hover->y && f.hover->y <= b.y)
      hovered = &tile;
    if (tile.depth == 1 && app.list_hover == tile.node) list_rect.emplace(a, b);
  }

  if (list_rect)
    outline_inside(painter, list_rect->first, list_rect->second, kListOutlineRadiusPt,
                   kListOutlineWidthPt, ui::kLightGold);
  if (!hovered) return OffChart{};
  outline_inside(painter, ImVec2(hovered->x0, hovered->y0), ImVec2(hovered->x1, hovered->y1),
                 kHoverOutlineRadiusPt, kHoverOutlineWidthPt, ui::kWhite);
  return OnNode{hovered->node};
}

}  // namespace app::views
