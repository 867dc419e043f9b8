// The painter: Dear ImGui's draw lists written the way the charts need them.
// The rounded fills repeat ImDrawList::AddRectFilled's vertices exactly
// without building a path; meshes go in 16-bit runs; a chart too big for one
// list without vertex offsets goes on in child windows over the view.
#include "app/ui/painter.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <imgui_internal.h>

#include "app/ui/lanes.hpp"

namespace app::ui {
namespace {

// ImGui's arc table: kArcSamples samples over the full turn.
constexpr int kArcSamples = IM_DRAWLIST_ARCFAST_SAMPLE_MAX;
constexpr int kQuarterSamples = kArcSamples / 4;
constexpr float kSegmentCountRoundUp = 0.999999f;  // ImGui's ceiling of a radius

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
  for (int a = 0; a <= kQuarterSamples; a += step, step = next_step)
    cache.arc_offsets[cache.arc_samples++] = a;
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

// Four floats at once, one per point of a fill: with SSE, the instructions
// ImGui's own scalar code comes to, lane by lane, so the same results.

// ImRsqrt of each lane.
F4 rsqrt(F4 x) {
#ifdef IMGUI_ENABLE_SSE
  return _mm_rsqrt_ps(x);
#else
  for (int k = 0; k < 4; ++k) x[k] = ImRsqrt(x[k]);
  return x;
#endif
}

// The four points after those of a: the last three of a, the first of b.
F4 following(F4 a, F4 b) { return pick<1, 2, 3, 4>(a, b); }
// The four points before those of b: the last of a, the first three of b.
F4 preceding(F4 a, F4 b) { return pick<3, 4, 5, 6>(a, b); }

// ImDrawList::AddConvexPolyFilled with smoothing, for the 4 × V points whose
// coordinates are x and y, four points a vector: ImGui's arithmetic in
// ImGui's order, four points at a time.
template <int V>
void fill_smoothed(ImDrawList* list, const F4 (&x)[V], const F4 (&y)[V], ImU32 col) {
  constexpr int N = 4 * V;
  static constexpr auto kPattern = fill_pattern<N>();
  const ImVec2 uv = list->_Data->TexUvWhitePixel;
  const float half_fringe = list->_FringeScale * 0.5f;
  const ImU32 col_trans = col & ~IM_COL32_A_MASK;
  constexpr int kVertices = 2 * N;
  list->PrimReserve(static_cast<int>(kPattern.size()), kVertices);

  const auto first = static_cast<ImDrawIdx>(list->_VtxCurrentIdx);
  ImDrawIdx* idx = list->_IdxWritePtr;
  for (std::size_t k = 0; k < kPattern.size(); ++k)
    idx[k] = static_cast<ImDrawIdx>(first + kPattern[k]);

  // Each point's edge to the next point, normalised unless it is empty, and
  // turned into the edge's normal.
  F4 nx[V];
  F4 ny[V];
  for (int v = 0; v < V; ++v) {
    F4 dx = following(x[v], x[(v + 1) % V]) - x[v];
    F4 dy = following(y[v], y[(v + 1) % V]) - y[v];
    const F4 d2 = dx * dx + dy * dy;
    const F4 inv_len = rsqrt(d2);
    const I4 unit = d2 > 0.0f;
    dx = unit ? dx * inv_len : dx;
    dy = unit ? dy * inv_len : dy;
    nx[v] = dy;
    ny[v] = -dx;
  }
  static_assert(offsetof(ImDrawVert, pos) == 0 && offsetof(ImDrawVert, uv) == sizeof(ImVec2));
  const F4 uv_twice = {uv.x, uv.y, uv.x, uv.y};
  ImDrawVert* vtx = list->_VtxWritePtr;
  for (int v = 0; v < V; ++v) {
    // Each point's corner normal: the normals of the edges before and after
    // it averaged, scaled by 1 / length² (at most 100), then by half the fringe.
    F4 mx = (preceding(nx[(v + V - 1) % V], nx[v]) + nx[v]) * 0.5f;
    F4 my = (preceding(ny[(v + V - 1) % V], ny[v]) + ny[v]) * 0.5f;
    const F4 m2 = mx * mx + my * my;
    F4 inv_len2 = 1.0f / m2;
    inv_len2 = inv_len2 > 100.0f ? F4{} + 100.0f : inv_len2;
    const I4 scale = m2 > 0.000001f;
    mx = (scale ? mx * inv_len2 : mx) * half_fringe;
    my = (scale ? my * inv_len2 : my) * half_fringe;
    // Per point its inner then its outer vertex, each written as position
    // and texture position in one go, then the colour.
    const F4 inner_x = x[v] - mx;
    const F4 inner_y = y[v] - my;
    const F4 outer_x = x[v] + mx;
    const F4 outer_y = y[v] + my;
    const F4 inner[2] = {pick<0, 4, 1, 5>(inner_x, inner_y), pick<2, 6, 3, 7>(inner_x, inner_y)};
    const F4 outer[2] = {pick<0, 4, 1, 5>(outer_x, outer_y), pick<2, 6, 3, 7>(outer_x, outer_y)};
    for (int k = 0; k < 4; ++k) {
      // The point's position (the first or second pair of its vector), then uv.
      const F4 in = k % 2 == 0 ? pick<0, 1, 4, 5>(inner[k / 2], uv_twice)
                               : pick<2, 3, 4, 5>(inner[k / 2], uv_twice);
      const F4 out = k % 2 == 0 ? pick<0, 1, 4, 5>(outer[k / 2], uv_twice)
                                : pick<2, 3, 4, 5>(outer[k / 2], uv_twice);
      std::memcpy(static_cast<void*>(&vtx[0]), &in, sizeof in);
      vtx[0].col = col;
      std::memcpy(static_cast<void*>(&vtx[1]), &out, sizeof out);
      vtx[1].col = col_trans;
      vtx += 2;
    }
  }
  list->_VtxWritePtr = vtx;
  list->_IdxWritePtr = idx + kPattern.size();
  list->_VtxCurrentIdx += static_cast<ImDrawIdx>(kVertices);
}

// The rounded outline with S arc samples per corner (clockwise from the top
// left, each arc from its start sample), then its smoothed fill.
template <int S>
void fill_arcs(const RoundedFillCache& cache, ImDrawList* list, ImVec2 a, ImVec2 b, float r,
               ImU32 col) {
  const ImVec2 centres[4] = {ImVec2(a.x + r, a.y + r), ImVec2(b.x - r, a.y + r),
                             ImVec2(b.x - r, b.y - r), ImVec2(a.x + r, b.y - r)};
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
  F4 x[S], y[S];
  for (int v = 0; v < S; ++v) {
    x[v] = F4{p[4 * v].x, p[4 * v + 1].x, p[4 * v + 2].x, p[4 * v + 3].x};
    y[v] = F4{p[4 * v].y, p[4 * v + 1].y, p[4 * v + 2].y, p[4 * v + 3].y};
  }
  fill_smoothed(list, x, y, col);
}

}  // namespace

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
    const F4 x[1] = {{a.x, b.x, b.x, a.x}};
    const F4 y[1] = {{a.y, a.y, b.y, b.y}};
    fill_smoothed(list, x, y, col);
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

ImDrawList* painter_with_room(const NextPainter& next, ImDrawList* painter, unsigned vertices) {
  const bool capped = next && !(painter->Flags & ImDrawListFlags_AllowVtxOffset);
  return capped && painter->_VtxCurrentIdx + vertices > kMaxPainterVertices ? next() : painter;
}

void paint_mesh(ImDrawList*& painter, const Mesh& mesh, const NextPainter* next) {
  // ImGui's indices are 16-bit: hand the mesh over in runs of triangles whose
  // vertices fit one index range; the draw list starts a new vertex offset
  // for a run that would not fit after what it holds.
  const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
  const auto& tris = mesh.triangles;
  std::size_t at = 0;
  while (at < tris.size()) {
    const std::uint32_t first = std::min({tris[at][0], tris[at][1], tris[at][2]});
    std::uint32_t last = first;
    std::size_t end = at;
    for (; end < tris.size(); ++end) {
      const std::uint32_t lo = std::min({tris[end][0], tris[end][1], tris[end][2]});
      const std::uint32_t hi = std::max({tris[end][0], tris[end][1], tris[end][2]});
      if (lo < first || hi - first >= kMaxPainterVertices || hi >= mesh.vertices.size()) break;
      last = std::max(last, hi);
    }
    if (end == at) {  // a triangle no run can hold: leave it out
      ++at;
      continue;
    }
    const std::uint32_t vertex_count = last - first + 1;
    if (next) painter = painter_with_room(*next, painter, vertex_count);
    painter->PrimReserve(static_cast<int>(3 * (end - at)), static_cast<int>(vertex_count));
    const unsigned int base = painter->_VtxCurrentIdx;
    for (std::uint32_t v = first; v <= last; ++v)
      painter->PrimWriteVtx(mesh.vertices[v].pos, uv, imgui_color(mesh.vertices[v].color));
    for (std::size_t i = at; i < end; ++i)
      for (std::uint32_t corner : tris[i])
        painter->PrimWriteIdx(static_cast<ImDrawIdx>(base + (corner - first)));
    at = end;
  }
}

// End (not EndChild) leaves the panel's layout and last item alone: the
// context menu still belongs to the view region.
void close_overflow(OverflowPainters& o) {
  if (!o.current) return;
  o.current->PopClipRect();
  o.current = nullptr;
  GImGui->WithinEndChild = true;
  ImGui::End();
  GImGui->WithinEndChild = false;
}

ImDrawList* next_overflow(OverflowPainters& o) {
  close_overflow(o);
  constexpr float kMarginPt = 2.0f;  // the child's own rounded clip stays outside the view's
  ImGui::SetNextWindowPos(ImVec2(o.min.x - kMarginPt, o.min.y - kMarginPt));
  ImGui::SetNextWindowSize(
      ImVec2(o.max.x - o.min.x + 2 * kMarginPt, o.max.y - o.min.y + 2 * kMarginPt));
  ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 0.0f);
  const std::string name = "##chart_overflow_" + std::to_string(++o.opened);
  ImGui::Begin(name.c_str(), nullptr,
               ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_NoDecoration |
                   ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoBackground |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                   ImGuiWindowFlags_NoMove);
  ImGui::PopStyleVar();
  o.current = ImGui::GetWindowDrawList();
  o.current->PushClipRect(ImVec2(o.clip.x, o.clip.y), ImVec2(o.clip.z, o.clip.w), false);
  return o.current;
}

}  // namespace app::ui
