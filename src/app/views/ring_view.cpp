// The ring pass: paints the cached ring chart of the folder on view, up to
// six rings of segments around a hole that shows the folder itself.
//
// The chart sweeps open clockwise from 12 o'clock and its rings grow outward
// while the entry animation runs; once it has settled the pass tests the
// pointer, brightens the hovered segment and the side list's row, and writes
// labels into segments wide enough for them. All fills go into one triangle
// mesh, painted as one shape.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "app/ui/interface_texts.hpp"
#include "app/ui/painter.hpp"
#include "app/ui/text.hpp"
#include "app/views/chart_parts.hpp"
#include "app/views/views.hpp"

namespace app::views {
namespace {

constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2.0f;

constexpr float kOuterMarginPt = 4.0f;  // R = min(w, h) / 2 − this
constexpr float kHoleShare = 0.21f;     // of R
constexpr float kRings = 6.0f;
constexpr float kRingGapPt = 1.5f;  // free on the inner side of every ring

constexpr float kSweepSpeed = 1.25f;        // fully open at progress 0.8
constexpr float kGrowSpeed = 1.45f;         // per unit of progress
constexpr float kGrowDelayPerRing = 0.09f;  // of progress
constexpr float kCentreGrowSpeed = 1.6f;

constexpr float kMeshStepRad = 0.025f;
constexpr float kOutlineStepRad = 0.03f;
constexpr float kOutlineWidthPt = 1.2f;
constexpr float kOutlineOutsidePt = 0.6f;  // outer arc beyond the filled radius
constexpr float kHighlightToWhite = 0.38f;

constexpr float kLabelPt = ui::kSmallPt;
constexpr float kLabelMinUsablePt = 34.0f;
constexpr float kLabelMinArcPt = 16.0f;
constexpr float kLabelMinRingPt = 24.0f;
constexpr float kLabelFitMarginPt = 6.0f;   // a name wider than usable − this is shortened
constexpr float kLabelCutMarginPt = 18.0f;  // room kept for "…" when shortening
constexpr float kLabelMinSine = 0.2f;

constexpr float kCentreMarginPt = 3.0f;  // disc radius = (hole − this) × growth
constexpr float kCentreOutlinePt = 1.5f;
constexpr float kCentreTextMinRadiusPt = 40.0f;
constexpr float kCentreTextClip = 0.9f;  // of the disc radius
// The centre's three lines, from the disc's centre (points down).
constexpr float kCentreNameDownPt = -20.0f;
constexpr float kCentreSizeDownPt = 3.0f;
constexpr float kCentreHintDownPt = 26.0f;
constexpr std::size_t kCentreNameChars = 16;
constexpr float kCentreNamePt = ui::kListNamePt;
constexpr float kCentreSizePt = ui::kHeadingPt;
constexpr float kCentreHintPt = ui::kTileSizePt;
constexpr ui::Rgba kCentreFill = ui::kBarFill;
constexpr ui::Rgba kCentreHoverFill = ui::kRowHover;

// Vertices a shape may add, for moving on to the next painter in time: a
// thick anti-aliased polyline takes 4 per point; the centre's disc and ring
// at most 3 × 512 each, plus its texts.
constexpr unsigned kPolylineVerticesPerPoint = 4;
constexpr unsigned kCentreVertices = 8192;

constexpr std::string_view kEllipsis = ui::texts::kEllipsis;
constexpr std::string_view kUpHint = ui::texts::kUpHint;

// Every fill's outer arc and start edge, as open polylines into one point list.
struct Outlines {
  std::vector<ImVec2> points;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> shapes;  // first point, count

