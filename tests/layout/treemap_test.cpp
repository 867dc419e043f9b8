// Treemap layout: geometry of the rows, the cut-offs, nesting and the tile cap.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "layout/layout.hpp"
#include "tree_fixture.hpp"

namespace {

using layout::TreemapTile;
using layouttest::file;
using layouttest::folder;
using layouttest::index_of;
using layouttest::make_tree;

// Corners of a rectangle as left, top, right, bottom, the order layout_treemap takes them in.
struct Box {
  float x0, y0, x1, y1;
};

// Lays out the children of node 0, the root, into r. The first level is numbered depth 1 and no
// colour key is given, so each top-level tile keys by its own index. The tiles go into a fresh
// vector.
std::vector<TreemapTile> top_layout(const scan::NodeTree& tree, Box r) {
  std::vector<TreemapTile> out;
  layout::layout_treemap(tree, 0, r.x0, r.y0, r.x1, r.y1, 1, std::nullopt, out);
  return out;
}

// An absolute tolerance per corner, for tests that check the geometry but not the exact
// single-precision rounding.
void expect_rect(const TreemapTile& t, Box r, float tolerance = 1e-4f) {
  EXPECT_NEAR(t.x0, r.x0, tolerance);
  EXPECT_NEAR(t.y0, r.y0, tolerance);
  EXPECT_NEAR(t.x1, r.x1, tolerance);
  EXPECT_NEAR(t.y1, r.y1, tolerance);
}

// Computed in double so the product of the two float sides is not rounded again before the share
// comparisons.
double area(const TreemapTile& t) {
  return static_cast<double>(t.x1 - t.x0) * static_cast<double>(t.y1 - t.y0);
}

TEST(TreemapRows, ColumnThenStripThenColumnWithAreasInProportion) {
  const auto tree = make_tree({file("a", 5000), file("b", 4000), file("c", 2000), folder("empty")});
  const auto tiles = top_layout(tree, {10, 20, 810, 620});

  ASSERT_EQ(tiles.size(), 3u);  // the empty folder gets no tile
  // Trace: 11000 bytes over 800 by 600 = 480000 square points. a alone is a full-height column
  // 480000 * 5/11 / 600 = 363.636 wide, so x1 = 373.636. b and c share the 436.36 by 600 strip
  // that is left, split 4:2 in height, so b ends at y 420 and c fills 420 to 620.
  const Box expected[] = {
      {10, 20, 373.63635f, 620}, {373.63635f, 20, 810, 420}, {373.63635f, 420, 810, 620}};
  const char* names[] = {"a", "b", "c"};
  const double shares[] = {5.0 / 11, 4.0 / 11, 2.0 / 11};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_FLOAT_EQ(tiles[i].x0, expected[i].x0);
    EXPECT_FLOAT_EQ(tiles[i].y0, expected[i].y0);
    EXPECT_FLOAT_EQ(tiles[i].x1, expected[i].x1);
    EXPECT_FLOAT_EQ(tiles[i].y1, expected[i].y1);
    // The tolerance is relative to the whole area, so each share must match to a millionth.
    EXPECT_NEAR(area(tiles[i]), 480000.0 * shares[i], 480000.0 * 1e-6);
    EXPECT_EQ(tiles[i].node, index_of(tree, names[i]));
    EXPECT_EQ(tiles[i].depth, 1);
    // With no given key, each top-level tile's colour key is its index among the root's children.
    EXPECT_EQ(tiles[i].color_key, i);
    EXPECT_FALSE(tiles[i].is_dir);
    EXPECT_FALSE(tiles[i].show_label);
  }
}

// Exact values: the widths, the area scale and the row thickness are single
// precision where the layout says so, in its order of operations. Each row
// fails when one of them is computed in double or reordered.
struct ExactCase {
  const char* name;
  std::vector<std::uint64_t> sizes;  // files, largest first
  Box rect;
  // Expected corners in the same order as the files, compared bit for bit.
  std::vector<Box> tiles;
};

