// A treemap at the 40,000-tile cap: its fills are ImGui's own rounded
// rectangles vertex for vertex, its colours are node_color's, and its frame
// yields draw lists a renderer can take, with vertex offsets and without
// them (16-bit indices: at most 65,536 vertices per list), painting the same.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chart_fixture.hpp"

namespace {

using charttest::Entry;
using charttest::file;
using charttest::folder;
using charttest::in_frame;

// prefix followed by n ("file-7").
std::string numbered(std::string_view prefix, int n) {
  std::string s(prefix);
  s += std::to_string(n);
  return s;
}

// One draw list's output from vertex v and index i on.
struct Output {
  std::vector<ImDrawVert> vertices;
  std::vector<unsigned> indices;  // from the first vertex
};

Output output_since(const ImDrawList* list, int v, int i) {
  Output out;
  out.vertices.assign(list->VtxBuffer.Data + v, list->VtxBuffer.Data + list->VtxBuffer.Size);
  for (int k = i; k < list->IdxBuffer.Size; ++k)
    out.indices.push_back(list->IdxBuffer[k] - static_cast<unsigned>(v));
  return out;
}

bool same_vertices(const Output& a, const Output& b) {
  return a.vertices.size() == b.vertices.size() &&
         std::memcmp(a.vertices.data(), b.vertices.data(),
                     a.vertices.size() * sizeof(ImDrawVert)) == 0;
}

TEST(RoundedFill, MatchesImGuisRoundedRectangleBitForBit) {
  struct Case {
    float x, y, w, h, radius;
  };
  // Around ImGui's clamp (half a side less one point) and its arc sample
  // counts (radius up to 1, up to 2, up to 3), at fractional positions.
  const Case cases[] = {
      {10.3f, 20.7f, 3.8f, 6.1f, 2},     {10.3f, 20.7f, 3.8f, 6.1f, 3},
      {5.5f, 5.5f, 2.0f, 9.0f, 2},       {5.5f, 5.5f, 1.2f, 1.7f, 3},
      {7.1f, 3.9f, 2.3f, 2.9f, 2},       {7.1f, 3.9f, 4.0f, 4.0f, 2},
      {100.25f, 40.5f, 5.2f, 30.0f, 2},  {100.25f, 40.5f, 5.9f, 7.3f, 3},
      {33.3f, 44.4f, 300.0f, 200.0f, 3}, {33.3f, 44.4f, 300.0f, 200.0f, 2},
      {0.0f, 0.0f, 0.0f, 0.0f, 2},       {9.0f, 9.0f, 0.0f, 12.0f, 2},
      {512.7f, 300.1f, 59.0f, 21.0f, 2}, {1.0f, 1.0f, 8.0f, 3.0f, 3},
  };
  testui::FrameDriver driver;
  in_frame(driver, [&](ImDrawList* list) {
    app::ui::RoundedFillCache cache;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " r " << c.radius);
      const ImVec2 a(c.x, c.y), b(c.x + c.w, c.y + c.h);
      const ImU32 col = IM_COL32(200, 120, 40, 255);
      int v = list->VtxBuffer.Size, i = list->IdxBuffer.Size;
      list->AddRectFilled(a, b, col, c.radius);
      const Output imgui = output_since(list, v, i);
      v = list->VtxBuffer.Size, i = list->IdxBuffer.Size;
      app::ui::fill_rounded_rect(cache, list, a, b, col, c.radius);
      const Output ours = output_since(list, v, i);
      EXPECT_FALSE(ours.vertices.empty());
      EXPECT_TRUE(same_vertices(imgui, ours))
          << imgui.vertices.size() << " vertices, ours " << ours.vertices.size();
      EXPECT_EQ(imgui.indices, ours.indices);
    }
  });
}

