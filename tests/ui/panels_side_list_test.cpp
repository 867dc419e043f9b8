// The side panel over real scans: heading and summary, the 300-row limit and
// its remainder line, rows drawn only where visible, hover, clicks, the bars.
#include "panels_fixture.hpp"

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <vector>

#include "app/ui/theme.hpp"

namespace {

namespace ui = app::ui;
using testpanels::drawn;
using testpanels::on;

// Row names are the 14-point texts with an icon ("📁 選資料夾…" is not one).
int rows_drawn() {
  int n = 0;
  for (const auto& t : ui::texts_this_frame())
    n += t.size_pt == 14.0f && (t.text.rfind("📄 ", 0) == 0 || t.text.rfind("📁 ", 0) == 0);
  return n;
}

// The heading: the 18-point text (the breadcrumb shows the same name).
std::optional<ui::DrawnText> heading() {
  for (const auto& t : ui::texts_this_frame())
    if (t.size_pt == 18.0f) return t;
  return std::nullopt;
}

std::optional<ui::DrawnText> remainder_line() {
  for (const auto& t : ui::texts_this_frame())
    if (t.text.rfind("…還有 ", 0) == 0) return t;
  return std::nullopt;
}

TEST(SideList, ListsAtMost300ChildrenAndCountsTheRest) {
  struct Case {
    int children;
    std::optional<std::string> remainder;
  };
  const Case cases[] = {
      {300, std::nullopt},
      {301, "…還有 1 個較小的項目"},
      {1300, "…還有 1,000 個較小的項目"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.children);
    testsupport::TempTree tree;
    for (int i = 0; i < c.children; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "f%04d", i);
      tree.file(name, static_cast<std::uint64_t>(i));
    }
    // Tall enough to show all 300 rows and the line after them.
    testpanels::ScannedApp s(tree, ImVec2(1280, 9400));
    s.driver.frame(s.app);
    EXPECT_EQ(rows_drawn(), 300);
    char largest[32];
    std::snprintf(largest, sizeof largest, "📄 f%04d", c.children - 1);
    const auto first_row =
        std::find_if(ui::texts_this_frame().begin(), ui::texts_this_frame().end(),
                     [](const auto& t) { return t.size_pt == 14.0f; });
    ASSERT_NE(first_row, ui::texts_this_frame().end());
    EXPECT_EQ(first_row->text, largest) << "largest first";
    const auto line = remainder_line();
    EXPECT_EQ(line ? std::optional<std::string>(line->text) : std::nullopt, c.remainder);
  }
}

TEST(SideList, DrawsOnlyTheRowsInSight) {
  testsupport::TempTree tree;
  for (int i = 0; i < 301; ++i) tree.file("f" + std::to_string(1000 + i), 1);
  testpanels::ScannedApp s(tree);
  s.driver.frame(s.app);
  const int drawn_rows = rows_drawn();
  EXPECT_GT(drawn_rows, 10);
  // 800 points hold about 25 rows of 29 points.
  EXPECT_LT(drawn_rows, 30);
  EXPECT_FALSE(remainder_line()) << "the line after the rows is out of sight";
}

TEST(SideList, HeadingSummaryAndAnEmptyFolder) {
  testsupport::TempTree tree;
  tree.folder("empty");
  tree.file("x.bin", 2048);
  testpanels::ScannedApp s(tree);
  s.driver.frame(s.app);
  ASSERT_TRUE(heading());
  EXPECT_EQ(heading()->text, tree.path());
  EXPECT_TRUE(testpanels::vertex_coloured_around(*heading(), ui::kGold, 1.0f));
  EXPECT_TRUE(drawn("2.00 KB　1 個檔案"));

  s.app.view_root = s.child(0, "empty");
  s.driver.frame(s.app);
  ASSERT_TRUE(heading());
  EXPECT_EQ(heading()->text, "empty");
  EXPECT_TRUE(drawn("0 B　0 個檔案"));
  EXPECT_EQ(rows_drawn(), 0);
  EXPECT_FALSE(remainder_line());
}

