// The font atlas's bookkeeping, shared by the files that build the atlas
// (fonts.cpp), fill its pictographs (font_pictographs.cpp) and hand text to
// it (text.cpp). Not part of the ui module's public face: use fonts.hpp and
// text.hpp.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <set>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include <imgui.h>
#include <stb_truetype.h>

#include "app/ui/font_files.hpp"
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
  ImFont* font = nullptr;           // valid until a rebuilt atlas is swapped in
  std::set<ImWchar> extra;          // characters added since start-up (BMP and stand-ins)
  std::vector<ImWchar> ranges;      // what ImGui bakes from the faces; kept alive for the atlas
  std::vector<ImWchar> stand_ins;   // stand-ins drawn at this size (custom glyphs)
  std::vector<int> stand_in_rects;  // their custom rectangles, same order
};

// A character above U+FFFF that a face can draw, with its stand-in.
struct StandIn {
  char32_t code_point = 0;
  ImWchar stand_in = 0;
};

// An atlas baked away from the frames, and the sizes it holds.
struct AtlasDeleter {
  void operator()(ImFontAtlas* atlas) const { IM_DELETE(atlas); }
};
struct RebuiltAtlas {
  std::unique_ptr<ImFontAtlas, AtlasDeleter> atlas;
  std::vector<BakedSize> sizes;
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
  std::set<std::pair<std::size_t, ImWchar>>
      missing;  // (size index, character) noted since the last build
#ifdef VELORAN_TEXT_LOG
  std::vector<DrawnText> frame_texts;
#endif
  // The rebuild in progress, if any: the thread reads only the faces above,
  // which never change after install, and copies of the rest.
  std::future<RebuiltAtlas> rebuilt;
  std::jthread rebuilder;  // last: joined before the faces go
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

// Registers a custom glyph for every stand-in the size draws (before the
// atlas is built) and paints them into the built atlas (after). stand_ins is
// the set's list as it was when the build began.
void add_stand_in_rects(ImFontAtlas& atlas, const FontSet& set,
                        const std::vector<StandIn>& stand_ins, BakedSize& size);
void paint_stand_ins(ImFontAtlas& atlas, const FontSet& set, const std::vector<StandIn>& stand_ins,
                     std::vector<BakedSize>& sizes);

}  // namespace app::ui
