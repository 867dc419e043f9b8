// The central view's pieces: the logo, the treemap pass, the ring pass and
// the chart tooltip, as draw_main_view (main_view.cpp) hands them one frame.
//
// Each pass paints the cached layout of the folder on view with the values
// of one frame (`ChartFrame`) and reports what the pointer is over; the
// click rules say which folder a click on a tile or segment enters. The
// passes' pure parts are in chart_parts.hpp.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <imgui.h>

#include "app/app.hpp"
#include "app/ui/colors.hpp"
#include "app/ui/painter.hpp"

namespace app::views {

// ---------------------------------------------------------------------------
// Entry point
// ---------------------------------------------------------------------------

// The central view: the logo before a scan, the chart and its tooltip after;
// draws into the current ImGui window.
void draw_main_view(App& app, ActionSlot& action, FrameRequests& requests);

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

// ---------------------------------------------------------------------------
// Ring chart
// ---------------------------------------------------------------------------

// Paints app.ring_segments (sweep, fills, outlines, highlight, labels, centre)
// and reports the hovered segment or the hole. Needs app.result.
ChartHit ring_pass(const App& app, const ChartFrame& frame);

// Click rule: a folder itself, a file its parent.
scan::NodeIndex ring_node_to_enter(const scan::NodeTree& nodes, scan::NodeIndex node);

// ---------------------------------------------------------------------------
// Chart tooltip
// ---------------------------------------------------------------------------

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
inline ImVec2 pixel_corner(ImVec2 p) {
  return ImVec2(std::floor(p.x + 0.5f), std::floor(p.y + 0.5f));
}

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
