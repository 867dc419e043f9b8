// The font atlas's bookkeeping, shared by the files that build the atlas and
// add glyphs to it (fonts.cpp), map characters above U+FFFF
// (font_pictographs.cpp) and hand text to it (text.cpp). Not part of the ui
// module's public face: use fonts.hpp and text.hpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <imgui.h>
#include <stb_truetype.h>

#include "app/ui/font_files.hpp"
#include "app/ui/glyph_raster.hpp"
#include "app/ui/glyph_room.hpp"
#include "app/ui/text.hpp"

namespace app::ui {

// ---------------------------------------------------------------------------
// Code points the toolkit cannot hold
// ---------------------------------------------------------------------------

// ImWchar is 16-bit: characters above U+FFFF get private-use stand-ins.
inline constexpr char32_t kFolderPictograph = 0x1F4C1;  // 📁
inline constexpr char32_t kFilePictograph = 0x1F4C4;    // 📄
inline constexpr char32_t kShieldPictograph = 0x1F6E1;  // 🛡
inline constexpr ImWchar kFirstStandIn = 0xE000;        // start of the private-use area
inline constexpr ImWchar kLastStandIn = 0xF8FF;         // its end
inline constexpr ImWchar kReplacement = 0xFFFD;

inline bool is_stand_in(ImWchar c) { return c >= kFirstStandIn && c <= kLastStandIn; }

// ---------------------------------------------------------------------------
// One baked size
// ---------------------------------------------------------------------------

struct BakedSize {
  float size_pt = 0;
  ImFont* font = nullptr;
  std::vector<ImWchar> ranges;  // what ImGui bakes from the faces; kept alive for the atlas
  // Glyphs drawn into the room, by their index in font->Glyphs (baked ones
  // have none), and the indices of glyphs taken over, free for new ones.
  std::vector<CellRef> glyph_cells;
  std::vector<int> free_glyphs;
  // The frame that found no cell for a glyph of this size: later glyphs of
  // that frame are not drawn only to find the room full again.
  int room_full_frame = -1;
};

// A character above U+FFFF that a face can draw, with its stand-in.
struct StandIn {
  char32_t code_point = 0;
  ImWchar stand_in = 0;
};

// ---------------------------------------------------------------------------
// The set
// ---------------------------------------------------------------------------

struct FontSet {
  FontFile text_face;          // the Traditional Chinese face
  FontFile symbol_face;        // Symbola: symbols and pictographs
  stbtt_fontinfo text_info{};  // valid when text_face.data is not empty
  stbtt_fontinfo symbol_info{};
  std::vector<BakedSize> sizes;                  // ascending size_pt; never resized after install
  float pixels_per_point = 1.0f;                 // the display scale the sizes are baked at
  std::unordered_map<char32_t, ImWchar> astral;  // code point above U+FFFF → stand-in or U+FFFD
  ImWchar next_stand_in =
      kFirstStandIn;               // handed out in order of first sight, the pictographs first
  std::vector<StandIn> stand_ins;  // every stand-in handed out, in order
  GlyphRoom room;                  // the atlas's room for glyphs drawn after the bake
  RasteriserPtr rasteriser = make_rasteriser();
  std::vector<bool> faceless;  // characters (and stand-ins) no face draws: not tried again
  bool lacked_room = false;    // a frame met more new glyphs than the room holds
#ifdef VELORAN_TEXT_LOG
  std::vector<DrawnText> frame_texts;
#endif
};

// The set that install_fonts registered in io.UserData, or none.
inline FontSet* font_set(const ImGuiIO& io) { return static_cast<FontSet*>(io.UserData); }

// Symbola's pixel height at which its em equals the text face's at the
// pixel height px, so that signs sit as large as the characters around them.
float symbol_pixel_height(const FontSet& set, float px);

// The pixel height a size is baked at.
inline float baked_pixels(const FontSet& set, const BakedSize& size) {
  return size.size_pt * set.pixels_per_point;
}

// Index into FontSet::sizes of the baked size nearest to size_pt.
std::size_t nearest_size(const FontSet& set, float size_pt);

// The stand-in for a code point above U+FFFF: a private-use character whose
// glyph comes from whichever face has one, else U+FFFD. Hands out a new
// stand-in on first sight.
ImWchar stand_in_for(FontSet& set, char32_t code_point);

// The code point a character handed to ImGui stands for: a stand-in's own,
// else the character itself.
char32_t code_point_of(const FontSet& set, ImWchar c);

// Gives the font of sizes[size_index] a glyph for c (a character the atlas
// lacks) drawn into the room, for the frame given. False when no face has
// one (noted: not tried again) or the room holds no more in this frame.
bool add_glyph(FontSet& set, std::size_t size_index, ImWchar c, int frame);

// Notes that the frame draws the glyph of c at the size (a glyph in the room
// is then not taken over before the next frame).
inline void mark_drawn(BakedSize& size, ImWchar c, GlyphRoom& room, int frame) {
  const ImWchar index = size.font->IndexLookup.Data[c];
  if (index < size.glyph_cells.size() && size.glyph_cells[index].valid())
    cell_at(room, size.glyph_cells[index]).last_used = frame;
}

}  // namespace app::ui