// Four points at a time: a sweep of rectangles at fractional places and
// sizes, thin and wide, with every radius a treemap uses and some between,
// so that each lane and each wrap from the last point to the first is met
// with values of its own.
TEST(RoundedFill, MatchesImGuiOverASweepOfRectangles) {
  const float radii[] = {0.4f, 1.0f, 1.5f, 2.0f, 2.6f, 3.0f};
  std::uint32_t seed = 12345;
  auto next = [&seed](float scale) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * scale;
  };
  testui::FrameDriver driver;
  app::ui::RoundedFillCache cache;
  int differing = 0;
  // 500 rectangles a frame keep each draw list within 16-bit indices.
  for (int frame = 0; frame < 6; ++frame) {
    in_frame(driver, [&](ImDrawList* list) {
      for (int n = 0; n < 500; ++n) {
        const float radius = radii[n % std::size(radii)];
        const ImVec2 a(next(1200.0f), next(700.0f));
        const ImVec2 b(a.x + next(n % 3 == 0 ? 8.0f : 300.0f),
                       a.y + next(n % 5 == 0 ? 8.0f : 200.0f));
        const ImU32 col = IM_COL32(n % 256, 90, 200, 255);
        int v = list->VtxBuffer.Size, i = list->IdxBuffer.Size;
        list->AddRectFilled(a, b, col, radius);
        const Output imgui = output_since(list, v, i);
        v = list->VtxBuffer.Size, i = list->IdxBuffer.Size;
        app::ui::fill_rounded_rect(cache, list, a, b, col, radius);
        const Output ours = output_since(list, v, i);
        if (!same_vertices(imgui, ours) || imgui.indices != ours.indices) ++differing;
      }
    });
  }
  EXPECT_EQ(differing, 0);
}

TEST(RoundedFill, ARadiusImGuiDividesByZeroOnGetsSquareCorners) {
  // 2.000001 high: ImGui's clamp leaves a radius of about 5e-7, whose arc
  // segment count is 0. The fill is the smoothed rectangle instead.
  testui::FrameDriver driver;
  in_frame(driver, [&](ImDrawList* list) {
    const ImVec2 a(10.0f, 10.0f), b(20.0f, 12.000001f);
    ASSERT_GT(b.y - a.y, 2.0f);
    const ImU32 col = IM_COL32(10, 20, 30, 255);
    const ImVec2 corners[] = {a, ImVec2(b.x, a.y), b, ImVec2(a.x, b.y)};
    int v = list->VtxBuffer.Size, i = list->IdxBuffer.Size;
    list->AddConvexPolyFilled(corners, 4, col);
    const Output square = output_since(list, v, i);
    v = list->VtxBuffer.Size, i = list->IdxBuffer.Size;
    app::ui::RoundedFillCache cache;
    app::ui::fill_rounded_rect(cache, list, a, b, col, 2.0f);
    const Output ours = output_since(list, v, i);
    EXPECT_TRUE(same_vertices(square, ours));
    EXPECT_EQ(square.indices, ours.indices);
  });
}

TEST(TileColors, EqualNodeColorWhateverTheMemoHolds) {
  // Nodes whose jitter hashes share their top bits, keys and depths beyond
  // what the memo tells apart by slot, visited twice in different orders.
  std::vector<Entry> entries;
  for (int i = 0; i < 300; ++i)
    entries.push_back(file(numbered("f", i), 1000 + static_cast<std::uint64_t>(i)));
  const scan::NodeTree tree = charttest::make_tree(entries);
  const double root = static_cast<double>(tree[0].size);
  std::vector<layout::TreemapTile> tiles;
  for (scan::NodeIndex node = 1; node < tree.size(); ++node) {
    for (const std::uint8_t depth : {1, 2, 6, 7, 8, 200}) {
      layout::TreemapTile t;
      t.node = node;
      t.depth = depth;
      t.color_key = static_cast<std::uint16_t>((node * 37u) % 5000u);
      t.is_dir = node % 3 == 0;
      tiles.push_back(t);
    }
  }
  for (const app::ColorMode mode : {app::ColorMode::Branch, app::ColorMode::Heat}) {
    app::views::TileColorMemo memo;
    for (int round = 0; round < 2; ++round) {
      for (std::size_t k = 0; k < tiles.size(); ++k) {
        const layout::TreemapTile& t = tiles[round == 0 ? k : tiles.size() - 1 - k];
        const ImU32 want = app::ui::imgui_color(app::ui::from_layout(
            layout::node_color(mode, app::ViewMode::Treemap, t.color_key, t.depth, t.is_dir, t.node,
                               static_cast<double>(tree[t.node].size) / root)));
        ASSERT_EQ(app::views::tile_fill_color(memo, mode, t, tree[t.node], root), want)
            << "node " << t.node << " depth " << int{t.depth} << " mode " << int(mode);
      }
    }
  }
}

