// Cells of the atlas's free room: handed out shelf by shelf while there is
// room, taken over least recently drawn first once there is none.
#include "app/ui/glyph_room.hpp"

#include <algorithm>
#include <limits>

namespace app::ui {
namespace {

// A cell width of zero fits no cells, so append_cell then refuses.
int cells_per_shelf(const GlyphRoom& room, int cell_width) {
  return cell_width > 0 ? room.width / cell_width : 0;
}

// Cells are laid left to right: in a room 100 wide with cells 30 wide, the shelf takes cells at x,
// x + 30 and x + 60, and a fourth call returns an invalid ref.
CellRef append_cell(GlyphRoom& room, int shelf_index) {
  RoomShelf& shelf = room.shelves[static_cast<std::size_t>(shelf_index)];
  const int n = static_cast<int>(shelf.cells.size());
  if (n >= cells_per_shelf(room, shelf.cell_width)) return {};
  shelf.cells.push_back({room.x + n * shelf.cell_width, shelf.y});
  return {shelf_index, n};
}

// The most recent frame any cell of the shelf was drawn in.
int shelf_last_used(const RoomShelf& shelf) {
  // An empty shelf gives -1, so it counts as unused in every frame from 0 on.
  int last = -1;
  for (const RoomCell& c : shelf.cells) last = std::max(last, c.last_used);
  return last;
}

}  // namespace

CellRef take_cell(GlyphRoom& room, std::uint32_t kind, int width, int height, int frame,
                  std::vector<std::uint32_t>& evicted) {
  // A size that cannot fit the room at all changes nothing and gets an invalid ref.
  if (width <= 0 || height <= 0 || width > room.width || height > room.height) return {};
  // A new cell on the kind's last shelf: earlier ones are full.
  int last_of_kind = -1;
  for (int i = 0; i < static_cast<int>(room.shelves.size()); ++i)
    if (room.shelves[static_cast<std::size_t>(i)].kind == kind) last_of_kind = i;
  if (last_of_kind >= 0)
    if (CellRef ref = append_cell(room, last_of_kind); ref.valid()) return ref;
  // A new shelf below the others.
  if (room.shelves_height + height <= room.height) {
    // The new shelf is as tall as this glyph and fixes its kind's cell width for every cell on it.
    room.shelves.push_back({room.y + room.shelves_height, height, width, kind, {}});
    room.shelves_height += height;
    return append_cell(room, static_cast<int>(room.shelves.size()) - 1);
  }
  // The kind's cell drawn longest ago.
  CellRef oldest;
  int oldest_frame = std::numeric_limits<int>::max();
  for (int s = 0; s < static_cast<int>(room.shelves.size()); ++s) {
    const RoomShelf& shelf = room.shelves[static_cast<std::size_t>(s)];
    if (shelf.kind != kind) continue;
    for (int c = 0; c < static_cast<int>(shelf.cells.size()); ++c) {
      const int used = shelf.cells[static_cast<std::size_t>(c)].last_used;
      // Cells drawn in this frame are passed over; among equally old cells the first found, the
      // topmost, wins.
      if (used < frame && used < oldest_frame) {
        oldest = {s, c};
        oldest_frame = used;
      }
    }
  }
  if (oldest.valid()) {
    // The cell keeps its place; its old owner goes to evicted so the caller can drop that glyph.
    RoomCell& cell = cell_at(room, oldest);
    if (cell.owner != kNoOwner) evicted.push_back(cell.owner);
    cell.owner = kNoOwner;
    cell.last_used = -1;
    return oldest;
  }
  // Another kind's shelf, drawn longest ago, the lowest that fits.
  int chosen = -1;
  for (int s = 0; s < static_cast<int>(room.shelves.size()); ++s) {
    const RoomShelf& shelf = room.shelves[static_cast<std::size_t>(s)];
    // Heights are compared first: for a 16-pixel glyph, a shelf 18 high last used in frame 9 beats
    // one 20 high last used in frame 5.
    if (shelf.height < height || shelf_last_used(shelf) >= frame) continue;
    if (chosen < 0) {
      chosen = s;
      continue;
    }
    const RoomShelf& best = room.shelves[static_cast<std::size_t>(chosen)];
    if (std::pair(shelf.height, shelf_last_used(shelf)) <
        std::pair(best.height, shelf_last_used(best)))
      chosen = s;
  }
  if (chosen < 0) return {};
  RoomShelf& shelf = room.shelves[static_cast<std::size_t>(chosen)];
  // The whole shelf is emptied and each owner evicted; its height stays, so shorter glyphs can sit
  // in taller cells.
  for (const RoomCell& c : shelf.cells)
    if (c.owner != kNoOwner) evicted.push_back(c.owner);
  shelf.cells.clear();
  shelf.kind = kind;
  shelf.cell_width = width;
  return append_cell(room, chosen);
}

// The dirty span grows to cover the cell: cells at x 0 and 60, 30 wide, give 0 to 90, the cell
// between included.
void mark_dirty(GlyphRoom& room, CellRef ref) {
  RoomShelf& shelf = room.shelves[static_cast<std::size_t>(ref.shelf)];
  const RoomCell& cell = cell_at(room, ref);
  const int right = cell.x + shelf.cell_width;
  if (!shelf.dirty) {
    shelf.dirty = true;
    shelf.dirty_min_x = cell.x;
    shelf.dirty_max_x = right;
  } else {
    shelf.dirty_min_x = std::min(shelf.dirty_min_x, cell.x);
    shelf.dirty_max_x = std::max(shelf.dirty_max_x, right);
  }
}

// Each dirty rectangle spans the shelf's full height; the flag is cleared, so the next call
// reports only later changes.
std::vector<AtlasRect> take_dirty(GlyphRoom& room) {
  std::vector<AtlasRect> rects;
  for (RoomShelf& shelf : room.shelves) {
    if (!shelf.dirty) continue;
    rects.push_back(
        {shelf.dirty_min_x, shelf.y, shelf.dirty_max_x - shelf.dirty_min_x, shelf.height});
    shelf.dirty = false;
  }
  return rects;
}

}  // namespace app::ui
