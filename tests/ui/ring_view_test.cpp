// The ring pass: the segment mesh and its hand-over in 16-bit index runs,
// the pointer's ring and angle at edges and gaps, the centre's texts, the
// labels, the highlight, and the click rules on a real scan.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "app/state/state.hpp"
#include "chart_fixture.hpp"
#include "temp_tree.hpp"

namespace {

using app::ui::Mesh;
using app::ui::Rgba;
using charttest::chart_frame;
using charttest::drawn_text;
using charttest::file;
using charttest::folder;
using charttest::in_frame;
using charttest::Rect;
using layout::RingSegment;

// Angles in layout terms: a quarter turn and a half turn in radians. kRed is any opaque colour for
// mesh tests.
constexpr float kQuarter = std::numbers::pi_v<float> / 2.0f;
constexpr float kHalf = std::numbers::pi_v<float>;
constexpr Rgba kRed{200, 10, 10, 255};

// The step count is the span divided by 0.025, rounded up, with at least one step. So 0.025 gives
// 1 step, 0.026 gives 2, a full turn of 2π/0.025 ≈ 251.3 gives 252, and 0 still gives 1.
TEST(RingMesh, StepsOfAtMostAFortiethOfARadian) {
  struct Case {
    float span;
    std::size_t steps;
  };
  const Case cases[] = {
      {0.02f, 1}, {0.025f, 1}, {0.026f, 2}, {layout::kFullTurnRad, 252}, {0.0f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.span);
    Mesh mesh;
    app::views::push_ring_segment(mesh, ImVec2(0, 0), 10, 20, 1.0f, 1.0f + c.span, kRed);
    // Each step edge has an inner and an outer vertex, so there are steps + 1 pairs, and each step
    // is two triangles.
    EXPECT_EQ(mesh.vertices.size(), 2 * (c.steps + 1));
    EXPECT_EQ(mesh.triangles.size(), 2 * c.steps);
  }
}

TEST(RingMesh, ASecondSegmentIndexesItsOwnVertices) {
  Mesh mesh;
  const ImVec2 c(100, 50);
  // The first segment is a single step and takes vertices 0–3, so the second must start its
  // indices at 4.
  app::views::push_ring_segment(mesh, c, 10, 20, 0.0f, 0.02f, kRed);
  app::views::push_ring_segment(mesh, c, 30, 40, 0.0f, kQuarter, Rgba{1, 2, 3, 255});
  ASSERT_EQ(mesh.vertices.size(), 4u + 2 * (63 + 1));  // ceil((π/2) / 0.025) = 63
  // Inner then outer vertex per step; the second segment starts at 4.
  EXPECT_FLOAT_EQ(mesh.vertices[4].pos.x, 130.0f);
  EXPECT_FLOAT_EQ(mesh.vertices[5].pos.x, 140.0f);
  EXPECT_NEAR(mesh.vertices.back().pos.x, 100.0f, 1e-4);
  EXPECT_FLOAT_EQ(mesh.vertices.back().pos.y, 90.0f);
  EXPECT_EQ(mesh.vertices[4].color, (Rgba{1, 2, 3, 255}));
  // Each step joins inner i, outer i+1 and the next inner i+2 into the triangles (i, i+1, i+2) and
  // (i+1, i+3, i+2).
  const std::array<std::uint32_t, 3> first_pair[] = {{0, 1, 2}, {1, 3, 2}};
  EXPECT_EQ(mesh.triangles[0], first_pair[0]);
  EXPECT_EQ(mesh.triangles[1], first_pair[1]);
  const std::array<std::uint32_t, 3> second_pair[] = {{4, 5, 6}, {5, 7, 6}};
  EXPECT_EQ(mesh.triangles[2], second_pair[0]);
  EXPECT_EQ(mesh.triangles[3], second_pair[1]);
}

// 300 full rings of 252 steps, each with 2 × 253 vertices, give 151,800 vertices. With 16-bit
// indices one run reaches only 65,536 vertices.
TEST(RingMesh, ALargeMeshIsHandedOverInSixteenBitRuns) {
  testui::FrameDriver driver;
  // Without this flag ImGui does not allow a vertex offset per command, and 16-bit runs could not
  // address vertices past the first 65,536.
  ImGui::GetIO().BackendFlags |=
      ImGuiBackendFlags_RendererHasVtxOffset;  // as the OpenGL 3 renderer
  Mesh mesh;
  for (int i = 0; i < 300; ++i)  // 151,800 vertices
    app::views::push_ring_segment(mesh, ImVec2(400, 300), 10.0f + i, 11.0f + i, 0.0f,
                                  layout::kFullTurnRad,
                                  Rgba{static_cast<std::uint8_t>(i), 0, 0, 255});
  std::vector<ImVec2> painted;
  int runs = 0;
  in_frame(driver, [&](ImDrawList* list) {
    // Starts at the command that is open before painting, since paint_mesh may append to it before
    // opening new ones.
    const int first_cmd = list->CmdBuffer.Size - 1;
    const unsigned int first_idx = static_cast<unsigned int>(list->IdxBuffer.Size);
    app::ui::paint_mesh(list, mesh);
    // Resolve every index written through its command's vertex offset.
    for (int c = first_cmd; c < list->CmdBuffer.Size; ++c) {
      const ImDrawCmd& cmd = list->CmdBuffer[c];
      if (cmd.ElemCount > 0) ++runs;
      // Skips indices that were in the open command before paint_mesh ran, so only the mesh's own
      // indices are resolved.
      for (unsigned int i = std::max(cmd.IdxOffset, first_idx); i < cmd.IdxOffset + cmd.ElemCount;
           ++i)
        painted.push_back(
            list->VtxBuffer[static_cast<int>(cmd.VtxOffset + list->IdxBuffer[static_cast<int>(i)])]
                .pos);
    }
  });
  EXPECT_GE(runs, 3) << "151,800 vertices need at least three 16-bit runs";
  // Every triangle must be handed over, three indices each, with none lost or duplicated across
  // runs.
  ASSERT_EQ(painted.size(), 3 * mesh.triangles.size());
  // Checks every 997th triangle, so samples fall in every run without checking all of them.
  for (std::size_t i = 0; i < mesh.triangles.size(); i += 997)
    for (int k = 0; k < 3; ++k) {
      const ImVec2 want = mesh.vertices[mesh.triangles[i][k]].pos;
      ASSERT_EQ(painted[3 * i + k].x, want.x) << i;
      ASSERT_EQ(painted[3 * i + k].y, want.y) << i;
    }
}

// Builds a segment by hand. Fields that are not set keep RingSegment's defaults.
RingSegment segment(scan::NodeIndex node, float start, float end, std::uint8_t depth, bool is_dir) {
  RingSegment s;
  s.node = node;
  s.start = start;
  s.end = end;
  s.depth = depth;
  s.is_dir = is_dir;
  return s;
}

// A ring chart over (0,0)–(800,800): R 396, hole 83.16, rings 52.14 wide.
class RingPass : public testing::Test {
 protected:
  // The segments are set by hand. a spans 0 to a quarter in ring 1 and b from a quarter to 6.0,
  // which leaves a gap before 2π ≈ 6.283. a1 lies under a in ring 2.
  RingPass()
      : app_(charttest::app_showing({folder("a", {file("a1", 3000)}), file("b", 9000),
                                     folder("abcdefghijklmnop", {file("x", 10)}),
                                     folder("abcdefghijklmnopq", {file("y", 10)})},
                                    app::ViewMode::Ring)) {
    app_.ring_segments = {segment(node("a"), 0.0f, kQuarter, 1, true),
                          segment(node("b"), kQuarter, 6.0f, 1, false),
                          segment(node("a1"), 0.0f, kQuarter, 2, false)};
  }
  scan::NodeIndex node(std::string_view name) const {
    return charttest::index_of(app_.result->nodes, name);
  }