TEST(TreemapRows, ExactSinglePrecisionCorners) {
  const ExactCase cases[] = {
      {"worked example",
       {5000, 4000, 2000},
       {10, 20, 810, 620},
       {{10, 20, 0x1.75a2e8p+8f, 620},
        {0x1.75a2e8p+8f, 20, 810, 420},
        {0x1.75a2e8p+8f, 420, 810, 620}}},
      {"fractional rectangle: W x H rounded to single before the scale",
       {7, 5, 3, 2, 1},
       {0.3f, 0.7f, 977.1f, 613.9f},
       {{0.3f, 0.7f, 0x1.7c2aa8p+8f, 613.9f},
        {0x1.7c2aa8p+8f, 0.7f, 0x1.78ap+9f, 0x1.bea9e4p+8f},
        {0x1.78ap+9f, 0.7f, 0x1.e88cccp+9f, 0x1.bea9e4p+8f},
        {0x1.7c2aa8p+8f, 0x1.bea9e4p+8f, 0x1.850fap+9f, 613.9f},
        {0x1.850fap+9f, 0x1.bea9e4p+8f, 0x1.e88cc6p+9f, 613.9f}}},
      {"lengths summed in single precision past the right edge",
       {991, 499, 313, 127, 61},
       {1.5f, 2.25f, 1021.75f, 704.5f},
       {{1.5f, 2.25f, 0x1.fd51aep+8f, 704.5f},
        {0x1.fd51aep+8f, 2.25f, 1021.75f, 0x1.60ac3ap+8f},
        {0x1.fd51aep+8f, 0x1.60ac3ap+8f, 0x1.9ebaf4p+9f, 704.5f},
        {0x1.9ebaf4p+9f, 0x1.60ac3ap+8f, 1021.75f, 0x1.272bf2p+9f},
        {0x1.9ebaf4p+9f, 0x1.272bf2p+9f, 0x1.fee004p+9f, 704.5f}}},
      // The first file's column leaves a free width of 0.0093: every later
      // child gets the empty rectangle at the free corner.
      {"exhausted free side",
       {1689988, 12},
       {0, 0, 1300, 1300},
       {{0, 0, 0x1.44ff68p+10f, 1300}, {0x1.44ff68p+10f, 0, 0x1.44ff68p+10f, 0}}},
  };
  // Files are named f0, f1, ... in the listed order, which is already largest first.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<layouttest::Entry> entries;
    for (std::size_t i = 0; i < c.sizes.size(); ++i)
      entries.push_back(file("f" + std::to_string(i), c.sizes[i]));
    const auto tree = make_tree(entries);
    const auto tiles = top_layout(tree, c.rect);
    ASSERT_EQ(tiles.size(), c.tiles.size());
    for (std::size_t i = 0; i < tiles.size(); ++i) {
      SCOPED_TRACE("tile " + std::to_string(i));
      // EXPECT_EQ rather than a float tolerance, so one unit in the last place is already a
      // failure.
      EXPECT_EQ(tiles[i].x0, c.tiles[i].x0);
      EXPECT_EQ(tiles[i].y0, c.tiles[i].y0);
      EXPECT_EQ(tiles[i].x1, c.tiles[i].x1);
      EXPECT_EQ(tiles[i].y1, c.tiles[i].y1);
    }
  }
}

// Two halves of a square make the worst ratio 2 with one member and 2 again
// with both: an equal worst joins the row, and a square places it as a column.
TEST(TreemapRows, EqualWorstRatioJoinsTheRowAndSquareGivesAColumn) {
  // Alone, a on the 16 side of the square would be 16 by 8. With b the row is 16 thick and each
  // member is again 16 by 8, so the two stack one above the other.
  const auto tree = make_tree({file("a", 1), file("b", 1)});
  const auto tiles = top_layout(tree, {0, 0, 16, 16});

  ASSERT_EQ(tiles.size(), 2u);
  expect_rect(tiles[0], {0, 0, 16, 8});
  expect_rect(tiles[1], {0, 8, 16, 16});
}

