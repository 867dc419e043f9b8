// The painter: what the views add to Dear ImGui's draw lists beyond its
// public calls. Rounded tile fills, plain-colour meshes, and a chart spread
// over several draw lists when one cannot hold it. The toolkit's internals
// stay behind these declarations.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <imgui.h>

#include "app/ui/colors.hpp"

namespace app::ui {

// ---------------------------------------------------------------------------
// Several draw lists for one chart
// ---------------------------------------------------------------------------

// Most vertices one draw list holds when its renderer cannot offset them.
inline constexpr unsigned kMaxPainterVertices = 65535;
// Vertices one byte of text adds at most (a glyph's quad).
inline constexpr unsigned kVerticesPerTextByte = 4;

// A further painter drawn right after the current one with the same clip;
// empty: the current painter takes everything.
using NextPainter = std::function<ImDrawList*()>;

// The painter to add a shape of up to `vertices` vertices with: painter
// itself, or next's painter when painter cannot offset vertices and the
// shape would take it past kMaxPainterVertices.
ImDrawList* painter_with_room(const NextPainter& next, ImDrawList* painter, unsigned vertices);

// Painters for chart geometry beyond one draw list's 16-bit indices, when
// the renderer cannot offset vertices: child windows over the view (no
// input, no background, no border), drawn right after the panel in the order
// they open, each clipped exactly as the view painter.
struct OverflowPainters {
  ImVec2 min{}, max{};  // the view
  ImVec4 clip{};        // the view painter's clip
  int opened = 0;
  ImDrawList* current = nullptr;  // the open child's list
};

// Ends the open child and opens the next one; its painter.
ImDrawList* next_overflow(OverflowPainters& o);
// Ends the open child, if any.
void close_overflow(OverflowPainters& o);

// ---------------------------------------------------------------------------
// Rounded fills
// ---------------------------------------------------------------------------

// What fill_rounded_rect keeps from one call to the next: the arc samples
// for the last segment count.
struct RoundedFillCache {
  int segments = -1;                  // circle segments the samples are for
  int arc_samples = 0;                // samples per corner
  std::array<int, 13> arc_offsets{};  // into ImGui's arc table, from the corner's start
};

// Fills (a, b) with rounded corners exactly as ImDrawList::AddRectFilled
// does (the same vertices and indices, smoothing fringe included) without
// building a path. A radius that ImGui 1.86 divides by zero on (above 0,
// below 1e-6 after its clamp) gets square corners.
void fill_rounded_rect(RoundedFillCache& cache, ImDrawList* list, ImVec2 a, ImVec2 b, ImU32 col,
                       float rounding);

// ---------------------------------------------------------------------------
// Meshes
// ---------------------------------------------------------------------------

// A plain-colour triangle mesh (32-bit indices; split into draw calls when painted).
struct MeshVertex {
  ImVec2 pos{};
  Rgba color;
};
struct Mesh {
  std::vector<MeshVertex> vertices;
  std::vector<std::array<std::uint32_t, 3>> triangles;
};

// Paints the mesh as one shape, in as many draw calls as 16-bit indices need;
// with next, painter moves on to next's painters as they fill up.
void paint_mesh(ImDrawList*& painter, const Mesh& mesh, const NextPainter* next = nullptr);

}  // namespace app::ui
