// The logo's strokes: point counts from single-precision spans, faded
// colours with halves rounded up and clamped, and the nine shapes whatever
// the opacity.
#include <gtest/gtest.h>

#include <cmath>

#include "app/views/chart_parts.hpp"
#include "app/views/views.hpp"

namespace {

using app::ui::Rgba;
using app::views::logo_shapes;

struct StrokeCase {
  std::size_t points;
  Rgba color;
};

void expect_strokes(const app::views::LogoShapes& shapes, const StrokeCase (&expected)[8],
                    float width) {
  ASSERT_EQ(shapes.strokes.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(testing::Message() << "stroke " << i);
    EXPECT_EQ(shapes.strokes[i].points.size(), expected[i].points);
    EXPECT_EQ(shapes.strokes[i].color, expected[i].color);
    EXPECT_EQ(shapes.strokes[i].width, width);
  }
}

float start_angle(const app::views::LogoStroke& s, ImVec2 centre) {
  return std::atan2(s.points.front().y - centre.y, s.points.front().x - centre.x);
}

TEST(Logo, StillAtPhaseZeroInFullColour) {
  const ImVec2 centre(300, 200);
  const auto shapes = logo_shapes(centre, 0.0f, 1.0f);
  // 2.4 / 0.03 lies just above 80 in single precision: 81 segments.
  const StrokeCase expected[8] = {
      {58, {230, 57, 70, 255}},   {38, {104, 26, 32, 115}},  {82, {244, 162, 97, 255}},
      {38, {110, 73, 44, 115}},   {45, {42, 157, 143, 255}}, {38, {19, 71, 64, 115}},
      {105, {69, 123, 157, 255}}, {38, {31, 55, 71, 115}},
  };
  expect_strokes(shapes, expected, 13.0f);
  EXPECT_EQ(shapes.hub_color, (Rgba{212, 169, 74, 255}));
  EXPECT_EQ(shapes.hub_radius, 30.0f);

  // Arc 1 runs from 3 o'clock to 1.7 rad on radius 46; its tail starts 0.5 rad later.
  const auto& arc1 = shapes.strokes[0];
  EXPECT_FLOAT_EQ(arc1.points.front().x, 346.0f);
  EXPECT_FLOAT_EQ(arc1.points.front().y, 200.0f);
  EXPECT_NEAR(std::atan2(arc1.points.back().y - 200, arc1.points.back().x - 300), 1.7f, 1e-5);
  EXPECT_NEAR(start_angle(shapes.strokes[1], centre), 2.2f, 1e-5);
}

TEST(Logo, WelcomeScreenPhaseAndOpacity) {
  const ImVec2 centre(0, 0);
  const auto shapes = logo_shapes(centre, 0.37f, 0.55f);
  const StrokeCase expected[8] = {
      {58, {127, 31, 39, 140}}, {38, {57, 14, 17, 63}},  {82, {134, 89, 53, 140}},
      {38, {60, 40, 24, 63}},   {45, {23, 86, 79, 140}}, {38, {10, 39, 35, 63}},
      {105, {38, 68, 86, 140}}, {38, {17, 30, 39, 63}},
  };
  expect_strokes(shapes, expected, 13.0f);
  EXPECT_EQ(shapes.hub_color, (Rgba{117, 93, 41, 140}));

  // Odd arcs turn clockwise, even ones the other way.
  const float starts[4] = {0.7323f, -0.4882f, 0.3255f, -0.2034f};
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(start_angle(shapes.strokes[2 * i], centre), starts[i], 1e-4) << i;
}

TEST(Logo, InvisibleShapesAreStillAllThere) {
  const auto shapes = logo_shapes(ImVec2(0, 0), 0.0f, 0.0f);
  ASSERT_EQ(shapes.strokes.size(), 8u);
  for (const auto& s : shapes.strokes) {
    EXPECT_EQ(s.color, (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(s.width, 0.0f);
    EXPECT_GE(s.points.size(), 38u);
  }
  EXPECT_EQ(shapes.hub_color, (Rgba{0, 0, 0, 0}));
}

TEST(Logo, OpacityAboveOneStopsAt255) {
  const auto shapes = logo_shapes(ImVec2(0, 0), 0.0f, 2.0f);
  EXPECT_EQ(shapes.strokes[0].color, (Rgba{255, 114, 140, 255}));
  EXPECT_EQ(shapes.strokes[1].color, (Rgba{207, 51, 63, 230}));  // tail at 0.9
  EXPECT_EQ(shapes.hub_color, (Rgba{255, 255, 148, 255}));
}

TEST(Logo, LargePhaseKeepsTheRoundedSpan) {
  // At phase 10 the start angle of arc 2 is about -13.2 rad; the span from
  // the two rounded angles is a little below 2.4, so 80 segments, not 81.
  const auto shapes = logo_shapes(ImVec2(0, 0), 10.0f, 1.0f);
  EXPECT_EQ(shapes.strokes[2].points.size(), 81u);
  // A negative phase turns the arcs the other way with the same shapes.
  const auto back = logo_shapes(ImVec2(0, 0), -0.37f, 0.55f);
  EXPECT_NEAR(start_angle(back.strokes[0], ImVec2(0, 0)), -0.7323f, 1e-4);
}

}  // namespace
