// One glyph drawn for the atlas exactly as ImGui's own atlas builder of this
// build draws it (FreeType with light hinting where ImGui was built with it,
// stb_truetype with twice the samples across elsewhere), so that a character
// added while the window runs looks as it would have, had it been baked.
#pragma once

#include <memory>
#include <vector>

#include <stb_truetype.h>

#include "app/ui/font_files.hpp"

namespace app::ui {

// How the atlas's glyphs are drawn; ImGui's builder is set up with the same.
#ifdef VELORAN_FREETYPE_GLYPHS
inline constexpr bool kHintedGlyphs = true;
inline constexpr int kOversampleH = 1;
#else
inline constexpr bool kHintedGlyphs = false;
inline constexpr int kOversampleH = 2;
#endif
inline constexpr int kOversampleV = 1;

// A drawn glyph, placed as ImGui places it.
struct GlyphBitmap {
  int width = 0;  // atlas pixels (kOversampleH of them across a screen pixel)
  int height = 0;
  std::vector<unsigned char> coverage;   // width × height, rows from the top
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the quad from the pen, y from the line's top
  float advance = 0;                     // unsnapped (ImFont::AddGlyph snaps it)
};

// The drawing state of one build (FreeType's faces and sizes), made on first use.
struct GlyphRasteriser;
using RasteriserPtr = std::unique_ptr<GlyphRasteriser, void (*)(GlyphRasteriser*)>;
RasteriserPtr make_rasteriser();

// Draws code_point from face (info: stb_truetype's view of the same face) at
// the pixel height ImGui was given for it, on a line whose rounded ascent is
// line_ascent. False when the face has no glyph for it.
bool draw_glyph(GlyphRasteriser& rasteriser, const FontFile& face, const stbtt_fontinfo& info,
                float pixel_height, float line_ascent, char32_t code_point, GlyphBitmap& out);

}  // namespace app::ui
