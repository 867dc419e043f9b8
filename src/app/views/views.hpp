// The central view's pieces: the logo, the treemap pass, the ring pass and
// the chart tooltip, as draw_main_view (main_view.cpp) hands them one frame.
//
// Each pass paints the cached layout of the folder on view with the values
// of one frame (`ChartFrame`) and reports what the pointer is over; the
// click rules say which folder a click on a tile or segment enters. The pure
// parts (logo strokes, ring geometry and mesh, tooltip lines and box) are
// exposed so that their numbers can be checked without a window.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "app/app.hpp"
#include "app/ui/colors.hpp"
#include "app/ui/painter.hpp"

namespace app {

// The central view: the logo before a scan, the chart and its tooltip after;
// draws into the current ImGui window.
void draw_main_view(App& app, ActionSlot& action, FrameRequests& requests);

}  // namespace app

namespace app::views {

// ---------------------------------------------------------------------------
// One chart frame
// ---------------------------------------------------------------------------

// The values of one chart frame, computed by draw_main_view; kept by nobody.
struct ChartFrame {
  ImDrawList* painter = nullptr;    // the view painter, its clip already pushed
  ImVec4 clip{};                    // that clip (x0, y0, x1, y1), screen points
  ImVec2 chart_min{}, chart_max{};  // the chart rectangle: the view shrunk by 8
  float progress = 1.0f;            // entry animation progress, 0..1
  std::optional<ImVec2> hover;      // pointer, only once progress is 1 and the view is hovered
  double root_size = 0.0;           // bytes of the node on view
  // Where the chart goes on when the painter is full (see ui/painter.hpp).
  ui::NextPainter next_painter;
};

// ---------------------------------------------------------------------------
// Logo
// ---------------------------------------------------------------------------

// One open polyline of the logo.
struct LogoStroke {
  std::vector<ImVec2> points;
  ui::Rgba color;
  float width = 0;  // 0 when the faded colour is all zero
};

// What draw_logo adds, in order: arc 1, tail 1, … arc 4, tail 4, then the hub.
struct LogoShapes {
  std::vector<LogoStroke> strokes;
  ImVec2 hub_centre{};
  float hub_radius = 0;
  ui::Rgba hub_color;
};

// The logo's shapes at centre for phase (turns arcs) and opacity (0..1).
LogoShapes logo_shapes(ImVec2 centre, float phase, float opacity);

// Paints the logo with painter: eight open polylines and a filled hub.
void draw_logo(ImDrawList* painter, ImVec2 centre, float phase, float opacity);

// ---------------------------------------------------------------------------
// Treemap
// ---------------------------------------------------------------------------

// Paints app.treemap_tiles (grow-in, fills, labels, outlines) and reports the
// hovered tile. Needs app.result.
ChartHit treemap_pass(const App& app, const ChartFrame& frame);

// Click rule: the child of view_root that holds node (node itself when it is one).
scan::NodeIndex treemap_node_to_enter(const scan::NodeTree& nodes, scan::NodeIndex view_root,
                                      scan::NodeIndex node);

// Folder header text colour: light tint of the branch hue, or plain text under Heat.
ui::Rgba folder_header_color(ColorMode mode, std::uint16_t color_key);

// Fill colours of one pass, each distinct colour key worked out once. A
// tile's colour depends only on the key layout exports for it
// (branch_color_key, heat_color_key), so the tiles of one branch, or of one
// heat step, share a few hundred colours.
struct TileColorMemo {
  static constexpr std::size_t kSlots = 4096;  // direct-mapped
  std::array<std::uint32_t, kSlots> inputs{};  // colour key + 1; 0: empty
  std::array<ImU32, kSlots> colors{};
};

// The tile's fill as node_color gives it (Treemap palette), as ImGui takes it.
// node is the tile's node (its size is read under Heat only).
ImU32 tile_fill_color(TileColorMemo& memo, ColorMode mode, const layout::TreemapTile& tile,
                      const scan::Node& node, double root_size);

// ---------------------------------------------------------------------------
// Ring chart
// ---------------------------------------------------------------------------

// Radii of one frame, from the chart rectangle.
struct RingGeometry {
  ImVec2 centre{};
  float outer = 0;       // R: min(w, h) / 2 − 4
  float hole = 0;        // 0.21 R
  float ring_width = 0;  // (R − hole) / 6
};

RingGeometry ring_geometry(ImVec2 chart_min, ImVec2 chart_max);

// Where a pointer lies in ring terms.
struct RingPointer {
  bool in_hole = false;    // closer than the hole radius
  bool in_rings = false;   // outside the hole, inside R
  float angle = 0;         // layout angle: from 12 o'clock, clockwise, [0, 2π)
  std::uint32_t ring = 0;  // 1 innermost; a gap belongs to the ring outside it
};

RingPointer ring_pointer(const RingGeometry& geometry, ImVec2 p);

// The segment is under the pointer (its start angle included, its end not).
bool pointer_on_segment(const RingPointer& pointer, const layout::RingSegment& segment);

// Appends one annulus sector (screen angles, radians) in steps of at most 0.025 rad.
void push_ring_segment(ui::Mesh& mesh, ImVec2 centre, float inner, float outer, float start, float end,
                       ui::Rgba color);

// Paints app.ring_segments (sweep, fills, outlines, highlight, labels, centre)
// and reports the hovered segment or the hole. Needs app.result.
ChartHit ring_pass(const App& app, const ChartFrame& frame);

// Click rule: a folder itself, a file its parent.
scan::NodeIndex ring_node_to_enter(const scan::NodeTree& nodes, scan::NodeIndex node);

// The label for a segment of usable width: the name, or its start and "…"
// when too wide; empty when fewer than 2 characters would remain.
std::string ring_label_text(std::string_view name, float usable_width);

// The name in the centre: at most 16 characters, then "…".
std::string centre_name(std::string_view name);

// ---------------------------------------------------------------------------
// Chart tooltip
// ---------------------------------------------------------------------------

struct TooltipLine {
  std::string text;
  ui::Rgba color;
  float size_pt = 0;
};

// The lines for node: icon and name, full path, size and shares, (folders) file count.
std::vector<TooltipLine> tooltip_lines(const scan::ScanResult& result, scan::NodeIndex view_root,
                                       scan::NodeIndex node);

struct TooltipBox {
  ImVec2 min{};
  ImVec2 size{};
};

// Where the box goes: below right of the pointer, flipped at the screen's
// right and bottom edges, kept 2 points inside its left and top.
// screen is (x0, y0, x1, y1); line_sizes are the measured lines.
TooltipBox tooltip_box(ImVec4 screen, ImVec2 pointer, std::span<const ImVec2> line_sizes);

// Paints the tooltip of node at pointer on the tooltip layer (above everything).
void show_chart_tooltip(const scan::ScanResult& result, scan::NodeIndex view_root,
                        scan::NodeIndex node, ImVec2 pointer);

// ---------------------------------------------------------------------------
// Shared by the passes
// ---------------------------------------------------------------------------

// ceil(steps) as an unsigned count: negative or NaN 0, saturating, then at least 1.
inline std::uint32_t step_count(float steps) {
  const float n = std::ceil(steps);
  std::uint32_t count = 0;
  if (n >= 4294967295.0f) {
    count = UINT32_MAX;
  } else if (n > 0.0f) {
    count = static_cast<std::uint32_t>(n);
  }
  return count == 0 ? 1 : count;
}

// A point rounded to the nearest pixel corner.
inline ImVec2 pixel_corner(ImVec2 p) { return ImVec2(std::floor(p.x + 0.5f), std::floor(p.y + 0.5f)); }

// Rounded-rectangle outline whose stroke lies inside (a, b), taken to the
// nearest pixel corners, so that a stroke of whole points covers whole pixel
// rows and columns. AddRect itself strokes half a pixel inside the corners it
// is given; the stroke's middle is to lie half the width inside.
inline void outline_inside(ImDrawList* painter, ImVec2 a, ImVec2 b, float radius, float width,
                           ui::Rgba color) {
  const ImVec2 p = pixel_corner(a);
  const ImVec2 q = pixel_corner(b);
  const float h = width * 0.5f;
  const float in = h - 0.5f;
  painter->AddRect(ImVec2(p.x + in, p.y + in), ImVec2(q.x - in, q.y - in), ui::imgui_color(color),
                   radius > h ? radius - h : 0.0f, ImDrawFlags_None, width);
}

// The node at index i; an index outside the tree is a broken invariant.
inline const scan::Node& node_at(const scan::NodeTree& nodes, scan::NodeIndex i) {
  if (i >= nodes.size()) {
    std::fputs("veloran: node index outside the tree\n", stderr);
    std::abort();
  }
  return nodes[i];
}

}  // namespace app::views
