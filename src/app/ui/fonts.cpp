// The font atlas: one ImFont per baked size, each the Traditional Chinese face
// with Symbola merged in for the signs it lacks. Baked at start-up with Latin,
// punctuation and the interface's own texts, plus a free room. A character
// that text meets later is drawn into the room at once, before the text is
// laid out (glyph_raster.hpp draws it as ImGui's builder would have), and
// given to the font as a glyph of its own; the texture takes just the changed
// rectangles before the frame is rendered. A full room gives the cells drawn
// longest ago to new glyphs, never one the current frame draws.
#include "app/ui/fonts.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#ifdef VELORAN_FREETYPE_GLYPHS
#include <imgui_freetype.h>
#endif

#include "app/ui/font_set.hpp"
#include "app/ui/interface_texts.hpp"
#include "scan/scan.hpp"

namespace app::ui {
namespace {

// The room for glyphs drawn after the bake: about a million atlas pixels at
// a scale of 1 (some 2,900 characters at the list's size), growing with the
// square of the scale. Atlas width in pixels: ImGui's choice for the baked
// glyphs alone, so that the room adds only height.
constexpr double kRoomPixelsAtScale1 = 1024.0 * 1024.0;
constexpr int kAtlasWidthPx = 2048;
constexpr int kWideAtlasWidthPx = 4096;  // from a scale of 2
constexpr int kGlyphPaddingPx = 1;       // ImGui's: left of and above each glyph

// A cell of the room holds a glyph of up to 1.25 em across and down, plus its
// padding; larger glyphs take cells of whole multiples of it.
constexpr float kCellEm = 1.25f;

// Baked at every size from the start.
constexpr ImWchar kBaseRanges[] = {
    0x0020,       0x007E,  // ASCII
    0x00A0,       0x00FF,  // Latin-1
    0x2000,       0x206F,  // general punctuation
    0x3000,       0x303F,  // CJK symbols and punctuation
    0xFF00,       0xFFEF,  // half- and full-width forms
    kReplacement, kReplacement, 0,
};

void destroy(FontSet* set) { delete set; }

// The glyph list ImGui bakes for one size: the base ranges and the interface
// texts.
void build_ranges(BakedSize& size) {
  ImFontGlyphRangesBuilder builder;
  builder.AddRanges(kBaseRanges);
  for (std::string_view text : kInterfaceTexts)
    builder.AddText(text.data(), text.data() + text.size());
  for (const platform::VolumeKind kind :
       {platform::VolumeKind::Unknown, platform::VolumeKind::Removable, platform::VolumeKind::Fixed,
        platform::VolumeKind::Remote, platform::VolumeKind::Optical,
        platform::VolumeKind::RamDisk}) {
    const std::string_view word = scan::drive_kind_word(kind);
    builder.AddText(word.data(), word.data() + word.size());
  }
  ImVector<ImWchar> ranges;
  builder.BuildRanges(&ranges);
  size.ranges.assign(ranges.begin(), ranges.end());
}

// One copy of each file serves every size. ImGui copies the data of a font
// added as not owned by the atlas, and frees the data of one added as owned:
// add it as owned (no copy), then take the ownership back (no free).
void keep_ownership(ImFontAtlas& atlas) { atlas.ConfigData.back().FontDataOwnedByAtlas = false; }

int atlas_width(float pixels_per_point) {
  return pixels_per_point >= 2.0f ? kWideAtlasWidthPx : kAtlasWidthPx;
}

// Bakes every size into atlas, with the room below.
void build_atlas(ImFontAtlas& atlas, FontSet& set) {
  atlas.Clear();
  for (BakedSize& size : set.sizes) {
    build_ranges(size);
    ImFontConfig cfg;
    cfg.OversampleH = kOversampleH;
    cfg.OversampleV = kOversampleV;
    cfg.PixelSnapH = true;
    const float px = baked_pixels(set, size);
    cfg.SizePixels = px;
    std::snprintf(cfg.Name, sizeof cfg.Name, "text %.1f pt", static_cast<double>(size.size_pt));
    if (!set.text_face.empty()) {
      cfg.FontNo = set.text_face.face;
      size.font = atlas.AddFontFromMemoryTTF(
          set.text_face.data(), static_cast<int>(set.text_face.size), px, &cfg, size.ranges.data());
      keep_ownership(atlas);
    } else {
      size.font = atlas.AddFontDefault(&cfg);
    }
    if (!set.symbol_face.empty()) {
      ImFontConfig merge = cfg;
      merge.MergeMode = true;  // fills only what the text face lacks
      merge.FontNo = set.symbol_face.face;
      atlas.AddFontFromMemoryTTF(set.symbol_face.data(), static_cast<int>(set.symbol_face.size),
                                 symbol_pixel_height(set, px), &merge, size.ranges.data());
      keep_ownership(atlas);
    }
  }
  atlas.TexDesiredWidth = atlas_width(set.pixels_per_point);
  atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;  // the room is height enough
  const int room_width = atlas.TexDesiredWidth - 2 * kGlyphPaddingPx;
  const double scale = set.pixels_per_point;
  const int room_height =
      static_cast<int>(std::ceil(kRoomPixelsAtScale1 * scale * scale / room_width));
  const int room = atlas.AddCustomRectRegular(room_width, room_height);
#ifdef VELORAN_FREETYPE_GLYPHS
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
#endif
  if (!atlas.Build() && !(set.text_face.empty() && set.symbol_face.empty())) {
    // A face the builder refused after all (FreeType's own checks): the
    // built-in font, as when there is no face at all.
    set.text_face = FontFile{};
    set.symbol_face = FontFile{};
    build_atlas(atlas, set);
    return;
  }
  set.room = GlyphRoom{};
  if (const ImFontAtlasCustomRect* r = atlas.GetCustomRectByIndex(room); r && r->IsPacked()) {
    set.room.x = r->X;
    set.room.y = r->Y;
    set.room.width = r->Width;
    set.room.height = r->Height;
  }
  for (BakedSize& size : set.sizes) {
    size.glyph_cells.assign(static_cast<std::size_t>(size.font->Glyphs.Size), CellRef{});
    size.free_glyphs.clear();
  }
}

void use_default_font(ImGuiIO& io, const FontSet& set) {
  io.FontDefault = set.sizes[nearest_size(set, kBodyPt)].font;
}

// Room cells of one kind share a size and a cell size.
std::uint32_t cell_kind(std::size_t size_index, int across, int down) {
  return static_cast<std::uint32_t>(size_index) << 16 | static_cast<std::uint32_t>(across) << 8 |
         static_cast<std::uint32_t>(down);
}

std::uint32_t cell_owner(std::size_t size_index, ImWchar c) {
  return static_cast<std::uint32_t>(size_index) << 16 | c;
}

// Takes the glyph of the cell's former owner out of its font: the character
// is missing again, its glyph's place free for another.
void forget_glyph(FontSet& set, std::uint32_t owner) {
  BakedSize& size = set.sizes[owner >> 16];
  ImFont& font = *size.font;
  const ImWchar c = static_cast<ImWchar>(owner & 0xFFFF);
  const int index = font.IndexLookup[c];
  font.IndexLookup[c] = static_cast<ImWchar>(-1);
  font.IndexAdvanceX[c] = font.FallbackAdvanceX;
  font.Glyphs[index].Visible = false;
  size.glyph_cells[static_cast<std::size_t>(index)] = CellRef{};
  size.free_glyphs.push_back(index);
}

// Draws the glyph of code point cp at the size: the text face's, else Symbola's.
bool draw_for_size(FontSet& set, const BakedSize& size, char32_t cp, GlyphBitmap& out) {
  const float px = baked_pixels(set, size);
  const float ascent = std::floor(size.font->Ascent + 0.5f);  // ImGui places glyphs on it rounded
  if (!set.text_face.empty() &&
      draw_glyph(*set.rasteriser, set.text_face, set.text_info, px, ascent, cp, out))
    return true;
  return !set.symbol_face.empty() && draw_glyph(*set.rasteriser, set.symbol_face, set.symbol_info,
                                                symbol_pixel_height(set, px), ascent, cp, out);
}

// Gives the font a glyph for c at the place of the drawn bitmap in the atlas;
// returns its index in font.Glyphs.
int give_glyph(BakedSize& size, ImWchar c, const GlyphBitmap& g, int tx, int ty) {
  ImFont& font = *size.font;
  const ImFontAtlas& atlas = *font.ContainerAtlas;
  const float w = static_cast<float>(atlas.TexWidth), h = static_cast<float>(atlas.TexHeight);
  // AddGlyph applies the font's snapping; the glyph then moves to a free place, if any.
  font.AddGlyph(font.ConfigData, c, g.x0, g.y0, g.x1, g.y1, static_cast<float>(tx) / w,
                static_cast<float>(ty) / h, static_cast<float>(tx + g.width) / w,
                static_cast<float>(ty + g.height) / h, g.advance);
  int index = font.Glyphs.Size - 1;
  if (!size.free_glyphs.empty()) {
    index = size.free_glyphs.back();
    size.free_glyphs.pop_back();
    font.Glyphs[index] = font.Glyphs.back();
    font.Glyphs.pop_back();
  } else {
    size.glyph_cells.push_back(CellRef{});
  }
  if (c >= font.IndexLookup.Size) {
    font.IndexLookup.resize(c + 1, static_cast<ImWchar>(-1));
    font.IndexAdvanceX.resize(c + 1, font.FallbackAdvanceX);
  }
  font.IndexLookup[c] = static_cast<ImWchar>(index);
  font.IndexAdvanceX[c] = font.Glyphs[index].AdvanceX;
  // Glyphs may have moved: the fallback glyph is found again.
  font.FallbackGlyph = &font.Glyphs[font.IndexLookup[font.FallbackChar]];
  return index;
}

}  // namespace

float symbol_pixel_height(const FontSet& set, float px) {
  float em_px = px;
  if (!set.text_face.empty())
    em_px = stbtt_ScaleForPixelHeight(&set.text_info, px) /
            stbtt_ScaleForMappingEmToPixels(&set.text_info, 1.0f);
  return stbtt_ScaleForMappingEmToPixels(&set.symbol_info, em_px) /
         stbtt_ScaleForPixelHeight(&set.symbol_info, 1.0f);
}

std::size_t nearest_size(const FontSet& set, float size_pt) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < set.sizes.size(); ++i)
    if (std::fabs(set.sizes[i].size_pt - size_pt) < std::fabs(set.sizes[best].size_pt - size_pt))
      best = i;
  return best;
}