struct SmallRectCase {
  const char* name;
  Box rect;
  std::vector<layouttest::Entry> entries;
  std::size_t tiles;
};

TEST(TreemapCutOffs, SmallRectanglesAndEmptyFolders) {
  // The cut-off is on x1 - x0 and y1 - y0, not on the corners: 3 is kept and 2.9 is not, also at
  // an offset of 100.5. A folder with no size and a zero-byte file give no tile, and a root with
  // no children gives none.
  const SmallRectCase cases[] = {
      {"2.9 wide", {0, 0, 2.9f, 100}, {file("f", 10)}, 0},
      {"3 wide", {0, 0, 3, 100}, {file("f", 10)}, 1},
      {"2.9 high", {0, 0, 100, 2.9f}, {file("f", 10)}, 0},
      {"3 high", {0, 0, 100, 3}, {file("f", 10)}, 1},
      {"offset 3 wide", {100.5f, 7, 103.5f, 50}, {file("f", 10)}, 1},
      {"size 0", {0, 0, 100, 100}, {folder("e"), file("z", 0)}, 0},
      {"no children", {0, 0, 100, 100}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto tree = make_tree(c.entries);
    EXPECT_EQ(top_layout(tree, c.rect).size(), c.tiles);
  }
}

struct AreaCutCase {
  const char* name;
  std::vector<layouttest::Entry> entries;
  bool sorted;
  std::vector<std::string> tiles;
};

// In an 8 by 8 rectangle over 4096 bytes each byte is exactly 1/64 square point.
TEST(TreemapCutOffs, ChildAreaBelowTwelveEndsTheWalk) {
  // 768 of 4096 bytes in 64 square points gives 768 / 64 = 12, which is kept, while 767 gives
  // 11.98 and is dropped. In the third case tiny gets 100 / 64 = 1.56 and stops the walk before
  // later, whose 996 / 64 = 15.6 would have passed.
  const AreaCutCase cases[] = {
      {"area exactly 12 is kept", {file("big", 3328), file("edge", 768)}, true, {"big", "edge"}},
      {"area 11.98 is dropped", {file("big", 3329), file("edge", 767)}, true, {"big"}},
      {"a larger child after a dropped one is never looked at",
       {file("big", 3000), file("tiny", 100), file("later", 996)},
       false,
       {"big"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // sorted is false only in the third case, where the small child is listed between two larger
    // ones.
    const auto tree = make_tree(c.entries, c.sorted);
    const auto tiles = top_layout(tree, {0, 0, 8, 8});
    ASSERT_EQ(tiles.size(), c.tiles.size());
    for (std::size_t i = 0; i < tiles.size(); ++i)
      EXPECT_EQ(tiles[i].node, index_of(tree, c.tiles[i]));
  }
}

TEST(TreemapCutOffs, DroppedChildrenLeaveTheirShareEmpty) {
  // 4 of 4096 bytes would get 1/16 square point: the big file keeps 4092/4096 of the area.
  const auto tree = make_tree({file("big", 4092), file("tiny", 4)});
  const auto tiles = top_layout(tree, {0, 0, 8, 8});
  ASSERT_EQ(tiles.size(), 1u);
  // 64 * 4092 / 4096 = 63.9375: the big tile is not widened to take the dropped child's share.
  EXPECT_NEAR(area(tiles[0]), 64.0 * 4092 / 4096, 1e-4);
}

struct NestingCase {
  const char* name;
  float w, h;
  // False when the folder's tile is too small to lay anything out inside it, so only the folder's
  // own tile appears.
  bool laid_out_inside;
  Box inner;  // where the folder's single file goes
  bool show_label;
};

TEST(TreemapNesting, InsetAndLabelStripByFolderTileSize) {
  // A side of 8 gives no inner layout while 8.5 does. The inset is 1 unless both sides exceed 30,
  // then 3. A 17-high label strip under the top inset appears only from 55 wide and 41 high, so 55
  // by 41 puts the file's top at 3 + 17 = 20.
  const NestingCase cases[] = {
      {"8 wide", 8, 9, false, {}, false},
      {"8 high", 9, 8, false, {}, false},
      {"8.5 x 9: inset 1", 8.5f, 9, true, {1, 1, 7.5f, 8}, false},
      {"30 x 31: inset 1", 30, 31, true, {1, 1, 29, 30}, false},
      {"31 x 31: inset 3", 31, 31, true, {3, 3, 28, 28}, false},
      {"54 x 41: no label", 54, 41, true, {3, 3, 51, 38}, false},
      {"55 x 40: no label", 55, 40, true, {3, 3, 52, 37}, false},
      {"55 x 41: label strip", 55, 41, true, {3, 20, 52, 38}, true},
  };
  // One folder holding one file, so the folder's tile fills the whole rectangle and the file fills
  // what the inset and the label strip leave.
  const auto tree = make_tree({folder("f", {file("x", 1000)})});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto tiles = top_layout(tree, {0, 0, c.w, c.h});
    ASSERT_EQ(tiles.size(), c.laid_out_inside ? 2u : 1u);
    expect_rect(tiles[0], {0, 0, c.w, c.h});
    EXPECT_TRUE(tiles[0].is_dir);
    EXPECT_EQ(tiles[0].show_label, c.show_label);
    if (!c.laid_out_inside) continue;
    EXPECT_EQ(tiles[1].node, index_of(tree, "x"));
    EXPECT_EQ(tiles[1].depth, 2);
    EXPECT_FALSE(tiles[1].show_label);
    expect_rect(tiles[1], c.inner);
  }
}

// A tree with varied sizes, files and folders, nested four levels deep.
std::vector<layouttest::Entry> varied_entries(std::uint32_t& seed, int level) {
  // A linear congruential step on the caller's seed, which is passed by reference so nested calls
  // continue one sequence and the tree is the same on every run. The low 8 bits are dropped.
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  std::vector<layouttest::Entry> entries;
  // Each level has 1 to 7 entries. Folders are made only below level 4, so nesting stops at level
  // 4, and file sizes run from 1 to 100000 bytes.
  const std::uint32_t count = 1 + next() % 7;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::string name = "n" + std::to_string(level) + "_" + std::to_string(next());
    if (level < 4 && next() % 2 == 0)
      entries.push_back(folder(name, varied_entries(seed, level + 1)));
    else
      entries.push_back(file(name, 1 + next() % 100000));
  }
  return entries;
}

TEST(TreemapNesting, PreOrderContainmentAndInheritedKeys) {
  std::uint32_t seed = 12345;
  auto top = varied_entries(seed, 1);
  // One more top-level folder, built from the continuing seed, with its children starting at level
  // 2.
  top.push_back(folder("wide", varied_entries(seed, 2)));
  const auto tree = make_tree(top);
  const auto tiles = top_layout(tree, {0, 0, 1200, 800});
  ASSERT_GT(tiles.size(), 20u);

  const auto top_children = scan::children_of(tree, 0);
  std::vector<std::size_t> open;  // tile index of the enclosing folder at each depth
  double top_area = 0;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const TreemapTile& t = tiles[i];
    SCOPED_TRACE("tile " + std::to_string(i));
    ASSERT_GE(t.depth, 1);
    ASSERT_LE(t.depth, open.size() + 1);  // never skips a level: pre-order
    // Drops the folders this tile has left, so open.back() is its parent whenever depth > 1.
    open.resize(t.depth - 1);
    EXPECT_EQ(t.is_dir, tree[t.node].is_dir);
    if (t.depth == 1) {
      EXPECT_EQ(tree[t.node].parent, 0u);
      // Ties color_key to the tile's position among the root's children.
      EXPECT_EQ(top_children[t.color_key], t.node);
      top_area += area(t);
    } else {
      const TreemapTile& p = tiles[open.back()];
      EXPECT_EQ(tree[t.node].parent, p.node);
      EXPECT_EQ(t.color_key, p.color_key);
      const float w = p.x1 - p.x0, h = p.y1 - p.y0;
      // The same inset and label rules as the nesting cases. The slack allows for float rounding
      // of the inner corners.
      const float inset = w > 30 && h > 30 ? 3.0f : 1.0f;
      const float label = p.show_label ? 17.0f : 0.0f;
      const float slack = 1e-3f;
      EXPECT_GE(t.x0, p.x0 + inset - slack);
      EXPECT_GE(t.y0, p.y0 + inset + label - slack);
      EXPECT_LE(t.x1, p.x1 - inset + slack);
      EXPECT_LE(t.y1, p.y1 - inset + slack);
    }
    EXPECT_LE(t.x0, t.x1);
    EXPECT_LE(t.y0, t.y1);
    // Files are pushed too. The next tile's resize removes such an entry unless that tile is
    // deeper, and then the parent check above fails.
    open.push_back(i);
  }
  // Every top-level child is far above 12 square points here, so none is dropped.
  EXPECT_NEAR(top_area, 1200.0 * 800.0, 1200.0 * 800.0 * 1e-5);
}