  // Draws one pass at animation progress t with an optional pointer. The last argument is the size
  // of the folder on view. first_vertex_ marks where this pass's vertices begin, so colour checks
  // ignore earlier passes.
  app::ChartHit run(float t, std::optional<ImVec2> hover = std::nullopt) {
    app::ChartHit hit;
    in_frame(driver_, [&](ImDrawList* list) {
      first_vertex_ = list->VtxBuffer.Size;
      hit = app::views::ring_pass(
          app_, chart_frame(list, chart_, t, hover,
                            static_cast<double>(app_.result->nodes[app_.view_root].size)));
      list_ = list;
    });
    return hit;
  }
  // Recomputes a segment's fill colour the way the pass should: in Ring mode, with the node's
  // share of the root's size.
  Rgba fill_of(const RingSegment& s) const {
    return app::ui::from_layout(layout::node_color(
        app_.color_mode, app::ViewMode::Ring, s.color_key, s.depth, s.is_dir, s.node,
        static_cast<double>(app_.result->nodes[s.node].size) /
            static_cast<double>(app_.result->nodes[0].size)));
  }

  testui::FrameDriver driver_;
  app::App app_;
  Rect chart_{ImVec2(0, 0), ImVec2(800, 800)};
  app::views::RingGeometry g_ = app::views::ring_geometry(ImVec2(0, 0), ImVec2(800, 800));
  const ImDrawList* list_ = nullptr;
  int first_vertex_ = 0;
};

TEST_F(RingPass, GeometryOfTheChartRectangle) {
  EXPECT_EQ(g_.centre.x, 400.0f);
  EXPECT_EQ(g_.centre.y, 400.0f);
  EXPECT_EQ(g_.outer, 396.0f);
  EXPECT_FLOAT_EQ(g_.hole, 83.16f);
  // Six rings share the span between the hole and R: (396 − 83.16) / 6 ≈ 52.14.
  EXPECT_FLOAT_EQ(g_.ring_width, (396.0f - 83.16f) / 6);
}

TEST_F(RingPass, PointerRingAndAngle) {
  const float ring1 = g_.hole + g_.ring_width / 2;
  // 0.75 past ring 1's outer edge, which is inside the gap in front of ring 2.
  const float gap2 = g_.hole + g_.ring_width + 0.75f;  // in ring 2's inner gap
  struct Case {
    const char* what;
    ImVec2 p;
    std::optional<const char*> node;
    bool centre = false;
  };
  // Layout angle 0 is 12 o'clock and grows clockwise. The point 0.2 rad before 12 o'clock is at
  // layout angle about 6.08, past b's end at 6.0, so it hits nothing. R itself, at 396, already
  // counts as off the chart.
  const Case cases[] = {
      {"12 o'clock is the start of the first segment", {400, 400 - ring1}, "a"},
      {"3 o'clock ends a and starts b", {400 + ring1, 400}, "b"},
      {"the gap before ring 1 belongs to ring 1", {400, 400 - (g_.hole + 0.75f)}, "a"},
      {"the gap before ring 2 belongs to ring 2", {400, 400 - gap2}, "a1"},
      {"ring 2 where no segment lies", {400, 400 + g_.hole + 1.5f * g_.ring_width}, std::nullopt},
      {"ring 3, deeper than the tree", {400, 400 - (g_.hole + 2.5f * g_.ring_width)}, std::nullopt},
      {"past the last segment's end",
       {400 - ring1 * std::sin(0.2f), 400 - ring1 * std::cos(0.2f)},
       std::nullopt},
      {"outside R", {400, 400 - 396}, std::nullopt},
      {"the hole", {400 + 80, 400}, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const app::ChartHit hit = run(1.0f, c.p);
    if (c.node) {
      ASSERT_TRUE(std::holds_alternative<app::OnNode>(hit));
      EXPECT_EQ(std::get<app::OnNode>(hit).node, node(*c.node));
    } else if (c.centre) {
      EXPECT_TRUE(std::holds_alternative<app::OnCentre>(hit));
    } else {
      EXPECT_TRUE(std::holds_alternative<app::OffChart>(hit));
    }
  }
}

TEST_F(RingPass, TheCentreNamesTheFolderOnView) {
  struct Case {
    const char* view_root;
    const char* name;
    bool hint;
  };
  // The centre name keeps up to 16 code points. A longer name is cut to 16 and gets "…". The go-up
  // hint is shown only away from the root.
  const Case cases[] = {
      {"root", "root", false},
      {"abcdefghijklmnop", "abcdefghijklmnop", true},    // 16 characters: whole
      {"abcdefghijklmnopq", "abcdefghijklmnop…", true},  // 17: cut to 16 and "…"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view_root);
    app_.view_root = std::string_view(c.view_root) == "root" ? 0 : node(c.view_root);
    run(1.0f);
    const app::ui::DrawnText* name = drawn_text(c.name);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->size_pt, 14.0f);
    const app::ui::DrawnText* size =
        drawn_text(layout::format_size(app_.result->nodes[app_.view_root].size));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->size_pt, 20.0f);
    const app::ui::DrawnText* hint = drawn_text("⬆ 點這裡回上一層");
    EXPECT_EQ(hint != nullptr, c.hint);
    if (hint) {
      EXPECT_EQ(hint->size_pt, 11.5f);
    }
  }
}

