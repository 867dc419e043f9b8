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

#include <imgui_internal.h>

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

constexpr std::uint32_t kJitterHash = 0x9E3779B1u;  // node_color's jitter hash
constexpr std::uint8_t kDeepestShade = 7;           // deeper tiles are coloured like depth 7
constexpr int kMemoSlotBits = 12;
constexpr std::size_t kNodePrefetchTiles = 16;  // how far ahead Heat asks for nodes

// Vertex room asked for before a tile: its fill (two vertices per outline
// point, at most 13 arc samples per corner), plus at most four vertices (one
// glyph) per byte of its texts; an outline takes four per point.
constexpr unsigned kMaxOutlinePoints = 4 * 13;
constexpr unsigned kMaxFillVertices = 2 * kMaxOutlinePoints;
constexpr unsigned kOutlineVertices = 4 * kMaxOutlinePoints;

// ImGui's arc table: kArcSamples samples over the full turn.
constexpr int kArcSamples = IM_DRAWLIST_ARCFAST_SAMPLE_MAX;
constexpr int kQuarterSamples = kArcSamples / 4;
constexpr float kSegmentCountRoundUp = 0.999999f;  // ImGui's ceiling of a radius

std::uint8_t tint(std::uint8_t c, float target) {
  const float v = static_cast<float>(c) + (target - static_cast<float>(c)) * kHeaderTintToText;
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

ImVec2 toward(ImVec2 origin, ImVec2 corner, float s) {
  return ImVec2(origin.x + (corner.x - origin.x) * s, origin.y + (corner.y - origin.y) * s);
}

// The arc samples of one corner for a circle of `segments` segments, as
// ImGui's fast arc picks them over a quarter turn: an even step, the first
// one shortened when the quarter does not divide evenly, and the end sample.
void cache_arc(RoundedFillCache& cache, int segments) {
  int step = std::clamp(kArcSamples / segments, 1, kQuarterSamples);
  const int next_step = step;
  bool extra_end = false;
  if (step > 1) {
    const int overstep = kQuarterSamples % step;
    if (overstep > 0) {
      extra_end = true;
      step -= (step - overstep) / 2;
    }
  }
  cache.arc_samples = 0;
  for (int a = 0; a <= kQuarterSamples; a += step, step = next_step) cache.arc_offsets[cache.arc_samples++] = a;
  if (extra_end) cache.arc_offsets[cache.arc_samples++] = kQuarterSamples;
  cache.segments = segments;
}

// The indices of a smoothed convex fill of N points, from its first vertex:
// the inner fan, then per edge the two fringe triangles (inner vertices
// even, outer odd), in ImGui's order.
template <int N>
constexpr std::array<ImDrawIdx, 9 * N - 6> fill_pattern() {
  std::array<ImDrawIdx, 9 * N - 6> out{};
  std::size_t k = 0;
  auto put = [&](int v) { out[k++] = static_cast<ImDrawIdx>(v); };
  for (int i = 2; i < N; ++i) {
    put(0);
    put((i - 1) << 1);
    put(i << 1);
  }
  for (int i0 = N - 1, i1 = 0; i1 < N; i0 = i1++) {
    put(i1 << 1);
    put(i0 << 1);
    put((i0 << 1) + 1);
    put((i0 << 1) + 1);
    put((i1 << 1) + 1);
    put(i1 << 1);
  }
  return out;
}

// ImGui's edge normal: unit length unless the edge is empty.
void normalize_over_zero(float& x, float& y) {
  const float d2 = x * x + y * y;
  if (d2 > 0.0f) {
    const float inv_len = ImRsqrt(d2);
    x *= inv_len;
    y *= inv_len;
  }
}

// ImGui's corner normal: the averaged normals scaled by 1 / length², at most 100.
void fix_normal(float& x, float& y) {
  const float d2 = x * x + y * y;
  if (d2 > 0.000001f) {
    float inv_len2 = 1.0f / d2;
    if (inv_len2 > 100.0f) inv_len2 = 100.0f;
    x *= inv_len2;
    y *= inv_len2;
  }
}

// ImDrawList::AddConvexPolyFilled with smoothing, for the N points p.
template <int N>
void fill_smoothed(ImDrawList* list, const ImVec2 (&p)[N], ImU32 col) {
  static constexpr auto kPattern = fill_pattern<N>();
  const ImVec2 uv = list->_Data->TexUvWhitePixel;
  const float half_fringe = list->_FringeScale * 0.5f;
  const ImU32 col_trans = col & ~IM_COL32_A_MASK;
  constexpr int kVertices = 2 * N;
  list->PrimReserve(static_cast<int>(kPattern.size()), kVertices);

  const auto first = static_cast<ImDrawIdx>(list->_VtxCurrentIdx);
  ImDrawIdx* idx = list->_IdxWritePtr;
  for (std::size_t k = 0; k < kPattern.size(); ++k) idx[k] = static_cast<ImDrawIdx>(first + kPattern[k]);

  float nx[N];
  float ny[N];
  for (int i0 = N - 1, i1 = 0; i1 < N; i0 = i1++) {
    float dx = p[i1].x - p[i0].x;
    float dy = p[i1].y - p[i0].y;
    normalize_over_zero(dx, dy);
    nx[i0] = dy;
    ny[i0] = -dx;
  }
  ImDrawVert* vtx = list->_VtxWritePtr;
  for (int i0 = N - 1, i1 = 0; i1 < N; i0 = i1++) {
    float dm_x = (nx[i0] + nx[i1]) * 0.5f;
    float dm_y = (ny[i0] + ny[i1]) * 0.5f;
    fix_normal(dm_x, dm_y);
    dm_x *= half_fringe;
    dm_y *= half_fringe;
    vtx[0].pos = ImVec2(p[i1].x - dm_x, p[i1].y - dm_y);
    vtx[0].uv = uv;
    vtx[0].col = col;
    vtx[1].pos = ImVec2(p[i1].x + dm_x, p[i1].y + dm_y);
    vtx[1].uv = uv;
    vtx[1].col = col_trans;
    vtx += 2;
  }
  list->_VtxWritePtr = vtx;
  list->_IdxWritePtr = idx + kPattern.size();
  list->_VtxCurrentIdx += static_cast<ImDrawIdx>(kVertices);
}

// The rounded outline with S arc samples per corner (clockwise from the top
// left, each arc from its start sample), then its smoothed fill.
template <int S>
void fill_arcs(const RoundedFillCache& cache, ImDrawList* list, ImVec2 a, ImVec2 b, float r, ImU32 col) {
  const ImVec2 centres[4] = {ImVec2(a.x + r, a.y + r), ImVec2(b.x - r, a.y + r), ImVec2(b.x - r, b.y - r),
                             ImVec2(a.x + r, b.y - r)};
  constexpr int kCornerStart[4] = {2 * kQuarterSamples, 3 * kQuarterSamples, 0, kQuarterSamples};
  const ImVec2* table = list->_Data->ArcFastVtx;
  ImVec2 p[4 * S];
  for (int c = 0; c < 4; ++c) {
    for (int k = 0; k < S; ++k) {
      int sample = kCornerStart[c] + cache.arc_offsets[static_cast<std::size_t>(k)];
      if (sample >= kArcSamples) sample -= kArcSamples;
      const ImVec2 s = table[sample];
      p[c * S + k] = ImVec2(centres[c].x + s.x * r, centres[c].y + s.y * r);
    }
  }
  fill_smoothed(list, p, col);
}

void folder_header(ColorMode mode, const layout::TreemapTile& tile, ImDrawList* painter, ImVec2 a,
                   ImVec2 b, const std::string& text) {
  const ImVec4 clip(a.x + 4.0f, a.y, b.x - 4.0f, b.y);
  ui::draw_text(painter, kHeaderPt, ImVec2(a.x + 6.0f, a.y + 2.0f), folder_header_color(mode, tile.color_key),
                text, &clip);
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
    if (t.shown) t.first = ui::one_line(scan::node_name(node)) + "　" + layout::format_size(node.size);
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
  const ImVec4 clip(a.x + 3.0f, a.y + 3.0f, b.x - 3.0f, b.y - 3.0f);
  ui::draw_text(painter, kFileNamePt, ImVec2(a.x + 5.0f, a.y + 3.0f), ui::kPanelFill, texts.first, &clip);
  if (!texts.second.empty())
    ui::draw_text(painter, kFileSizePt, ImVec2(a.x + 5.0f, a.y + 19.0f), ui::kPanelFill, texts.second, &clip);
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

ImU32 tile_fill_color(TileColorMemo& memo, ColorMode mode, const layout::TreemapTile& tile,
                      const scan::Node& node, double root_size) {
  static_assert(TileColorMemo::kSlots == std::size_t{1} << kMemoSlotBits);
  if (mode != ColorMode::Branch) {
    const layout::HeatSteps& steps = layout::heat_steps();
    const std::uint32_t packed =
        layout::heat_color_key(steps, tile.depth, tile.is_dir, tile.node, static_cast<double>(node.size) / root_size) +
        1;
    const std::size_t slot = (packed * kJitterHash) >> (32 - kMemoSlotBits);
    if (memo.inputs[slot] != packed) {
      memo.inputs[slot] = packed;
      memo.colors[slot] = ui::imgui_color(ui::from_layout(layout::heat_key_color(steps, ViewMode::Treemap, packed - 1)));
    }
    return memo.colors[slot];
  }
  // Branch colours ignore the size share, so the node itself is not read.
  const std::uint32_t jitter = (tile.node * kJitterHash) >> 24;
  const std::uint32_t level = std::min(tile.depth, kDeepestShade);
  const std::uint32_t packed =
      ((((static_cast<std::uint32_t>(tile.color_key) << 8 | jitter) << 3 | level) << 1) | (tile.is_dir ? 1u : 0u)) + 1;
  const std::size_t slot = (packed * kJitterHash) >> (32 - kMemoSlotBits);
  if (memo.inputs[slot] != packed) {
    memo.inputs[slot] = packed;
    memo.colors[slot] = ui::imgui_color(ui::from_layout(
        layout::node_color(mode, ViewMode::Treemap, tile.color_key, tile.depth, tile.is_dir, tile.node, 0.0)));
  }
  return memo.colors[slot];
}

void fill_rounded_rect(RoundedFillCache& cache, ImDrawList* list, ImVec2 a, ImVec2 b, ImU32 col,
                       float rounding) {
  if ((col & IM_COL32_A_MASK) == 0) return;
  if (!(rounding > 0.0f) || !(list->Flags & ImDrawListFlags_AntiAliasedFill)) {
    list->AddRectFilled(a, b, col, rounding);
    return;
  }
  // PathRect's clamp: at most half of each side, less one point.
  float r = ImMin(rounding, ImFabs(b.x - a.x) * 0.5f - 1.0f);
  r = ImMin(r, ImFabs(b.y - a.y) * 0.5f - 1.0f);
  const int radius_index = r > 0.0f ? static_cast<int>(r + kSegmentCountRoundUp) : 0;
  const ImDrawListSharedData* shared = list->_Data;
  if (radius_index >= IM_ARRAYSIZE(shared->CircleSegmentCounts)) {
    list->AddRectFilled(a, b, col, rounding);  // beyond ImGui's segment table
    return;
  }

  if (radius_index == 0) {
    const ImVec2 corners[4] = {a, ImVec2(b.x, a.y), b, ImVec2(a.x, b.y)};
    fill_smoothed(list, corners, col);
    return;
  }
  const int segments = shared->CircleSegmentCounts[radius_index];
  if (segments != cache.segments) cache_arc(cache, segments);
  switch (cache.arc_samples) {
    case 2: fill_arcs<2>(cache, list, a, b, r, col); break;  // radius up to 1
    case 3: fill_arcs<3>(cache, list, a, b, r, col); break;  // up to 3 at ImGui's default tolerance
    default: list->AddRectFilled(a, b, col, rounding); break;
  }
}

ChartHit treemap_pass(const App& app, const ChartFrame& f) {
  const scan::NodeTree& nodes = app.result->nodes;
  ImDrawList* painter = f.painter;
  // Without vertex offsets one draw list holds 65,536 vertices at most: go
  // on in the next painter before a tile could pass that.
  auto make_room = [&](unsigned vertices) { painter = painter_with_room(f, painter, vertices); };

  const ImVec2 centre((f.chart_min.x + f.chart_max.x) / 2.0f, (f.chart_min.y + f.chart_max.y) / 2.0f);
  const ImVec2 origin = app.zoom_origin ? ImVec2(app.zoom_origin->x, app.zoom_origin->y) : centre;
  const bool settled = f.t == 1.0f;

  const layout::TreemapTile* hovered = nullptr;
  std::optional<std::pair<ImVec2, ImVec2>> list_rect;
  RoundedFillCache fills;
  TileColorMemo colors;

  // Heat reads every tile's node, in layout order rather than node order:
  // ask for the nodes a few tiles ahead.
  const bool reads_nodes = app.color_mode != ColorMode::Branch;
  const std::vector<layout::TreemapTile>& tiles = app.treemap_tiles;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const layout::TreemapTile& tile = tiles[i];
    if (reads_nodes && i + kNodePrefetchTiles < tiles.size()) {
      const scan::NodeIndex ahead = tiles[i + kNodePrefetchTiles].node;
      if (ahead < nodes.size()) __builtin_prefetch(nodes.items.data() + ahead);
    }
    const scan::Node& node = node_at(nodes, tile.node);  // read only for Heat and texts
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

    const ImU32 fill = tile_fill_color(colors, app.color_mode, tile, node, f.root_size);
    TileTexts texts;
    if (settled && may_show_texts(tile, a, b)) texts = tile_texts(node, tile, a, b);
    make_room(kMaxFillVertices + kVerticesPerTextByte * static_cast<unsigned>(texts.bytes()));

    // A tile shrunk to a point would only add vertices on that point.
    const bool point = a.x == b.x && a.y == b.y;
    if (tile.is_dir) {
      if (!point) fill_rounded_rect(fills, painter, a, b, fill, kFolderRadiusPt);
      if (texts.shown) folder_header(app.color_mode, tile, painter, a, b, texts.first);
    } else {
      const float w = b.x - a.x;
      const float h = b.y - a.y;
      if (w > kFileInsetMinPt && h > kFileInsetMinPt) {
        fill_rounded_rect(fills, painter, ImVec2(a.x + kFileInsetPt, a.y + kFileInsetPt),
                          ImVec2(b.x - kFileInsetPt, b.y - kFileInsetPt), fill, kFileRadiusPt);
      } else if (!point) {
        fill_rounded_rect(fills, painter, a, b, fill, kFileRadiusPt);
      }
      if (texts.shown) file_texts(painter, a, b, texts);
    }

    if (f.hover && a.x <= f.hover->x && f.hover->x <= b.x && a.y <= f.hover->y && f.hover->y <= b.y)
      hovered = &tile;
    if (tile.depth == 1 && app.list_hover == tile.node) list_rect.emplace(a, b);
  }

  if (list_rect) {
    make_room(kOutlineVertices);
    outline_inside(painter, list_rect->first, list_rect->second, kListOutlineRadiusPt,
                   kListOutlineWidthPt, ui::kLightGold);
  }
  if (!hovered) return OffChart{};
  make_room(kOutlineVertices);
  outline_inside(painter, ImVec2(hovered->x0, hovered->y0), ImVec2(hovered->x1, hovered->y1),
                 kHoverOutlineRadiusPt, kHoverOutlineWidthPt, ui::kWhite);
  return OnNode{hovered->node};
}

}  // namespace app::views