TEST(TreemapNesting, GivenKeyIsInheritedByEveryTile) {
  const auto tree =
      make_tree({folder("a", {file("a1", 300), folder("a2", {file("a21", 100)})}), file("b", 200)});
  std::vector<TreemapTile> out;
  // Depth 3 and key 7 are passed in, so the first level is numbered 3 and the given key replaces
  // the per-index key on all five tiles, nested ones included.
  layout::layout_treemap(tree, 0, 0, 0, 400, 300, 3, std::uint16_t{7}, out);
  ASSERT_EQ(out.size(), 5u);
  for (const auto& t : out) EXPECT_EQ(t.color_key, 7);
  EXPECT_EQ(out[0].depth, 3);
  // out[0] is a top-level tile at depth 3, and the tile right after it is one of its children at
  // depth 4, as pre-order requires.
  EXPECT_EQ(out[1].depth, 4);
}

TEST(TreemapCap, TilesAlreadyPresentCountTowardTheCap) {
  const auto tree = make_tree({file("a", 3), file("b", 2), file("c", 1)});
  const struct {
    std::size_t present, appended;
  } cases[] = {{40000, 0}, {39999, 1}, {39998, 2}, {0, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.present);
    // out starts with present default tiles. The cap counts the whole vector, not just what this
    // call appends, so 40000 already present leaves no room.
    std::vector<TreemapTile> out(c.present);
    layout::layout_treemap(tree, 0, 0, 0, 600, 400, 1, std::nullopt, out);
    EXPECT_EQ(out.size(), c.present + c.appended);
  }
}