// The right edge of the size text of folder's largest child in this frame's
// list: the row's right edge, less the scroll bar when the list has one.
std::optional<float> first_size_right(const scan::ScanResult& r, scan::NodeIndex folder) {
  const std::string size = layout::format_size(r.nodes[scan::children_of(r.nodes, folder)[0]].size);
  for (const auto& t : ui::texts_this_frame())
    if (t.size_pt == ui::kListSizePt && t.text == size) return testpanels::text_end(t).x;
  return std::nullopt;
}

// The vertices the last frame drew right of x and left of the panel's edge
// (the sizes and the scroll bar), as (x, y, colour).
std::vector<std::tuple<float, float, ImU32>> vertices_right_of(float x) {
  constexpr float kPanelEdge = 300.0f;  // the panel's width at start
  std::vector<std::tuple<float, float, ImU32>> out;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; data && l < data->CmdListsCount; ++l)
    for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
      if (v.pos.x > x && v.pos.x < kPanelEdge) out.emplace_back(v.pos.x, v.pos.y, v.col);
  return out;
}

// Entering a folder whose rows overflow the list, and going back to one whose
// rows fit: the first frame of each already has the scroll bar it keeps (or
// none), with its grab, so neither the size column nor the bar changes a
// frame later.
TEST(SideList, TheFirstFrameOfAListHasTheScrollBarItKeeps) {
  testsupport::TempTree tree;
  for (int i = 0; i < 60; ++i) tree.file("long/f" + std::to_string(i), 1000 + 10 * i);
  tree.file("tiny.bin", 10);
  testpanels::ScannedApp s(tree);
  const scan::NodeIndex root = 0, long_folder = s.child(root, "long");
  s.driver.frame(s.app);
  const std::optional<float> fits = first_size_right(*s.app.result, root);
  ASSERT_TRUE(fits);
  for (const scan::NodeIndex folder : {long_folder, root, long_folder}) {
    SCOPED_TRACE(scan::node_name(s.app.result->nodes[folder]));
    s.app.view_root = folder;
    s.app.layout_key.kind = app::kLayoutStale;
    s.driver.frame(s.app);
    const std::optional<float> first = first_size_right(*s.app.result, folder);
    const auto first_bar = vertices_right_of(*fits - 40.0f);
    s.driver.frame(s.app);
    s.driver.frame(s.app);
    const std::optional<float> settled = first_size_right(*s.app.result, folder);
    ASSERT_TRUE(first && settled);
    EXPECT_EQ(*first, *settled);
    EXPECT_TRUE(first_bar == vertices_right_of(*fits - 40.0f)) << "the scroll bar changed";
    if (folder == long_folder) EXPECT_LT(*settled, *fits) << "no scroll bar beside 60 rows";
    else EXPECT_EQ(*settled, *fits);
  }
}

// Three children of the scanned folder: a folder of 3000 bytes, a file of
// 2000 and a folder of 1000.
struct Three {
  Three() {
    tree.file("big/x.bin", 3000);
    tree.file("middle.bin", 2000);
    tree.file("small/y.bin", 1000);
  }
  testsupport::TempTree tree;
};

