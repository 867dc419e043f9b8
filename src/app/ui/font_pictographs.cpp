// Characters above U+FFFF (the interface's 📁 📄 🛡, emoji and rare CJK
// characters in names): ImGui's 16-bit characters cannot name them, so each
// gets a private-use stand-in whose glyph is a custom rectangle of the atlas,
// rendered here with stb_truetype from the face that has it.
#include <cmath>
#include <optional>

#include "app/ui/font_set.hpp"

namespace app::ui {
namespace {

struct GlyphSource {
  const stbtt_fontinfo* info = nullptr;
  int glyph = 0;
  float scale = 0;  // font units to pixels
};

// The text face draws it if it can (at ImGui's own scale for that face),
// Symbola otherwise (at the text face's em); px is the baked pixel height.
std::optional<GlyphSource> glyph_source(const FontSet& set, char32_t code_point, float px) {
  if (!set.text_face.empty()) {
    if (int g = stbtt_FindGlyphIndex(&set.text_info, static_cast<int>(code_point)))
      return GlyphSource{&set.text_info, g, stbtt_ScaleForPixelHeight(&set.text_info, px)};
  }
  if (!set.symbol_face.empty()) {
    if (int g = stbtt_FindGlyphIndex(&set.symbol_info, static_cast<int>(code_point)))
      return GlyphSource{&set.symbol_info, g,
                         stbtt_ScaleForPixelHeight(&set.symbol_info, symbol_pixel_height(set, px))};
  }
  return std::nullopt;
}

}  // namespace

ImWchar stand_in_for(FontSet& set, char32_t code_point) {
  if (auto it = set.astral.find(code_point); it != set.astral.end()) return it->second;
  ImWchar stand_in = kReplacement;
  if (set.next_stand_in <= kLastStandIn && set.next_stand_in >= kFirstStandIn &&
      glyph_source(set, code_point, kBodyPt)) {
    stand_in = set.next_stand_in++;
    set.stand_ins.push_back({code_point, stand_in});
  }
  set.astral.emplace(code_point, stand_in);
  return stand_in;
}

void add_stand_in_rects(ImFontAtlas& atlas, const FontSet& set,
                        const std::vector<StandIn>& stand_ins, BakedSize& size) {
  size.stand_ins.clear();
  size.stand_in_rects.clear();
  for (ImWchar c : size.extra) {
    if (!is_stand_in(c)) continue;
    const std::size_t slot = static_cast<std::size_t>(c - kFirstStandIn);
    if (slot >= stand_ins.size()) continue;
    const auto source = glyph_source(set, stand_ins[slot].code_point, baked_pixels(set, size));
    if (!source) continue;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0, advance = 0, bearing = 0;
    stbtt_GetGlyphBitmapBox(source->info, source->glyph, source->scale, source->scale, &x0, &y0,
                            &x1, &y1);
    stbtt_GetGlyphHMetrics(source->info, source->glyph, &advance, &bearing);
    // Offsets from the baseline for now; paint_stand_ins moves them below the ascent.
    const int rect =
        atlas.AddCustomRectFontGlyph(size.font, c, std::max(1, x1 - x0), std::max(1, y1 - y0),
                                     std::round(static_cast<float>(advance) * source->scale),
                                     ImVec2(static_cast<float>(x0), static_cast<float>(y0)));
    size.stand_ins.push_back(c);
    size.stand_in_rects.push_back(rect);
  }
}

void paint_stand_ins(ImFontAtlas& atlas, const FontSet& set, const std::vector<StandIn>& stand_ins,
                     std::vector<BakedSize>& sizes) {
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
  if (!pixels) return;
  for (BakedSize& size : sizes) {
    for (std::size_t i = 0; i < size.stand_ins.size(); ++i) {
      const ImFontAtlasCustomRect* rect = atlas.GetCustomRectByIndex(size.stand_in_rects[i]);
      const std::size_t slot = static_cast<std::size_t>(size.stand_ins[i] - kFirstStandIn);
      const auto source = glyph_source(set, stand_ins[slot].code_point, baked_pixels(set, size));
      if (!source || !rect->IsPacked()) continue;
      stbtt_MakeGlyphBitmap(
          source->info, pixels + static_cast<std::size_t>(rect->Y) * width + rect->X, rect->Width,
          rect->Height, width, source->scale, source->scale, source->glyph);
      // ImGui places custom glyphs from the line's top; stb_truetype measures from the baseline.
      if (auto* glyph =
              const_cast<ImFontGlyph*>(size.font->FindGlyphNoFallback(size.stand_ins[i]))) {
        const float ascent = std::round(size.font->Ascent);
        glyph->Y0 += ascent;
        glyph->Y1 += ascent;
      }
    }
  }
  // The RGBA copy, if one was made during the build, predates the painting.
  if (atlas.TexPixelsRGBA32) {
    ImGui::MemFree(atlas.TexPixelsRGBA32);
    atlas.TexPixelsRGBA32 = nullptr;
  }
}

}  // namespace app::ui
