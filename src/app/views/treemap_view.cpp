// The treemap pass: paints the cached tiles of the folder on view, growing
// them out of the click that entered the folder (or the chart's centre)
// while the entry animation runs, then labels them and outlines the tile
// under the pointer and the one hovered in the side list.
//
// Tiles come in layout order (a folder before what lies inside it), so a
// child's fill covers its parent's and the deepest tile under the pointer is
// the last one that contains it.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/interface_texts.hpp"
#include "app/ui/lanes.hpp"
#include "app/ui/painter.hpp"
#include "app/ui/text.hpp"
#include "app/views/chart_parts.hpp"
#include "app/views/views.hpp"

namespace app::views {
namespace {

constexpr float kGrowSpeed = 1.4f;           // per unit of progress
constexpr float kGrowDelayPerLevel = 0.08f;  // of progress, per level below the first
constexpr int kGrowDelayLevels = 6;          // depths from 6 on start together

constexpr float kFolderRadiusPt = 3.0f;
constexpr float kFileRadiusPt = 2.0f;
constexpr float kFileInsetPt = 0.6f;
constexpr float kFileInsetMinPt = 4.0f;  // only tiles wider and taller than this are inset

constexpr float kHeaderPt = ui::kTileHeaderPt;
constexpr float kFileNamePt = ui::kSmallPt;
constexpr float kFileSizePt = ui::kTileSizePt;
constexpr float kFileNameMinWidthPt = 58.0f;
constexpr float kFileNameMinHeightPt = 20.0f;
constexpr float kFileSizeMinHeightPt = 38.0f;

// Where the texts sit inside a tile, from its top-left corner; the clip keeps
// them off the tile's edges.
constexpr float kHeaderClipInsetPt = 4.0f;  // left and right
constexpr float kHeaderLeftPt = 6.0f;
constexpr float kHeaderTopPt = 2.0f;
constexpr float kFileClipInsetPt = 3.0f;  // all sides
constexpr float kFileTextLeftPt = 5.0f;
constexpr float kFileNameTopPt = 3.0f;
constexpr float kFileSizeTopPt = 19.0f;  // the line below the name

constexpr float kHeaderSaturation = 0.35f;
constexpr float kHeaderTintToText = 0.4f;  // of the way toward the text colour

constexpr float kListOutlineRadiusPt = 3.0f;
constexpr float kListOutlineWidthPt = 2.5f;
constexpr float kHoverOutlineRadiusPt = 2.0f;
constexpr float kHoverOutlineWidthPt = 2.0f;

constexpr int kMemoSlotBits = 12;
constexpr std::size_t kNodePrefetchTiles = 16;  // how far ahead Heat asks for nodes

// Vertex room asked for before a tile: its fill (two vertices per outline
// point, at most 13 arc samples per corner), plus at most four vertices (one
// glyph) per byte of its texts; an outline takes four per point.
constexpr unsigned kMaxOutlinePoints = 4 * 13;
constexpr unsigned kMaxFillVertices = 2 * kMaxOutlinePoints;
constexpr unsigned kOutlineVertices = 4 * kMaxOutlinePoints;

std::uint8_t tint(std::uint8_t c, float target) {
  const float v = static_cast<float>(c) + (target - static_cast<float>(c)) * kHeaderTintToText;
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

ImVec2 toward(ImVec2 origin, ImVec2 corner, float s) {
  return ImVec2(origin.x + (corner.x - origin.x) * s, origin.y + (corner.y - origin.y) * s);
}

// A tile's rectangle as drawn this frame.
struct Corners {
  ImVec2 a{}, b{};  // top left, bottom right
};

bool contains(const Corners& c, ImVec2 p) {
  return c.a.x <= p.x && p.x <= c.b.x && c.a.y <= p.y && p.y <= c.b.y;
}

// Where the tile is drawn this frame: its place once settled; while the
// chart enters, grown out of origin, each level starting a little after the
// one above; none before its level has started.
std::optional<Corners> tile_corners(const layout::TreemapTile& tile, const ChartFrame& f,
                                    bool settled, ImVec2 origin) {
  Corners c{ImVec2(tile.x0, tile.y0), ImVec2(tile.x1, tile.y1)};
  if (settled) return c;
  const int level = std::min<int>(tile.depth, kGrowDelayLevels) - 1;
  const float e = std::clamp(
      kGrowSpeed * f.progress - kGrowDelayPerLevel * static_cast<float>(level), 0.0f, 1.0f);
  if (e <= 0.0f) return std::nullopt;
  const float s = ease_out_back(e);
  c.a = toward(origin, c.a, s);
  c.b = toward(origin, c.b, s);
  return c;
}

// Heat reads every tile's node, in layout order rather than node order: ask
// for the node a few tiles ahead of tile i.
void prefetch_node_ahead(const scan::NodeTree& nodes, const std::vector<layout::TreemapTile>& tiles,
                         std::size_t i) {
  if (i + kNodePrefetchTiles >= tiles.size()) return;
  const scan::NodeIndex ahead = tiles[i + kNodePrefetchTiles].node;
  if (ahead < nodes.size()) ui::prefetch(nodes.items.data() + ahead);
}

void folder_header(ColorMode mode, const layout::TreemapTile& tile, ImDrawList* painter, ImVec2 a,
                   ImVec2 b, const std::string& text) {
  const ImVec4 clip(a.x + kHeaderClipInsetPt, a.y, b.x - kHeaderClipInsetPt, b.y);
  ui::draw_text(painter, kHeaderPt, ImVec2(a.x + kHeaderLeftPt, a.y + kHeaderTopPt),
                folder_header_color(mode, tile.color_key), text, &clip);
}

// The texts a tile shows once the chart has settled (none while it grows).
struct TileTexts {
  bool shown = false;
  std::string first;   // folder header, or file name
  std::string second;  // file size; empty: none
  std::size_t bytes() const { return first.size() + second.size(); }
};

TileTexts tile_texts(const scan::Node& node, const layout::TreemapTile& tile, ImVec2 a, ImVec2 b) {
  TileTexts t;
  if (tile.is_dir) {
    t.shown = tile.show_label;
    if (t.shown)
      t.first = ui::fill_text(ui::texts::kNameAndSize, {ui::one_line(scan::node_name(node)),
                                                        layout::format_size(node.size)});
    return t;
  }
  const float w = b.x - a.x;
  const float h = b.y - a.y;
  if (!(w > kFileNameMinWidthPt && h > kFileNameMinHeightPt)) return t;
  t.shown = true;
  t.first = ui::one_line(scan::node_name(node));
  if (h > kFileSizeMinHeightPt) t.second = layout::format_size(node.size);
  return t;
}

// A label threshold may be passed: worth looking the node up for texts.
bool may_show_texts(const layout::TreemapTile& tile, ImVec2 a, ImVec2 b) {
  if (tile.is_dir) return tile.show_label;
  return b.x - a.x > kFileNameMinWidthPt && b.y - a.y > kFileNameMinHeightPt;
}

void file_texts(ImDrawList* painter, ImVec2 a, ImVec2 b, const TileTexts& texts) {
  const ImVec4 clip(a.x + kFileClipInsetPt, a.y + kFileClipInsetPt, b.x - kFileClipInsetPt,
                    b.y - kFileClipInsetPt);
  ui::draw_text(painter, kFileNamePt, ImVec2(a.x + kFileTextLeftPt, a.y + kFileNameTopPt),
                ui::kPanelFill, texts.first, &clip);
  if (!texts.second.empty())
    ui::draw_text(painter, kFileSizePt, ImVec2(a.x + kFileTextLeftPt, a.y + kFileSizeTopPt),
                  ui::kPanelFill, texts.second, &clip);
}

// One tile's fill and texts: a folder over its whole rectangle, a file inset
// when it is large enough to show the gap.
void paint_tile(ui::RoundedFillCache& fills, ImDrawList* painter, ColorMode mode,
                const layout::TreemapTile& tile, const Corners& c, ImU32 fill,
                const TileTexts& texts) {
  const ImVec2 a = c.a;
  const ImVec2 b = c.b;
  // A tile shrunk to a point would only add vertices on that point.
  const bool point = a.x == b.x && a.y == b.y;
  if (tile.is_dir) {
    if (!point) ui::fill_rounded_rect(fills, painter, a, b, fill, kFolderRadiusPt);
    if (texts.shown) folder_header(mode, tile, painter, a, b, texts.first);
    return;
  }
  const float w = b.x - a.x;
  const float h = b.y - a.y;
  if (w > kFileInsetMinPt && h > kFileInsetMinPt) {
    ui::fill_rounded_rect(fills, painter, ImVec2(a.x + kFileInsetPt, a.y + kFileInsetPt),
                          ImVec2(b.x - kFileInsetPt, b.y - kFileInsetPt), fill, kFileRadiusPt);
  } else if (!point) {
    ui::fill_rounded_rect(fills, painter, a, b, fill, kFileRadiusPt);
  }
  if (texts.shown) file_texts(painter, a, b, texts);
}

}  // namespace

ui::Rgba folder_header_color(ColorMode mode, std::uint16_t color_key) {
  if (mode == ColorMode::Heat) return ui::kText;
  const layout::Color hue =
      layout::hsv_color(layout::branch_hue(color_key), kHeaderSaturation, 1.0f);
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

ImU32 tile_fill_color(TileColorMemo& memo, ColorMode mode, const layout::TreemapTile& tile,
                      const scan::Node& node, double root_size) {
  static_assert(TileColorMemo::kSlots == std::size_t{1} << kMemoSlotBits);
  // The key node_color exports for these arguments: equal keys, equal colours.
  // Branch colours ignore the size share, so the node itself is not read.
  const bool heat = mode != ColorMode::Branch;
  const std::uint32_t key =
      heat ? layout::heat_color_key(layout::heat_steps(), tile.depth, tile.is_dir, tile.node,
                                    static_cast<double>(node.size) / root_size)
           : layout::branch_color_key(tile.color_key, tile.depth, tile.is_dir, tile.node);
  const std::uint32_t packed = key + 1;
  const std::size_t slot = (packed * layout::kFibonacciHash) >> (32 - kMemoSlotBits);
  if (memo.inputs[slot] != packed) {
    memo.inputs[slot] = packed;
    memo.colors[slot] = ui::imgui_color(
        ui::from_layout(heat ? layout::heat_key_color(layout::heat_steps(), ViewMode::Treemap, key)
                             : layout::branch_key_color(ViewMode::Treemap, key)));
  }
  return memo.colors[slot];
}

ChartHit treemap_pass(const App& app, const ChartFrame& f) {
  const scan::NodeTree& nodes = app.result->nodes;
  ImDrawList* painter = f.painter;
  // Without vertex offsets one draw list holds 65,536 vertices at most: go
  // on in the next painter before a tile could pass that.
  auto make_room = [&](unsigned vertices) {
    painter = ui::painter_with_room(f.next_painter, painter, vertices);
  };

  const ImVec2 centre((f.chart_min.x + f.chart_max.x) / 2.0f,
                      (f.chart_min.y + f.chart_max.y) / 2.0f);
  const ImVec2 origin = app.zoom_origin ? ImVec2(app.zoom_origin->x, app.zoom_origin->y) : centre;
  const bool settled = f.progress == 1.0f;

  const layout::TreemapTile* hovered = nullptr;
  std::optional<Corners> list_rect;
  ui::RoundedFillCache fills;
  TileColorMemo colors;

  const bool reads_nodes = app.color_mode != ColorMode::Branch;
  const std::vector<layout::TreemapTile>& tiles = app.treemap_tiles;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const layout::TreemapTile& tile = tiles[i];
    if (reads_nodes) prefetch_node_ahead(nodes, tiles, i);
    const scan::Node& node = node_at(nodes, tile.node);  // read only for Heat and texts
    const std::optional<Corners> at = tile_corners(tile, f, settled, origin);
    if (!at) continue;

    const ImU32 fill = tile_fill_color(colors, app.color_mode, tile, node, f.root_size);
    TileTexts texts;
    if (settled && may_show_texts(tile, at->a, at->b)) texts = tile_texts(node, tile, at->a, at->b);
    make_room(kMaxFillVertices + ui::kVerticesPerTextByte * static_cast<unsigned>(texts.bytes()));
    paint_tile(fills, painter, app.color_mode, tile, *at, fill, texts);

    if (f.hover && contains(*at, *f.hover)) hovered = &tile;
    if (tile.depth == 1 && app.list_hover == tile.node) list_rect = at;
  }

  if (list_rect) {
    make_room(kOutlineVertices);
    outline_inside(painter, list_rect->a, list_rect->b, kListOutlineRadiusPt, kListOutlineWidthPt,
                   ui::kLightGold);
  }
  if (!hovered) return OffChart{};
  make_room(kOutlineVertices);
  outline_inside(painter, ImVec2(hovered->x0, hovered->y0), ImVec2(hovered->x1, hovered->y1),
                 kHoverOutlineRadiusPt, kHoverOutlineWidthPt, ui::kWhite);
  return OnNode{hovered->node};
}

}  // namespace app::views