TEST(SideList, HoveredRowIsTheListHoverAndNothingElseIs) {
  Three t;
  testpanels::ScannedApp s(t.tree);
  const auto big = drawn("📁 big");
  ASSERT_TRUE(big);
  const float row_centre = big->pos.y + ui::text_size(14.0f, big->text).y / 2.0f;
  const float below_row = row_centre + 27.0f / 2.0f;
  struct Case {
    const char* where;
    ImVec2 pos;
    std::optional<scan::NodeIndex> hover;
  };
  const Case cases[] = {
      {"on the row", on(*big), s.child(0, "big")},
      {"on the row's far end", ImVec2(250, row_centre), s.child(0, "big")},
      {"in the gap below it", ImVec2(100, below_row + 1.0f), std::nullopt},
      {"on the next row", ImVec2(100, below_row + 2.0f + 13.0f), s.child(0, "middle.bin")},
      {"on the heading", on(*heading()), std::nullopt},
      {"over the chart", ImVec2(800, 400), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    s.driver.move_to(c.pos);
    s.driver.frame(s.app);
    s.driver.frame(s.app);
    EXPECT_EQ(s.app.list_hover, c.hover);
  }
  // The hovered row has the hover fill.
  s.driver.move_to(on(*big));
  s.driver.frame(s.app);
  EXPECT_TRUE(testpanels::vertex_coloured(ImVec2(0, big->pos.y - 8), ImVec2(300, big->pos.y + 20),
                                          ui::kRowHover));
}

TEST(SideList, PrimaryClickEntersAFolderRowAndSecondaryClickTargetsTheMenu) {
  Three t;
  testpanels::ScannedApp s(t.tree);
  const scan::NodeIndex middle = s.child(0, "middle.bin");

  s.driver.click(s.app, on(*drawn("📄 middle.bin")));
  EXPECT_EQ(s.app.view_root, 0u) << "a file row records nothing";

  s.driver.click(s.app, on(*drawn("📄 middle.bin")), 1);
  EXPECT_EQ(s.app.menu_target, middle);
  s.driver.frame(s.app);
  EXPECT_TRUE(drawn("middle.bin")) << "the file's menu is open";
  EXPECT_TRUE(drawn("複製完整路徑"));

  const ImVec2 small = on(*drawn("📁 small"));
  s.driver.click(s.app, small);  // the first click closes the menu
  s.driver.click(s.app, small);
  EXPECT_EQ(s.app.view_root, s.child(0, "small"));
  EXPECT_FALSE(s.app.zoom_origin) << "a list row carries no click position";
  s.driver.frame(s.app);
  EXPECT_TRUE(drawn("📄 y.bin"));
}

// The extent of the side panel's vertices of colour c between y0 and y1, as
// [min x, max x] (the chart right of the panel may use the same colours).
std::optional<std::pair<float, float>> x_extent(ui::Rgba c, float y0, float y1) {
  constexpr float kPanelRight = 300.0f;
  const ImU32 want = ui::imgui_color(c);
  std::optional<std::pair<float, float>> e;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; l < data->CmdListsCount; ++l)
    for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
      if (v.col != want || v.pos.y < y0 || v.pos.y > y1 || v.pos.x > kPanelRight) continue;
      if (!e) e = std::make_pair(v.pos.x, v.pos.x);
      e->first = std::min(e->first, v.pos.x);
      e->second = std::max(e->second, v.pos.x);
    }
  return e;
}

TEST(SideList, BarsShowTheSizeShareInTheRingChartColours) {
  Three t;
  testpanels::ScannedApp s(t.tree);
  const scan::ScanResult& r = *s.app.result;
  const double total = static_cast<double>(r.nodes[0].size);
  struct Row {
    const char* text;
    scan::NodeIndex node;
    std::uint16_t position;
  };
  const Row rows[] = {{"📁 big", s.child(0, "big"), 0}, {"📁 small", s.child(0, "small"), 2}};
  for (const app::ColorMode mode : {app::ColorMode::Branch, app::ColorMode::Heat}) {
    for (const app::ViewMode view : {app::ViewMode::Treemap, app::ViewMode::Ring}) {
      SCOPED_TRACE(static_cast<int>(mode) * 10 + static_cast<int>(view));
      s.app.color_mode = mode;
      s.app.view = view;
      s.driver.frame(s.app);
      float widths[2] = {};
      for (int i = 0; i < 2; ++i) {
        const auto text = drawn(rows[i].text);
        ASSERT_TRUE(text);
        const scan::Node& n = r.nodes[rows[i].node];
        const ui::Rgba c = ui::from_layout(
            layout::node_color(mode, app::ViewMode::Ring, rows[i].position, 1, n.is_dir,
                               rows[i].node, static_cast<double>(n.size) / total));
        const auto bar = x_extent(ui::fade(c, 0.45f), text->pos.y - 6, text->pos.y + 20);
        const auto strip = x_extent(c, text->pos.y - 6, text->pos.y + 20);
        ASSERT_TRUE(bar && strip) << rows[i].text;
        // Fills put their solid vertices half a point inside the edge.
        widths[i] = bar->second - bar->first + 1.0f;
        EXPECT_NEAR(strip->second - strip->first + 1.0f, 4.0f, 0.01f);
        EXPECT_NEAR(strip->first, bar->first, 0.01f);
      }
      EXPECT_NEAR(widths[0] / widths[1], 3.0, 0.02) << "3000 bytes against 1000";
    }
  }
}

}  // namespace
