// The treemap pass on hand-made tiles: labels and their size thresholds,
// the hover test on shared edges, the grow-in origin, the side-list outline
// and the header colours; the click rule on a real tree.
#include <gtest/gtest.h>

#include <string>

#include "chart_fixture.hpp"

namespace {

using app::ui::Rgba;
using charttest::chart_frame;
using charttest::drawn_text;
using charttest::file;
using charttest::folder;
using charttest::in_frame;
using charttest::Rect;
using layout::TreemapTile;

// Builds a tile by hand, so each test sets the exact rectangle, depth and flags the pass reads.
// show_label defaults to off.
TreemapTile tile(scan::NodeIndex node, float x0, float y0, float x1, float y1, std::uint8_t depth,
                 bool is_dir, bool show_label = false) {
  TreemapTile t;
  t.x0 = x0;
  t.y0 = y0;
  t.x1 = x1;
  t.y1 = y1;
  t.node = node;
  t.depth = depth;
  t.is_dir = is_dir;
  t.show_label = show_label;
  return t;
}

// The tree is docs holding inner.txt of 3000 bytes, then wide.bin 2000, narrow.bin 1000 and
// tall.bin 500. Each test fills app_.treemap_tiles itself, so tile rectangles need not match these
// sizes.
class TreemapPass : public testing::Test {
 protected:
  TreemapPass()
      : app_(charttest::app_showing({folder("docs", {file("inner.txt", 3000)}),
                                     file("wide.bin", 2000), file("narrow.bin", 1000),
                                     file("tall.bin", 500)})) {}

  scan::NodeIndex node(std::string_view name) const {
    return charttest::index_of(app_.result->nodes, name);
  }
  double root_size() const { return static_cast<double>(app_.result->nodes[0].size); }

  // Runs the pass over the chart (0,0)–(800,600); returns the hit.
  app::ChartHit run(float t, std::optional<ImVec2> hover = std::nullopt) {
    app::ChartHit hit;
    in_frame(driver_, [&](ImDrawList* list) {
      // Counting the vertices already in the list before the pass lets the colour searches look
      // only at what this pass drew. list_ keeps the list for those searches once the frame is
      // done.
      first_vertex_ = list->VtxBuffer.Size;
      // t is the animation time given to the frame: 1 is settled, and the values below 1 used here
      // are still growing.
      hit = app::views::treemap_pass(app_, chart_frame(list, chart_, t, hover, root_size()));
      list_ = list;
    });
    return hit;
  }

  testui::FrameDriver driver_;
  app::App app_;
  Rect chart_{ImVec2(0, 0), ImVec2(800, 600)};
  const ImDrawList* list_ = nullptr;
  int first_vertex_ = 0;
};

TEST_F(TreemapPass, FileLabelsNeedRoomAndASettledChart) {
  struct Case {
    const char* file;
    float w, h;
    bool name, size;
  };
  // A tile exactly 58 wide shows nothing and 59 shows the name. The size line needs a height above
  // 38, so 21 shows only the name and 39 shows both. The name goes at tile left + 5 and top 10 + 3
  // = 13; the size goes at y 29.
  const Case cases[] = {
      {"wide.bin", 58, 30, false, false},   // exactly 58 wide: too narrow
      {"narrow.bin", 59, 21, true, false},  // name only
      {"tall.bin", 59, 39, true, true},     // taller than 38: name and size
  };
  float x = 10;
  for (const Case& c : cases) {
    app_.treemap_tiles.push_back(tile(node(c.file), x, 10, x + c.w, 10 + c.h, 1, false));
    x += 100;
  }
  run(1.0f);
  x = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const app::ui::DrawnText* name = drawn_text(c.file);
    EXPECT_EQ(name != nullptr, c.name);
    if (name) {
      EXPECT_EQ(name->size_pt, 12.0f);
      EXPECT_EQ(name->pos.x, x + 5);
      EXPECT_EQ(name->pos.y, 13.0f);
    }
    const std::string size = layout::format_size(app_.result->nodes[node(c.file)].size);
    const app::ui::DrawnText* s = drawn_text(size);
    EXPECT_EQ(s != nullptr, c.size);
    if (s) {
      EXPECT_EQ(s->size_pt, 11.5f);
      EXPECT_EQ(s->pos.y, 29.0f);
    }
    x += 100;
  }