std::unique_ptr<FontSet, void (*)(FontSet*)> install_fonts(ImGuiIO& io, float pixels_per_point) {
  std::unique_ptr<FontSet, void (*)(FontSet*)> set(new FontSet, destroy);
  set->pixels_per_point = pixels_per_point > 0 ? pixels_per_point : 1.0f;
  io.FontGlobalScale = 1.0f / set->pixels_per_point;
  set->text_face = read_text_face();
  set->symbol_face = read_symbol_face();
  for (FontFile* face : {&set->text_face, &set->symbol_face}) {
    stbtt_fontinfo& info = face == &set->text_face ? set->text_info : set->symbol_info;
    if (!face->empty() &&
        !stbtt_InitFont(&info, face->data(), stbtt_GetFontOffsetForIndex(face->data(), face->face)))
      *face = FontFile{};
  }
  // The interface's pictographs get the first stand-ins.
  for (char32_t c : {kFolderPictograph, kFilePictograph, kShieldPictograph}) stand_in_for(*set, c);
  set->faceless.assign(0x10000, false);
  set->sizes.resize(std::size(kBakedSizesPt));
  for (std::size_t i = 0; i < set->sizes.size(); ++i) set->sizes[i].size_pt = kBakedSizesPt[i];
  io.UserData = set.get();
  build_atlas(*io.Fonts, *set);
  use_default_font(io, *set);
  return set;
}

