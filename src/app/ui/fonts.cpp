// The font atlas: one ImFont per baked size, each the Traditional Chinese face
// with Symbola merged in for the signs it lacks, plus custom glyphs for the
// characters above U+FFFF. Built at start-up with Latin, punctuation and the
// interface's own texts; rebuilt between frames when drawn text needed more.
#include "app/ui/fonts.hpp"

#include <cmath>
#include <cstdio>

#if __has_include(<imgui_freetype.h>)
#include <imgui_freetype.h>
#define VELORAN_FREETYPE_GLYPHS 1
#endif

#include "app/ui/font_set.hpp"
#include "app/ui/interface_texts.hpp"
#include "platform/volumes.hpp"

namespace app::ui {
namespace {

// Crisp at small sizes. FreeType's light hinting snaps horizontal strokes to
// whole pixels (the sharpest of ImGui's two builders for CJK text at 11-15
// points); without it stb_truetype bakes glyphs on whole pixels with twice as
// many samples across.
#ifdef VELORAN_FREETYPE_GLYPHS
constexpr bool kHintedGlyphs = true;
#else
constexpr bool kHintedGlyphs = false;
#endif
constexpr int kOversampleH = 2;
constexpr int kOversampleV = 1;

// Baked at every size from the start.
constexpr ImWchar kBaseRanges[] = {
    0x0020, 0x007E,  // ASCII
    0x00A0, 0x00FF,  // Latin-1
    0x2000, 0x206F,  // general punctuation
    0x3000, 0x303F,  // CJK symbols and punctuation
    0xFF00, 0xFFEF,  // half- and full-width forms
    kReplacement, kReplacement,
    0,
};

void destroy(FontSet* set) { delete set; }

// The glyph list ImGui bakes for one size: the base ranges, the interface
// texts and the characters added since.
void build_ranges(BakedSize& size) {
  ImFontGlyphRangesBuilder builder;
  builder.AddRanges(kBaseRanges);
  for (std::string_view text : kInterfaceTexts) builder.AddText(text.data(), text.data() + text.size());
  for (const platform::VolumeKind kind :
       {platform::VolumeKind::Unknown, platform::VolumeKind::Removable, platform::VolumeKind::Fixed,
        platform::VolumeKind::Remote, platform::VolumeKind::Optical, platform::VolumeKind::RamDisk}) {
    const std::string_view word = platform::volume_kind_word(kind);
    builder.AddText(word.data(), word.data() + word.size());
  }
  for (ImWchar c : size.extra)
    if (!is_stand_in(c)) builder.AddChar(c);
  ImVector<ImWchar> ranges;
  builder.BuildRanges(&ranges);
  size.ranges.assign(ranges.begin(), ranges.end());
}

// One copy of each file serves every size. ImGui copies the data of a font
// added as not owned by the atlas, and frees the data of one added as owned:
// add it as owned (no copy), then take the ownership back (no free).
void keep_ownership(ImFontAtlas& atlas) { atlas.ConfigData.back().FontDataOwnedByAtlas = false; }

void build_atlas(ImGuiIO& io, FontSet& set) {
  ImFontAtlas& atlas = *io.Fonts;
  atlas.Clear();
  for (BakedSize& size : set.sizes) {
    build_ranges(size);
    ImFontConfig cfg;
    cfg.OversampleH = kHintedGlyphs ? 1 : kOversampleH;
    cfg.OversampleV = kOversampleV;
    cfg.PixelSnapH = true;
    const float px = baked_pixels(set, size);
    cfg.SizePixels = px;
    std::snprintf(cfg.Name, sizeof cfg.Name, "text %.1f pt", static_cast<double>(size.size_pt));
    if (!set.text_face.empty()) {
      cfg.FontNo = set.text_face.face;
      size.font = atlas.AddFontFromMemoryTTF(set.text_face.data(), static_cast<int>(set.text_face.size), px, &cfg,
                                             size.ranges.data());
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
    add_stand_in_rects(atlas, set, size);
  }
#ifdef VELORAN_FREETYPE_GLYPHS
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
#endif
  atlas.Build();
  paint_stand_ins(atlas, set);
  io.FontDefault = set.sizes[nearest_size(set, kBodyPt)].font;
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
    if (std::fabs(set.sizes[i].size_pt - size_pt) < std::fabs(set.sizes[best].size_pt - size_pt)) best = i;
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
    if (!face->empty() && !stbtt_InitFont(&info, face->data(), stbtt_GetFontOffsetForIndex(face->data(), face->face)))
      *face = FontFile{};
  }
  // The interface's pictographs get the first stand-ins, at every size.
  for (char32_t c : {kFolderPictograph, kFilePictograph, kShieldPictograph}) stand_in_for(*set, c);
  set->sizes.resize(std::size(kBakedSizesPt));
  for (std::size_t i = 0; i < set->sizes.size(); ++i) {
    set->sizes[i].size_pt = kBakedSizesPt[i];
    for (const StandIn& s : set->stand_ins) set->sizes[i].extra.insert(s.stand_in);
  }
  io.UserData = set.get();
  build_atlas(io, *set);
  return set;
}

bool fonts_need_rebuild(const ImGuiIO& io) {
  const FontSet* set = font_set(io);
  return set && !set->missing.empty();
}

void rebuild_fonts(ImGuiIO& io) {
  FontSet* set = font_set(io);
  if (!set || set->missing.empty()) return;
  for (const auto& [size, c] : set->missing) set->sizes[size].extra.insert(c);
  set->missing.clear();
  build_atlas(io, *set);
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
