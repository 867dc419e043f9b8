// The program's emblem: four concentric arcs, each trailed by a fainter tail,
// turning at their own speeds around a gold hub. The welcome screen shows it
// still and faded, the progress screen turning (main_view.cpp passes the
// phase). Pure drawing, single precision in the order written, so the same
// phase always gives the same segment counts and colours.
#include <cstdint>

#include "app/views/chart_parts.hpp"
#include "app/views/views.hpp"

namespace app::views {
namespace {

constexpr float kSpeedFactor = 0.35f;  // of a turn per phase unit and unit of speed
constexpr float kPointSpacingRad = 0.03f;
constexpr float kStrokeWidthPt = 13.0f;
constexpr float kTailGapRad = 0.5f;     // from the end of an arc to its tail
constexpr float kTailEndRad = 1.6f;     // from the end of an arc to the end of its tail
constexpr float kTailStrength = 0.45f;  // of the opacity
constexpr float kHubRadiusPt = 30.0f;

struct Arc {
  float radius_pt;
  float speed;
  float length_rad;
  ui::Rgba color;
};

constexpr Arc kArcs[] = {
    {46.0f, 0.9f, 1.7f, ui::opaque(layout::palette::kArcRed)},
    {64.0f, -0.6f, 2.4f, ui::opaque(layout::palette::kArcOrange)},
    {82.0f, 0.4f, 1.3f, ui::opaque(layout::palette::kArcTeal)},
    {100.0f, -0.25f, 3.1f, ui::opaque(layout::palette::kArcBlue)},
};

bool all_zero(ui::Rgba c) { return c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0; }

// An arc from a0 to a1 on radius as an open polyline of faded colour.
LogoStroke stroke(ImVec2 centre, float radius, float a0, float a1, ui::Rgba color) {
  const float span = a1 - a0;
  const std::uint32_t n = step_count(span / kPointSpacingRad);
  const float nf = static_cast<float>(n);
  LogoStroke s;
  s.points.reserve(static_cast<std::size_t>(n) + 1);
  for (std::uint32_t j = 0; j <= n; ++j) {
    const float theta = a0 + (static_cast<float>(j) * span) / nf;
    s.points.emplace_back(centre.x + radius * std::cos(theta), centre.y + radius * std::sin(theta));
  }
  s.color = color;
  s.width = all_zero(color) ? 0.0f : kStrokeWidthPt;
  return s;
}

}  // namespace

LogoShapes logo_shapes(ImVec2 centre, float phase, float opacity) {
  LogoShapes shapes;
  shapes.strokes.reserve(2 * std::size(kArcs));
  const float tail_strength = kTailStrength * opacity;
  for (const Arc& arc : kArcs) {
    const float a0 = ((arc.speed * phase) * layout::kFullTurnRad) * kSpeedFactor;
    const float a1 = arc.length_rad + a0;
    shapes.strokes.push_back(stroke(centre, arc.radius_pt, a0, a1, ui::fade(arc.color, opacity)));
    shapes.strokes.push_back(stroke(centre, arc.radius_pt, a1 + kTailGapRad, a1 + kTailEndRad,
                                    ui::fade(arc.color, tail_strength)));
  }
  shapes.hub_centre = centre;
  shapes.hub_radius = kHubRadiusPt;
  shapes.hub_color = ui::fade(ui::kGold, opacity);
  return shapes;
}

void draw_logo(ImDrawList* painter, ImVec2 centre, float phase, float opacity) {
  const LogoShapes shapes = logo_shapes(centre, phase, opacity);
  for (const LogoStroke& s : shapes.strokes)
    painter->AddPolyline(s.points.data(), static_cast<int>(s.points.size()),
                         ui::imgui_color(s.color), ImDrawFlags_None, s.width);
  painter->AddCircleFilled(shapes.hub_centre, shapes.hub_radius, ui::imgui_color(shapes.hub_color));
}

}  // namespace app::views