bool add_glyph(FontSet& set, std::size_t size_index, ImWchar c, int frame) {
  if (set.faceless[c]) return false;
  BakedSize& size = set.sizes[size_index];
  if (size.room_full_frame == frame) {
    set.lacked_room = true;
    return false;
  }
  GlyphBitmap g;
  if (!draw_for_size(set, size, code_point_of(set, c), g)) {
    set.faceless[c] = true;
    return false;
  }
  ImFontAtlas& atlas = *size.font->ContainerAtlas;
  const int cell_w = static_cast<int>(std::ceil(baked_pixels(set, size) * kCellEm)) * kOversampleH +
                     kGlyphPaddingPx;
  const int cell_h =
      static_cast<int>(std::ceil(baked_pixels(set, size) * kCellEm)) + kGlyphPaddingPx;
  const int across = std::max(1, (g.width + kGlyphPaddingPx + cell_w - 1) / cell_w);
  const int down = std::max(1, (g.height + kGlyphPaddingPx + cell_h - 1) / cell_h);
  std::vector<std::uint32_t> evicted;
  const CellRef ref = take_cell(set.room, cell_kind(size_index, across, down), across * cell_w,
                                down * cell_h, frame, evicted);
  for (std::uint32_t owner : evicted) forget_glyph(set, owner);
  if (!ref.valid() || !atlas.TexPixelsAlpha8) {
    size.room_full_frame = frame;
    set.lacked_room = true;
    return false;
  }
  RoomCell& cell = cell_at(set.room, ref);
  const RoomShelf& shelf = set.room.shelves[static_cast<std::size_t>(ref.shelf)];
  for (int y = 0; y < shelf.height; ++y)
    std::memset(
        atlas.TexPixelsAlpha8 + static_cast<std::size_t>(cell.y + y) * atlas.TexWidth + cell.x, 0,
        static_cast<std::size_t>(shelf.cell_width));
  const int tx = cell.x + kGlyphPaddingPx, ty = cell.y + kGlyphPaddingPx;
  for (int y = 0; y < g.height; ++y)
    std::memcpy(atlas.TexPixelsAlpha8 + static_cast<std::size_t>(ty + y) * atlas.TexWidth + tx,
                g.coverage.data() + static_cast<std::size_t>(y) * g.width,
                static_cast<std::size_t>(g.width));
  const int index = give_glyph(size, c, g, tx, ty);
  size.glyph_cells[static_cast<std::size_t>(index)] = ref;
  cell.owner = cell_owner(size_index, c);
  cell.last_used = frame;
  mark_dirty(set.room, ref);
  return true;
}

std::vector<AtlasRect> take_new_glyph_rects(ImGuiIO& io) {
  FontSet* set = font_set(io);
  return set ? take_dirty(set->room) : std::vector<AtlasRect>{};
}

bool fonts_lacked_room(const ImGuiIO& io) {
  const FontSet* set = font_set(io);
  return set && set->lacked_room;
}

#ifdef VELORAN_TEXT_LOG
void begin_text_frame(ImGuiIO& io) {
  if (FontSet* set = font_set(io)) set->frame_texts.clear();
}

const std::vector<DrawnText>& texts_this_frame() {
  static const std::vector<DrawnText> none;
  const FontSet* set = font_set(ImGui::GetIO());
  return set ? set->frame_texts : none;
}
#endif

}  // namespace app::ui
