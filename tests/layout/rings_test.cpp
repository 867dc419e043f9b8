// Ring-chart layout: spans, rings, the minimum span per ring and the depth limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/layout.hpp"
#include "tree_fixture.hpp"

namespace {

using layout::RingSegment;
using layouttest::file;
using layouttest::folder;
using layouttest::index_of;
using layouttest::make_tree;

std::vector<RingSegment> top_rings(const scan::NodeTree& tree, std::uint8_t depth = 1) {
  std::vector<RingSegment> out;
  layout::layout_rings(tree, 0, 0.0f, layout::kFullTurnRad, depth, std::nullopt, out);
  return out;
}

const RingSegment* find(const std::vector<RingSegment>& segs, scan::NodeIndex node) {
  for (const auto& s : segs)
    if (s.node == node) return &s;
  return nullptr;
}

TEST(RingLayout, NothingForAnEmptyFolder) {
  const std::vector<std::vector<layouttest::Entry>> trees = {
      {}, {folder("e")}, {file("z", 0), folder("e2")}};
  for (const auto& entries : trees) {
    const auto tree = make_tree(entries);
    EXPECT_TRUE(top_rings(tree).empty());
  }
}

TEST(RingLayout, TopRingFillsTheTurnAndDeeperNodesGoOutward) {
  const auto tree = make_tree({folder("a", {folder("b", {file("c", 4500)}), file("a1", 500)}),
                               file("d", 4000), file("e", 2000), folder("empty")});
  const auto segs = top_rings(tree);

  float sum = 0;
  float cursor = 0;
  std::vector<scan::NodeIndex> ring_one;
  for (const auto& s : segs) {
    EXPECT_LT(s.start, s.end);
    if (s.depth != 1) continue;
    EXPECT_EQ(s.start, cursor);  // no gaps along a ring
    cursor = s.end;
    sum += s.end - s.start;
    ring_one.push_back(s.node);
  }
  const std::vector<scan::NodeIndex> expected = {index_of(tree, "a"), index_of(tree, "d"),
                                                 index_of(tree, "e")};
  EXPECT_EQ(ring_one, expected);  // the empty folder stops the walk
  EXPECT_NEAR(sum, layout::kFullTurnRad, 0.001f);

  const RingSegment* b = find(segs, index_of(tree, "b"));
  const RingSegment* c = find(segs, index_of(tree, "c"));
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(b->depth, 2);
  EXPECT_EQ(c->depth, 3);
  EXPECT_FALSE(c->is_dir);
  EXPECT_TRUE(b->is_dir);
  EXPECT_EQ(c->color_key, 0);  // inherited from "a"
  EXPECT_EQ(find(segs, index_of(tree, "e"))->color_key, 2);

  // Pre-order: a, then everything inside a, then d.
  ASSERT_GE(segs.size(), 6u);
  EXPECT_EQ(segs[0].node, index_of(tree, "a"));
  EXPECT_EQ(segs[1].node, index_of(tree, "b"));
  EXPECT_EQ(segs[2].node, index_of(tree, "c"));
  EXPECT_EQ(segs[3].node, index_of(tree, "a1"));
  EXPECT_EQ(segs[4].node, index_of(tree, "d"));
  // The children of "a" share its own angle, starting where it starts.
  EXPECT_EQ(segs[1].start, segs[0].start);
  EXPECT_NEAR(segs[3].end, segs[0].end, 1e-5f);
}

// Exact angles: each span is the size share narrowed to single precision,
// times the single-precision turn, against the folder's full size, so a
// dropped child leaves its share of the turn empty at the end.
struct ExactSpanCase {
  const char* name;
  std::vector<std::uint64_t> sizes;  // files, largest first
  std::vector<float> ends;           // of the ring-1 segments, in order
};

TEST(RingLayout, ExactSinglePrecisionAngles) {
  const ExactSpanCase cases[] = {
      {"a dropped child's share stays empty", {10000, 19}, {0x1.915c7ep+2f}},
      {"worked example", {5000, 4000, 2000}, {0x1.6d9132p+1f, 0x1.4902acp+2f, 0x1.921fb6p+2f}},
      {"share narrowed before the turn",
       {41607, 4010, 2926},
       {0x1.58aabcp+2f, 0x1.79e2ap+2f, 0x1.921fb4p+2f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<layouttest::Entry> entries;
    for (std::size_t i = 0; i < c.sizes.size(); ++i)
      entries.push_back(file("f" + std::to_string(i), c.sizes[i]));
    const auto segs = top_rings(make_tree(entries));
    ASSERT_EQ(segs.size(), c.ends.size());
    float start = 0.0f;
    for (std::size_t i = 0; i < segs.size(); ++i) {
      SCOPED_TRACE("segment " + std::to_string(i));
      EXPECT_EQ(segs[i].start, start);
      EXPECT_EQ(segs[i].end, c.ends[i]);
      start = segs[i].end;
    }
  }
}

struct MinSpanCase {
  const char* name;
  std::uint64_t small;  // beside a file of 10000 bytes
  bool nested;          // inside a folder that has the whole turn on ring 1
  bool kept;
};

TEST(RingLayout, MinimumSpanShrinksWithTheRing) {
  // Of the whole turn, 19 of 10020 bytes span 0.0119 rad, 20 of 10021 0.0125,
  // 9 of 10010 0.00565 and 10 of 10011 0.00628.
  const MinSpanCase cases[] = {
      {"ring 1, below 0.012", 19, false, false},        {"ring 1, above 0.012", 20, false, true},
      {"ring 1, 0.0063 is too thin", 10, false, false}, {"ring 2, below 0.006", 9, true, false},
      {"ring 2, above 0.006", 10, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<layouttest::Entry> entries = {file("big", 10000), file("small", c.small),
                                              file("smaller", 1)};
    const auto tree = c.nested ? make_tree({folder("all", entries)}) : make_tree(entries);
    const auto segs = top_rings(tree);
    EXPECT_NE(find(segs, index_of(tree, "big")), nullptr);
    EXPECT_EQ(find(segs, index_of(tree, "small")) != nullptr, c.kept);
    EXPECT_EQ(find(segs, index_of(tree, "smaller")), nullptr);
  }
}

TEST(RingLayout, SevenDeepChainStopsAtTheSixthRing) {
  layouttest::Entry deepest = folder("d7", {file("f", 100)});
  for (int level = 6; level >= 1; --level) deepest = folder("d" + std::to_string(level), {deepest});
  const auto tree = make_tree({deepest});
  const auto segs = top_rings(tree);

  ASSERT_EQ(segs.size(), 6u);
  for (std::size_t i = 0; i < segs.size(); ++i) {
    EXPECT_EQ(segs[i].node, index_of(tree, "d" + std::to_string(i + 1)));
    EXPECT_EQ(segs[i].depth, i + 1);
  }
}

TEST(RingLayout, TopCallBeyondTheLastRingStoresSixAndStaysFlat) {
  const auto tree =
      make_tree({folder("a", {file("a1", 300)}), folder("b", {file("b1", 200)}), file("c", 100)});
  const auto segs = top_rings(tree, 7);
  ASSERT_EQ(segs.size(), 3u);
  for (const auto& s : segs) {
    EXPECT_EQ(s.depth, layout::kDeepestRing);
    EXPECT_EQ(tree[s.node].parent, 0u);
  }
}

TEST(RingLayout, GivenKeyAndAngleRangeAreUsed) {
  const auto tree = make_tree({folder("a", {file("a1", 300)}), file("b", 100)});
  std::vector<RingSegment> out;
  layout::layout_rings(tree, 0, 1.0f, 3.0f, 2, std::uint16_t{9}, out);
  ASSERT_EQ(out.size(), 3u);
  for (const auto& s : out) EXPECT_EQ(s.color_key, 9);
  EXPECT_EQ(out[0].start, 1.0f);
  EXPECT_FLOAT_EQ(out[0].end, 2.5f);
  EXPECT_EQ(out[1].depth, 3);
  EXPECT_FLOAT_EQ(out[2].end, 3.0f);
}

}  // namespace