TEST_F(RingPass, ASmallChartHasADiscWithoutTexts) {
  // Shorter side 400: hole 41.16, disc radius 38.16, not above 40.
  chart_ = Rect{ImVec2(0, 0), ImVec2(400, 600)};
  app_.ring_segments.clear();
  run(1.0f);
  EXPECT_TRUE(app::ui::texts_this_frame().empty());
}

TEST_F(RingPass, LabelsOnlyOnceSettledAndShortenedToFit) {
  run(1.0f);
  EXPECT_NE(drawn_text("b"), nullptr);
  EXPECT_NE(drawn_text("a"), nullptr);
  // Labels appear only at progress 1. Even 0.999 draws none.
  run(0.999f);
  EXPECT_EQ(drawn_text("b"), nullptr);
  EXPECT_EQ(drawn_text("a"), nullptr);

  const std::string long_name = "a-rather-long-folder-name-for-the-ring";
  const float usable = 120.0f;
  // The label must keep a prefix of the name, end in "…" and fit the usable width at 12 points. A
  // name that fits is returned whole.
  const std::string label = app::views::ring_label_text(long_name, usable);
  ASSERT_TRUE(label.ends_with("…"));
  const std::string kept = label.substr(0, label.size() - std::string("…").size());
  EXPECT_TRUE(long_name.starts_with(kept));
  EXPECT_GE(app::ui::code_point_count(kept), 2u);
  EXPECT_LE(app::ui::text_size(12.0f, label).x, usable);
  EXPECT_EQ(app::views::ring_label_text("ab", usable), "ab");
  // 20 points cannot hold two characters and the ellipsis, so the label is empty.
  EXPECT_EQ(app::views::ring_label_text(long_name, 20.0f), "")
      << "fewer than 2 characters: no label";
}

