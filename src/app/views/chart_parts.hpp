// The pure parts of the central view's passes, shared by their own files and
// checked by the tests without a window: the logo's strokes, the tile colours
// and folder headers, the ring geometry, pointer and mesh, the ring labels,
// the tooltip's lines and box.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "app/app.hpp"
#include "app/ui/colors.hpp"
#include "app/ui/painter.hpp"

namespace app::views {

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

// ---------------------------------------------------------------------------
// Treemap
// ---------------------------------------------------------------------------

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
void push_ring_segment(ui::Mesh& mesh, ImVec2 centre, float inner, float outer, float start,
                       float end, ui::Rgba color);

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

}  // namespace app::views