  run(0.99f);
  EXPECT_TRUE(app::ui::texts_this_frame().empty()) << "no labels while the chart grows";
}

TEST_F(TreemapPass, LabelledFoldersGetAHeader) {
  // docs carries the label flag, so its header shows name and size, with 3000 B written as 2.93
  // KB, at (6, 2). wide.bin is marked a folder but, without the flag, gets no text at all.
  app_.treemap_tiles = {tile(node("docs"), 0, 0, 400, 300, 1, true, true),
                        tile(node("inner.txt"), 4, 17, 396, 296, 2, false),
                        tile(node("wide.bin"), 400, 0, 800, 300, 1, true, false)};
  run(1.0f);
  const app::ui::DrawnText* header = drawn_text("docs　2.93 KB");
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->size_pt, 12.5f);
  EXPECT_EQ(header->pos.x, 6.0f);
  EXPECT_EQ(header->pos.y, 2.0f);
  for (const auto& t : app::ui::texts_this_frame())
    EXPECT_FALSE(t.text.starts_with("wide.bin")) << "no label flag";
}

TEST_F(TreemapPass, HeaderColourFollowsTheBranchHueOnly) {
  // In heat mode the header colour is the fixed (232, 230, 224), the same for 0 and 7.
  EXPECT_EQ(app::views::folder_header_color(app::ColorMode::Heat, 0), (Rgba{232, 230, 224}));
  EXPECT_EQ(app::views::folder_header_color(app::ColorMode::Heat, 7), (Rgba{232, 230, 224}));
  // hsv(0.02, 0.35, 1) = (255, 217, 211), then 40 % toward (232, 230, 224).
  EXPECT_EQ(app::views::folder_header_color(app::ColorMode::Branch, 0), (Rgba{245, 222, 216}));

  app_.treemap_tiles = {tile(node("docs"), 0, 0, 400, 300, 3, true, true)};
  run(1.0f);
  EXPECT_FALSE(charttest::vertices_of_color(list_, first_vertex_, Rgba{245, 222, 216}).empty())
      << "the header is drawn in the tint whatever the depth";
}