TEST_F(RingPass, HoverAndTheListRowBrightenOnlyOnceSettled) {
  const RingSegment& a = app_.ring_segments[0];
  const Rgba base = fill_of(a);
  // Moves each channel 38% of the way to 255. For example, 200 becomes 200 + 55 × 0.38 = 220.9,
  // truncated to 220.
  auto toward_white = [](std::uint8_t c) {
    return static_cast<std::uint8_t>(static_cast<float>(c) +
                                     (255.0f - static_cast<float>(c)) * 0.38f);
  };
  const Rgba bright{toward_white(base.r), toward_white(base.g), toward_white(base.b), 255};
  ASSERT_NE(bright, base);

  app_.list_hover = a.node;
  // At progress 0.9 the list hover must not brighten the segment; at 1.0 it must.
  run(0.9f);
  EXPECT_TRUE(charttest::vertices_of_color(list_, first_vertex_, bright).empty());
  run(1.0f);
  EXPECT_FALSE(charttest::vertices_of_color(list_, first_vertex_, bright).empty());

  app_.list_hover.reset();
  // (475, 325) is about 106 from the centre, inside ring 1 (83.16 to 135.3), and 45° clockwise
  // from 12 o'clock, inside a's quarter.
  run(1.0f, ImVec2(400 + 75, 400 - 75));  // inside a, ring 1
  EXPECT_FALSE(charttest::vertices_of_color(list_, first_vertex_, bright).empty());
}

