// The free room of the font atlas that glyphs first met in text are drawn
// into while the window runs: a fixed rectangle of the texture, cut into
// shelves (full-width rows) of equal cells, each shelf holding one kind of
// glyph (one baked size, one cell size). When the room is full, the cell
// used longest ago is taken over; a cell drawn in the current frame never is,
// since that frame's vertices point at its pixels. Pure bookkeeping: the
// pixels and the fonts' glyph tables are fonts.cpp's.
#pragma once

#include <cstdint>
#include <vector>

#include "app/ui/fonts.hpp"

namespace app::ui {

// What a cell holds: a key its user chooses (a size and a character), or none.
inline constexpr std::uint32_t kNoOwner = 0xFFFFFFFFu;

struct RoomCell {
  int x = 0;  // top-left corner in the atlas, pixels
  int y = 0;
  std::uint32_t owner = kNoOwner;
  int last_used = -1;  // the frame that last drew it
};

// A row of the room cut into cells of one kind.
struct RoomShelf {
  int y = 0;       // in the atlas, pixels
  int height = 0;  // of every cell
  int cell_width = 0;
  std::uint32_t kind = 0;
  std::vector<RoomCell> cells;  // from the left edge
  bool dirty = false;           // pixels changed since they were last taken
  int dirty_min_x = 0, dirty_max_x = 0;
};

struct GlyphRoom {
  int x = 0, y = 0, width = 0, height = 0;  // the rectangle in the atlas, pixels
  int shelves_height = 0;                   // taken from the top down
  std::vector<RoomShelf> shelves;
};

// A cell: its shelf and its place on the shelf.
struct CellRef {
  int shelf = -1;
  int cell = -1;
  bool valid() const { return shelf >= 0; }
};

// A cell of width × height pixels for a glyph of the given kind (a kind has
// one cell size), drawn in
// frame: a new cell on one of the kind's shelves, else a new shelf, else the
// kind's cell drawn longest ago, else a shelf of another kind that no cell of
// this frame is on (its height at least height). The owners of the cells
// taken over are appended to evicted. Invalid when every choice is drawn in
// this frame.
CellRef take_cell(GlyphRoom& room, std::uint32_t kind, int width, int height, int frame,
                  std::vector<std::uint32_t>& evicted);

inline RoomCell& cell_at(GlyphRoom& room, CellRef ref) {
  return room.shelves[static_cast<std::size_t>(ref.shelf)]
      .cells[static_cast<std::size_t>(ref.cell)];
}

// Notes that the pixels of the cell changed.
void mark_dirty(GlyphRoom& room, CellRef ref);

// The rectangles changed since the last call (one per shelf at most), and
// forgets them.
std::vector<AtlasRect> take_dirty(GlyphRoom& room);

}  // namespace app::ui