TEST_F(TreemapPass, EdgesBelongToBothTilesAndTheLaterWins) {
  app_.treemap_tiles = {tile(node("docs"), 0, 0, 400, 300, 1, true),
                        tile(node("inner.txt"), 10, 20, 390, 290, 2, false),
                        tile(node("wide.bin"), 400, 0, 800, 300, 1, false)};
  struct Case {
    ImVec2 p;
    std::optional<const char*> hit;
  };
  // On the shared x = 400 edge, wide.bin, listed after docs, wins. Both edges of a tile count as
  // inside, so (800, 300) still hits, while 801 or 301 is off the chart.
  const Case cases[] = {
      {{400, 150}, "wide.bin"},   // the shared edge
      {{0, 0}, "docs"},           // a corner
      {{5, 150}, "docs"},         // the folder around its child
      {{200, 150}, "inner.txt"},  // the deepest tile
      {{390, 290}, "inner.txt"},  // the child's own corner
      {{800, 300}, "wide.bin"},  {{801, 150}, std::nullopt}, {{200, 301}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
    const app::ChartHit hit = run(1.0f, c.p);
    if (c.hit) {
      ASSERT_TRUE(std::holds_alternative<app::OnNode>(hit));
      EXPECT_EQ(std::get<app::OnNode>(hit).node, node(*c.hit));
    } else {
      EXPECT_TRUE(std::holds_alternative<app::OffChart>(hit));
    }
  }
  // The hovered tile gets the white outline.
  run(1.0f, ImVec2(600, 150));
  // The outline must lie within 1.5 points of the hovered tile's left, right and bottom edges, the
  // allowance that the stroke's alignment and smoothing need.
  const Rect white =
      charttest::bounds(charttest::vertices_of_color(list_, first_vertex_, app::ui::kWhite));
  EXPECT_NEAR(white.min.x, 400, 1.5);
  EXPECT_NEAR(white.max.x, 800, 1.5);
  EXPECT_NEAR(white.max.y, 300, 1.5);
}

TEST_F(TreemapPass, TilesGrowOutOfTheClickOrTheCentre) {
  const scan::NodeIndex docs = node("docs");
  app_.treemap_tiles = {tile(docs, 100, 100, 500, 400, 1, true)};
  // The pass's own fill for docs, worked out with the same arguments, so its vertices can be told
  // apart from the rest.
  const Rgba fill = app::ui::from_layout(layout::node_color(
      app::ColorMode::Branch, app::ViewMode::Treemap, 0, 1, true, docs, 3000.0 / root_size()));
  const float t = 0.05f;
  const float s = app::ease_out_back(1.4f * t);  // depth 1 starts at once
  struct Case {
    std::optional<app::Point> origin;
    ImVec2 o;
  };
  // The tile scales from the origin by s. With the click at (700, 50), its left edge is 700 + (100
  // − 700)·s. With no click it grows from the chart's centre, (400, 300) in the 800 × 600 chart.
  const Case cases[] = {{app::Point{700, 50}, ImVec2(700, 50)}, {std::nullopt, ImVec2(400, 300)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.o.x);
    app_.zoom_origin = c.origin;
    run(t);
    const Rect drawn = charttest::bounds(charttest::vertices_of_color(list_, first_vertex_, fill));
    EXPECT_NEAR(drawn.min.x, c.o.x + (100 - c.o.x) * s, 1.0);
    EXPECT_NEAR(drawn.min.y, c.o.y + (100 - c.o.y) * s, 1.0);
    EXPECT_NEAR(drawn.max.x, c.o.x + (500 - c.o.x) * s, 1.0);
    EXPECT_NEAR(drawn.max.y, c.o.y + (400 - c.o.y) * s, 1.0);
  }
}

TEST_F(TreemapPass, TheSideListRowIsOutlinedWhileTheChartGrows) {
  app_.treemap_tiles = {tile(node("docs"), 100, 100, 500, 400, 1, true),
                        tile(node("inner.txt"), 110, 120, 490, 390, 2, false)};
  const float t = 0.3f;
  const float s = app::ease_out_back(1.4f * t);
  // Hovering docs in the side list outlines its tile in light gold even at t = 0.3, scaled from
  // the centre like the fill.
  app_.list_hover = node("docs");
  run(t);
  const Rect gold =
      charttest::bounds(charttest::vertices_of_color(list_, first_vertex_, app::ui::kLightGold));
  // The stroke lies inside: ImGui's half-point alignment and the smoothing
  // fringe put its solid part up to 1.5 points in from the edge.
  EXPECT_NEAR(gold.min.x, 400 + (100 - 400) * s, 1.5);
  EXPECT_NEAR(gold.max.y, 300 + (400 - 300) * s, 1.5);

  app_.list_hover = node("inner.txt");  // only tiles of depth 1 answer to the list
  run(1.0f);
  EXPECT_TRUE(charttest::vertices_of_color(list_, first_vertex_, app::ui::kLightGold).empty());
}

TEST(TreemapClickRule, EntersTheChildOfTheFolderOnView) {
  const scan::NodeTree tree = charttest::make_tree(
      {folder("a", {folder("b", {folder("c", {file("deep", 10)})}), file("a1", 5)}),
       file("top", 7)});
  auto at = [&](std::string_view n) { return charttest::index_of(tree, n); };
  struct Case {
    scan::NodeIndex view_root;
    const char* under;
    const char* enter;
  };
  // Entering goes to the view root's child on the path to the tile under the pointer. From the
  // root, deep leads to a; from a, deep leads to b. A direct child such as top or a1 is entered
  // itself.
  const Case cases[] = {
      {0, "deep", "a"},       {0, "a", "a"},         {0, "top", "top"},
      {at("a"), "deep", "b"}, {at("a"), "a1", "a1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.under);
    EXPECT_EQ(app::views::treemap_node_to_enter(tree, c.view_root, at(c.under)), at(c.enter));
  }
}

}  // namespace
