// The atlas's room for new glyphs: cells are handed out shelf by shelf, the
// one drawn longest ago is taken over when the room is full, and no cell the
// current frame draws is ever taken (its pixels are on screen this frame).
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/ui/glyph_room.hpp"

namespace {

using app::ui::CellRef;
using app::ui::GlyphRoom;

// A room of 100 × 40 pixels at (10, 20): two shelves of 20, five cells each
// for 20-pixel cells.
GlyphRoom small_room() {
  GlyphRoom room;
  room.x = 10;
  room.y = 20;
  room.width = 100;
  room.height = 40;
  return room;
}

CellRef take(GlyphRoom& room, std::uint32_t kind, int frame, std::uint32_t owner,
             std::vector<std::uint32_t>& evicted, int size = 20) {
  const CellRef ref = app::ui::take_cell(room, kind, size, size, frame, evicted);
  if (ref.valid()) {
    app::ui::cell_at(room, ref).owner = owner;
    app::ui::cell_at(room, ref).last_used = frame;
  }
  return ref;
}

}  // namespace

TEST(GlyphRoom, CellsFillTheRoomWithoutOverlapBeforeAnyIsTakenOver) {
  GlyphRoom room = small_room();
  std::vector<std::uint32_t> evicted;
  std::set<std::pair<int, int>> corners;
  for (std::uint32_t i = 0; i < 10; ++i) {
    const CellRef ref = take(room, 1, 1, i, evicted);
    ASSERT_TRUE(ref.valid()) << i;
    const app::ui::RoomCell& c = app::ui::cell_at(room, ref);
    EXPECT_GE(c.x, 10);
    EXPECT_LE(c.x + 20, 110);
    EXPECT_GE(c.y, 20);
    EXPECT_LE(c.y + 20, 60);
    EXPECT_TRUE(corners.insert({c.x, c.y}).second) << "cell handed out twice";
  }
  EXPECT_TRUE(evicted.empty());
  // Full, and every cell drawn in this frame: none is taken over.
  EXPECT_FALSE(take(room, 1, 1, 99, evicted).valid());
  EXPECT_TRUE(evicted.empty());
}

TEST(GlyphRoom, AFullRoomGivesTheCellDrawnLongestAgo) {
  GlyphRoom room = small_room();
  std::vector<std::uint32_t> evicted;
  std::vector<CellRef> refs;
  for (std::uint32_t i = 0; i < 10; ++i)
    refs.push_back(take(room, 1, static_cast<int>(i), i, evicted));
  // Cell 3 drawn again later, so cell 0 is the oldest, then 1.
  app::ui::cell_at(room, refs[0]).last_used = 0;
  app::ui::cell_at(room, refs[3]).last_used = 20;
  const CellRef a = take(room, 1, 21, 100, evicted);
  ASSERT_TRUE(a.valid());
  EXPECT_EQ(evicted, std::vector<std::uint32_t>{0});
  EXPECT_EQ(a.shelf, refs[0].shelf);
  EXPECT_EQ(a.cell, refs[0].cell);
  evicted.clear();
  take(room, 1, 21, 101, evicted);
  EXPECT_EQ(evicted, std::vector<std::uint32_t>{1});
}

TEST(GlyphRoom, AnotherKindTakesOverAShelfNotDrawnThisFrame) {
  GlyphRoom room = small_room();
  std::vector<std::uint32_t> evicted;
  for (std::uint32_t i = 0; i < 5; ++i) take(room, 1, 1, i, evicted);   // shelf 0, frame 1
  for (std::uint32_t i = 5; i < 10; ++i) take(room, 2, 2, i, evicted);  // shelf 1, frame 2
  // A third kind in frame 2: shelf 1 is drawn in this frame, shelf 0 is not.
  const CellRef ref = take(room, 3, 2, 50, evicted, 10);
  ASSERT_TRUE(ref.valid());
  EXPECT_EQ(ref.shelf, 0);
  EXPECT_EQ(evicted, (std::vector<std::uint32_t>{0, 1, 2, 3, 4}));
  // The shelf is now cut for the new kind: ten 10-pixel cells across.
  evicted.clear();
  for (std::uint32_t i = 51; i < 60; ++i) ASSERT_TRUE(take(room, 3, 2, i, evicted, 10).valid());
  EXPECT_TRUE(evicted.empty());
  // Everything is drawn in frame 2 now: a kind-1 glyph finds no place.
  EXPECT_FALSE(take(room, 1, 2, 60, evicted).valid());
  // A glyph larger than the room never fits.
  EXPECT_FALSE(app::ui::take_cell(room, 4, 20, 50, 3, evicted).valid());
}

TEST(GlyphRoom, ChangedPixelsAreHandedOutOncePerShelf) {
  GlyphRoom room = small_room();
  std::vector<std::uint32_t> evicted;
  const CellRef a = take(room, 1, 1, 0, evicted);
  take(room, 1, 1, 1, evicted);
  const CellRef c = take(room, 1, 1, 2, evicted);
  app::ui::mark_dirty(room, a);
  app::ui::mark_dirty(room, c);
  const std::vector<app::ui::AtlasRect> rects = app::ui::take_dirty(room);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].x, 10);
  EXPECT_EQ(rects[0].y, 20);
  EXPECT_EQ(rects[0].width, 60);  // the first to the third cell
  EXPECT_EQ(rects[0].height, 20);
  EXPECT_TRUE(app::ui::take_dirty(room).empty());
}