TEST(TreemapCap, LargeTreeStopsInPreOrderAfterTheLastTile) {
  // 100 folders of 500 files: 50,100 tiles would fit without the cap.
  std::vector<layouttest::Entry> top;
  for (int f = 0; f < 100; ++f) {
    std::vector<layouttest::Entry> files;
    for (int i = 0; i < 500; ++i)
      files.push_back(file("f" + std::to_string(f) + "_" + std::to_string(i), 1));
    top.push_back(folder("d" + std::to_string(f), std::move(files)));
  }
  const auto tree = make_tree(top);
  // Each folder gets about 1,000,000 square points and each file about a five-hundredth of that,
  // far above the cut-offs, so only the cap stops the walk.
  const auto tiles = top_layout(tree, {0, 0, 10000, 10000});

  ASSERT_EQ(tiles.size(), layout::kMaxTreemapTiles);
  // 79 folders with all 501 tiles, then the 80th folder's tile and 420 of its files.
  std::size_t folders = 0, last_folder = 0;
  // Depth-1 tiles are the folders. The tiles after the last one are that folder's files: 79 * 501
  // + 1 + 420 = 40000.
  for (std::size_t i = 0; i < tiles.size(); ++i)
    if (tiles[i].depth == 1) ++folders, last_folder = i;
  EXPECT_EQ(folders, 80u);
  EXPECT_EQ(tiles.size() - last_folder - 1, 420u);
}

}  // namespace
