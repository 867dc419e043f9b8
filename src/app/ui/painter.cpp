// The painter: Dear ImGui's draw lists written the way the charts need them.
// The rounded fills repeat ImDrawList::AddRectFilled's vertices exactly
// without building a path; meshes go in 16-bit runs; a chart too big for one
// list without vertex offsets goes on in child windows over the view.
#include "app/ui/painter.hpp"

#include <algorithm>
#include <string>

#include <imgui_internal.h>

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
  for (std::size_t k = 0; k < kPattern.size(); ++k)
    idx[k] = static_cast<ImDrawIdx>(first + kPattern[k]);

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
  fill_smoothed(list, p, col);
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