TEST(TileColors, EqualNodeColorOverARealLayout) {
  // Top-level folders several levels deep with sizes from bytes to
  // gigabytes: the layout hands one key to a whole branch and depths past
  // seven, and the shares run over the whole heat ramp.
  std::vector<Entry> top;
  for (int f = 0; f < 9; ++f) {
    std::vector<Entry> level = {file("leaf", 3)};
    for (int d = 0; d < 9; ++d) {
      std::vector<Entry> here = {folder(numbered("deeper-", d), std::move(level))};
      for (int i = 0; i < 12; ++i) {
        std::uint64_t size = 1;
        for (int p = 0; p < (i * 7 + f + d) % 31; ++p) size *= 2;
        here.push_back(
            file(numbered("f", f * 1000 + d * 100 + i), size + static_cast<std::uint64_t>(i)));
      }
      level = std::move(here);
    }
    top.push_back(folder(numbered("branch-", f), std::move(level)));
  }
  for (int i = 0; i < 30; ++i) top.push_back(file(numbered("top-", i), std::uint64_t{1} << i));
  const scan::NodeTree tree = charttest::make_tree(top);
  std::vector<layout::TreemapTile> tiles;
  layout::layout_treemap(tree, 0, 0, 0, 1600, 1000, 1, std::nullopt, tiles);
  const double root = static_cast<double>(tree[0].size);

  std::size_t deep = 0, keyed_below_top = 0;
  for (const layout::TreemapTile& t : tiles) {
    deep += t.depth > 7;
    keyed_below_top += t.depth > 1 && t.color_key > 0;
  }
  ASSERT_GT(deep, 0u) << "the fixture reaches past the deepest shade";
  ASSERT_GT(keyed_below_top, 0u) << "branches share their key with what lies inside";

  for (const app::ColorMode mode : {app::ColorMode::Branch, app::ColorMode::Heat}) {
    app::views::TileColorMemo memo;
    for (const layout::TreemapTile& t : tiles) {
      const ImU32 want = app::ui::imgui_color(app::ui::from_layout(
          layout::node_color(mode, app::ViewMode::Treemap, t.color_key, t.depth, t.is_dir, t.node,
                             static_cast<double>(tree[t.node].size) / root)));
      ASSERT_EQ(app::views::tile_fill_color(memo, mode, t, tree[t.node], root), want)
          << "node " << t.node << " key " << t.color_key << " depth " << int{t.depth} << " mode "
          << int(mode);
    }
  }
}

// Two large files (laid out first, so they get labelled tiles) and four
// folders of 10,500 files each, more than the tile cap holds.
app::App app_at_the_tile_cap() {
  std::vector<Entry> top;
  for (int f = 0; f < 4; ++f) {
    std::vector<Entry> files;
    for (int i = 0; i < 10'500; ++i)
      files.push_back(file(numbered("file-", i),
                           static_cast<std::uint64_t>(10000 + (i * 7919 + f * 104729) % 1000)));
    top.push_back(folder(numbered("folder-", f), std::move(files)));
  }
  for (int i = 0; i < 2; ++i) top.push_back(file(numbered("big-", i), 120'000'000));
  return charttest::app_showing(top);
}

TEST(LargeTreemapFrame, PaintsTheSameWithAndWithoutVertexOffsets) {
  const ImVec2 display(1600, 1000);  // room for the large files and 40,000 tiles
  testui::FrameDriver with_offsets(display);
  testui::FrameDriver without_offsets(display);
  ImGui::SetCurrentContext(without_offsets.context());
  ImGui::GetIO().BackendFlags &=
      ~ImGuiBackendFlags_RendererHasVtxOffset;  // as the OpenGL 3.0 fallback

  app::App a = app_at_the_tile_cap();
  app::App b = app_at_the_tile_cap();
  for (testui::FrameDriver* d : {&with_offsets, &without_offsets}) d->move_to(ImVec2(900, 500));

  // The first frame (new windows) and settled ones with the pointer on a tile.
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    const auto [data, triangles] = charttest::paint_both(with_offsets, a, without_offsets, b);
    ASSERT_EQ(a.treemap_tiles.size(), layout::kMaxTreemapTiles);
    EXPECT_GT(data->TotalVtxCount, 4 * 65536) << "the chart needs several draw lists";
    EXPECT_GT(triangles, 40'000u * 6);
  }
  EXPECT_TRUE(charttest::drawn_text("big-0"));
  ImGui::SetCurrentContext(with_offsets.context());
  EXPECT_TRUE(charttest::drawn_text("big-0")) << "labels drawn in both";

  // The chart's extra draw lists leave the view region its context menu.
  without_offsets.click(b, ImVec2(900, 500), 1);
  EXPECT_TRUE(b.menu_target);
  EXPECT_TRUE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel));
}

}  // namespace