  void begin() { shapes.emplace_back(static_cast<std::uint32_t>(points.size()), 0); }
  void add(ImVec2 p) {
    points.push_back(p);
    ++shapes.back().second;
  }
};

struct RingLabel {
  const layout::RingSegment* segment = nullptr;
  float mid_radius = 0;
  float usable_width = 0;
};

ImVec2 polar(ImVec2 c, float r, float angle) {
  return ImVec2(c.x + r * std::cos(angle), c.y + r * std::sin(angle));
}

std::uint8_t brighten(std::uint8_t c) {
  const float v = static_cast<float>(c) + (255.0f - static_cast<float>(c)) * kHighlightToWhite;
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

ui::Rgba segment_color(const App& app, const layout::RingSegment& seg, const scan::Node& node,
                       double root_size) {
  return ui::from_layout(layout::node_color(app.color_mode, ViewMode::Ring, seg.color_key,
                                            seg.depth, seg.is_dir, seg.node,
                                            static_cast<double>(node.size) / root_size));
}

float inner_radius(const RingGeometry& g, std::uint8_t depth) {
  return g.hole + static_cast<float>(depth - 1) * g.ring_width + kRingGapPt;
}
float outer_radius(const RingGeometry& g, std::uint8_t depth) {
  return g.hole + static_cast<float>(depth) * g.ring_width;
}

// The disc and, large enough, the name, size and hint of the folder on view.
void draw_centre(const App& app, const RingGeometry& g, const ChartFrame& f, ImDrawList* painter,
                 bool hole_hovered) {
  const float growth = f.progress == 1.0f
                           ? 1.0f
                           : ease_out_back(std::clamp(kCentreGrowSpeed * f.progress, 0.0f, 1.0f));
  const float disc_radius = (g.hole - kCentreMarginPt) * growth;
  const bool can_go_up = app.view_root != 0;
  const bool lit = hole_hovered && can_go_up;
  painter->AddCircleFilled(g.centre, disc_radius,
                           ui::imgui_color(lit ? kCentreHoverFill : kCentreFill));
  painter->AddCircle(g.centre, disc_radius, ui::imgui_color(lit ? ui::kLightGold : ui::kDarkGold),
                     0, kCentreOutlinePt);
  if (!(disc_radius > kCentreTextMinRadiusPt)) return;

  const float half = kCentreTextClip * disc_radius;
  const ImVec4 clip(g.centre.x - half, g.centre.y - half, g.centre.x + half, g.centre.y + half);
  const scan::Node& node = node_at(app.result->nodes, app.view_root);
  const ImVec2 c = g.centre;
  ui::draw_text_centred(painter, kCentreNamePt, ImVec2(c.x, c.y + kCentreNameDownPt), ui::kText,
                        centre_name(scan::node_name(node)), &clip);
  ui::draw_text_centred(painter, kCentreSizePt, ImVec2(c.x, c.y + kCentreSizeDownPt), ui::kGold,
                        layout::format_size(node.size), &clip);
  if (can_go_up)
    ui::draw_text_centred(painter, kCentreHintPt, ImVec2(c.x, c.y + kCentreHintDownPt),
                          ui::kSecondaryText, kUpHint, &clip);
}

// What the pass gathers from the segments before it paints: the fills, the
// outlines, the segments to brighten, the labels, the hovered node.
struct RingShapes {
  ui::Mesh fill;
  Outlines outlines;
  std::vector<const layout::RingSegment*> highlight;
  std::vector<RingLabel> labels;
  std::optional<scan::NodeIndex> hovered;
};

// How far the chart has swept open clockwise while it enters, 0..1: a cubic
// ease-out of the progress.
float sweep_share(float progress) {
  const float open = 1.0f - std::clamp(kSweepSpeed * progress, 0.0f, 1.0f);
  return 1.0f - open * open * open;
}

// A ring's growth while the chart enters, each ring starting a little after
// the one inside it; none before it has started.
std::optional<float> ring_growth(float progress, std::uint8_t depth) {
  const float e = std::clamp(
      kGrowSpeed * progress - kGrowDelayPerRing * static_cast<float>(depth - 1), 0.0f, 1.0f);
  if (e <= 0.0f) return std::nullopt;
  return ease_out_back(e);
}

// A fill's outer arc, just beyond it, and its start edge.
void add_outlines(Outlines& outlines, ImVec2 c, float r_in, float r_out, float a0, float a1) {
  const float span = a1 - a0;
  const std::uint32_t n = step_count(span / kOutlineStepRad);
  const float nf = static_cast<float>(n);
  outlines.begin();
  for (std::uint32_t j = 0; j <= n; ++j)
    outlines.add(polar(c, r_out + kOutlineOutsidePt, a0 + (static_cast<float>(j) * span) / nf));
  outlines.begin();
  outlines.add(polar(c, r_in, a0));
  outlines.add(polar(c, r_out, a0));
}

// The label of a settled segment between r_in and r_out when the segment is
// wide enough for one. The text runs level: its usable width is the smaller
// of the arc and the ring's width, each divided by how steeply the level line
// crosses it at the segment's middle angle.
std::optional<RingLabel> segment_label(const RingGeometry& g, const layout::RingSegment& seg,
                                       float r_in, float r_out) {
  const float arc = (seg.end - seg.start) * (r_in + r_out) / 2.0f;
  const float mid = (seg.start + seg.end) / 2.0f - kQuarterTurn;
  const float usable = std::min(arc / std::max(std::fabs(std::sin(mid)), kLabelMinSine),
                                g.ring_width / std::max(std::fabs(std::cos(mid)), kLabelMinSine));
  if (!(usable > kLabelMinUsablePt && arc > kLabelMinArcPt && g.ring_width > kLabelMinRingPt))
    return std::nullopt;
  return RingLabel{&seg, (r_in + r_out) / 2.0f, usable};
}

// Every segment's fill and outlines as drawn this frame; once the chart has
// settled also the hovered segment, the segments to brighten and the labels.
RingShapes gather_shapes(const App& app, const ChartFrame& f, const RingGeometry& g,
                         const RingPointer& ptr) {
  const scan::NodeTree& nodes = app.result->nodes;
  const bool settled = f.progress == 1.0f;
  const float sweep = settled ? 1.0f : sweep_share(f.progress);
  RingShapes shapes;
  for (const layout::RingSegment& seg : app.ring_segments) {
    const scan::Node& node = node_at(nodes, seg.node);
    float s = 1.0f;
    if (!settled) {
      const std::optional<float> growth = ring_growth(f.progress, seg.depth);
      if (!growth) continue;
      s = *growth;
    }
    const float a0 = sweep * seg.start - kQuarterTurn;
    const float a1 = sweep * seg.end - kQuarterTurn;
    const float r_in = s * inner_radius(g, seg.depth);
    const float r_out = s * outer_radius(g, seg.depth);
    push_ring_segment(shapes.fill, g.centre, r_in, r_out, a0, a1,
                      segment_color(app, seg, node, f.root_size));
    add_outlines(shapes.outlines, g.centre, r_in, r_out, a0, a1);

    if (!settled) continue;
    if (pointer_on_segment(ptr, seg)) {
      shapes.highlight.push_back(&seg);
      shapes.hovered = seg.node;
    }
    if (seg.depth == 1 && app.list_hover == seg.node) shapes.highlight.push_back(&seg);
    if (std::optional<RingLabel> label = segment_label(g, seg, r_in, r_out))
      shapes.labels.push_back(*label);
  }
  return shapes;
}

// The paint steps below go on in the frame's next painter when one is full,
// and leave painter at the one they ended in.

// The outlines in the panel fill, one polyline each.
void paint_outlines(ImDrawList*& painter, const ChartFrame& f, const Outlines& outlines) {
  const ImU32 outline_color = ui::imgui_color(ui::kPanelFill);
  for (const auto& [first, count] : outlines.shapes) {
    painter = ui::painter_with_room(f.next_painter, painter, kPolylineVerticesPerPoint * count);
    painter->AddPolyline(&outlines.points[first], static_cast<int>(count), outline_color,
                         ImDrawFlags_None, kOutlineWidthPt);
  }
}

// The segments under the pointer and of the side list's row again, whole
// (as settled) and brightened toward white, as one mesh.
void paint_highlight(ImDrawList*& painter, const App& app, const ChartFrame& f,
                     const RingGeometry& g, const std::vector<const layout::RingSegment*>& segs) {
  ui::Mesh bright;
  for (const layout::RingSegment* seg : segs) {
    const ui::Rgba base =
        segment_color(app, *seg, node_at(app.result->nodes, seg->node), f.root_size);
    push_ring_segment(bright, g.centre, inner_radius(g, seg->depth), outer_radius(g, seg->depth),
                      seg->start - kQuarterTurn, seg->end - kQuarterTurn,
                      {brighten(base.r), brighten(base.g), brighten(base.b), 255});
  }
  ui::paint_mesh(painter, bright, &f.next_painter);
}

// Each label centred on its segment's middle.
void paint_labels(ImDrawList*& painter, const App& app, const ChartFrame& f, const RingGeometry& g,
                  const std::vector<RingLabel>& labels) {
  for (const RingLabel& label : labels) {
    const std::string text = ring_label_text(
        scan::node_name(node_at(app.result->nodes, label.segment->node)), label.usable_width);
    if (text.empty()) continue;
    const ImVec2 size = ui::text_size(kLabelPt, text);
    const float mid = (label.segment->start + label.segment->end) / 2.0f - kQuarterTurn;
    const ImVec2 at = polar(g.centre, label.mid_radius, mid);
    painter = ui::painter_with_room(f.next_painter, painter,
                                    ui::kVerticesPerTextByte * static_cast<unsigned>(text.size()));
    ui::draw_text(painter, kLabelPt, ImVec2(at.x - size.x / 2.0f, at.y - size.y / 2.0f),
                  ui::kPanelFill, text);
  }
}

}  // namespace

RingGeometry ring_geometry(ImVec2 chart_min, ImVec2 chart_max) {
  RingGeometry g;
  const float w = chart_max.x - chart_min.x;
  const float h = chart_max.y - chart_min.y;
  g.centre = ImVec2((chart_min.x + chart_max.x) / 2.0f, (chart_min.y + chart_max.y) / 2.0f);
  g.outer = std::min(w, h) / 2.0f - kOuterMarginPt;
  g.hole = kHoleShare * g.outer;
  g.ring_width = (g.outer - g.hole) / kRings;
  return g;
}

RingPointer ring_pointer(const RingGeometry& g, ImVec2 p) {
  RingPointer ptr;
  const float dx = p.x - g.centre.x;
  const float dy = p.y - g.centre.y;
  const float d = std::sqrt(dx * dx + dy * dy);
  if (d < g.hole) {
    ptr.in_hole = true;
    return ptr;
  }
  if (!(d < g.outer)) return ptr;
  ptr.in_rings = true;
  float angle = std::fmod(std::atan2(dy, dx) + kQuarterTurn, layout::kFullTurnRad);
  if (angle < 0.0f) angle += layout::kFullTurnRad;
  ptr.angle = angle;
  float ring = (d - g.hole) / g.ring_width;
  if (!(ring > 0.0f)) ring = 0.0f;  // NaN too
  if (ring > 255.0f) ring = 255.0f;
  ptr.ring = static_cast<std::uint32_t>(ring) + 1;
  return ptr;
}

bool pointer_on_segment(const RingPointer& ptr, const layout::RingSegment& seg) {
  return ptr.in_rings && ptr.ring == seg.depth && seg.start <= ptr.angle && ptr.angle < seg.end;
}

void push_ring_segment(ui::Mesh& mesh, ImVec2 c, float inner, float outer, float start, float end,
                       ui::Rgba color) {
  const float span = end - start;
  const std::uint32_t n = step_count(span / kMeshStepRad);
  const float nf = static_cast<float>(n);
  const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
  mesh.vertices.reserve(mesh.vertices.size() + 2 * (static_cast<std::size_t>(n) + 1));
  for (std::uint32_t j = 0; j <= n; ++j) {
    const float theta = start + (static_cast<float>(j) * span) / nf;
    const float cs = std::cos(theta);
    const float sn = std::sin(theta);
    mesh.vertices.push_back({ImVec2(c.x + inner * cs, c.y + inner * sn), color});
    mesh.vertices.push_back({ImVec2(c.x + outer * cs, c.y + outer * sn), color});
  }
  mesh.triangles.reserve(mesh.triangles.size() + 2 * static_cast<std::size_t>(n));
  for (std::uint32_t k = 0; k < n; ++k) {
    const std::uint32_t m = base + 2 * k;
    mesh.triangles.push_back({m, m + 1, m + 2});
    mesh.triangles.push_back({m + 1, m + 3, m + 2});
  }
}

scan::NodeIndex ring_node_to_enter(const scan::NodeTree& nodes, scan::NodeIndex node) {
  const scan::Node& n = node_at(nodes, node);
  return n.is_dir ? node : n.parent;
}

std::string ring_label_text(std::string_view raw_name, float usable_width) {
  const std::string name = ui::one_line(raw_name);
  const float w = ui::text_size(kLabelPt, name).x;
  if (!(w > usable_width - kLabelFitMarginPt)) return name;
  const auto chars = static_cast<float>(ui::code_point_count(name));
  float keep = std::floor((usable_width - kLabelCutMarginPt) * chars / w);
  if (!(keep > 0.0f)) keep = 0.0f;
  if (keep < 2.0f) return {};
  std::string text(ui::first_code_points(name, static_cast<std::size_t>(keep)));
  text += kEllipsis;
  return text;
}

std::string centre_name(std::string_view raw_name) {
  const std::string name = ui::one_line(raw_name);
  if (ui::code_point_count(name) <= kCentreNameChars) return name;
  std::string text(ui::first_code_points(name, kCentreNameChars));
  text += kEllipsis;
  return text;
}

ChartHit ring_pass(const App& app, const ChartFrame& f) {
  const RingGeometry g = ring_geometry(f.chart_min, f.chart_max);
  RingPointer ptr;
  if (f.hover) ptr = ring_pointer(g, *f.hover);

  const RingShapes shapes = gather_shapes(app, f, g, ptr);
  ChartHit hit = OffChart{};
  if (ptr.in_hole) {
    hit = OnCentre{};
  } else if (shapes.hovered) {
    hit = OnNode{*shapes.hovered};
  }

  // Without vertex offsets the chart goes on in the frame's next painters
  // before a shape would pass the 16-bit indices of the current one.
  ImDrawList* painter = f.painter;
  ui::paint_mesh(painter, shapes.fill, &f.next_painter);
  paint_outlines(painter, f, shapes.outlines);
  if (!shapes.highlight.empty()) paint_highlight(painter, app, f, g, shapes.highlight);
  paint_labels(painter, app, f, g, shapes.labels);
  painter = ui::painter_with_room(f.next_painter, painter, kCentreVertices);
  draw_centre(app, g, f, painter, ptr.in_hole);
  return hit;
}

}  // namespace app::views