// A folder segment enters that folder, and a file enters its parent. A file directly under the
// root enters the root, index 0.
TEST(RingClickRule, AFolderItselfAFileItsParent) {
  const scan::NodeTree tree = charttest::make_tree({folder("a", {file("a1", 5)}), file("top", 7)});
  auto at = [&](std::string_view n) { return charttest::index_of(tree, n); };
  EXPECT_EQ(app::views::ring_node_to_enter(tree, at("a")), at("a"));
  EXPECT_EQ(app::views::ring_node_to_enter(tree, at("a1")), at("a"));
  EXPECT_EQ(app::views::ring_node_to_enter(tree, at("top")), 0u);
}

// Clicks on the ring chart of a real scan.
class RingClicks : public testing::Test {
 protected:
  // Scans a real tree and lets frames run for 0.9 seconds, so the ring segments are laid out and
  // drawn before any click.
  void SetUp() override {
    tree_.file("a/a1.bin", 30'000);
    tree_.file("a/b/b1.bin", 10'000);
    tree_.file("top.bin", 40'000);
    app_.view = app::ViewMode::Ring;
    app_.start_scan(tree_.path());
    ASSERT_TRUE(driver_.wait_for_result(app_));
    driver_.run_for(app_, 0.9);
  }
  scan::NodeIndex node(std::string_view name) const {
    return charttest::index_of(app_.result->nodes, name);
  }
  // The middle of the node's segment on screen.
  ImVec2 segment_middle(std::string_view name) const {
    const charttest::Rect chart = charttest::chart_rect();
    const auto g = app::views::ring_geometry(chart.min, chart.max);
    for (const RingSegment& s : app_.ring_segments)
      if (s.node == node(name)) {
        // The middle of the node's ring, at depth d, is at hole + (d − 0.5) ring widths.
        const float r = g.hole + (s.depth - 0.5f) * g.ring_width;
        // Subtracting a quarter turn converts the layout angle (0 at 12 o'clock) into the screen
        // angle that cos and sin expect (0 along +x).
        const float angle = (s.start + s.end) / 2 - kQuarter;
        return ImVec2(g.centre.x + r * std::cos(angle), g.centre.y + r * std::sin(angle));
      }
    ADD_FAILURE() << "no segment for " << name;
    return {};
  }
  testsupport::TempTree tree_;
  testui::FrameDriver driver_;
  app::App app_ = app::state::create_app(app::headless::LaunchOptions{});
};

TEST_F(RingClicks, AFileInRingOneDoesNothing) {
  // top.bin is a file directly under the root. Clicking it enters the root, which is already on
  // view, so view_root stays 0.
  driver_.click(app_, segment_middle("top.bin"));
  EXPECT_EQ(app_.view_root, 0u);
}

TEST_F(RingClicks, AFileFurtherOutEntersItsFolderAndTheCentreGoesBack) {
  // a1.bin sits in ring 2, so clicking it enters its parent folder a.
  driver_.click(app_, segment_middle("a1.bin"));
  EXPECT_EQ(app_.view_root, node("a"));
  driver_.run_for(app_, 0.9);
  // Clicking the centre goes back up to the root and leaves no zoom origin.
  driver_.click(app_, charttest::chart_rect().centre());
  EXPECT_EQ(app_.view_root, 0u);
  EXPECT_FALSE(app_.zoom_origin);
}

TEST_F(RingClicks, AFolderSegmentEntersThatFolder) {
  // b is a folder in ring 2 under a, and clicking it enters b itself.
  driver_.click(app_, segment_middle("b"));
  EXPECT_EQ(app_.view_root, node("b"));
}

}  // namespace
