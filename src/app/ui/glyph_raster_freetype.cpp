// Glyphs through FreeType, as ImGui's FreeType builder draws them: the size
// asked for as the real height of whole pixels, light hinting, 8-bit
// coverage, the bitmap's own offsets and the advance rounded up.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <cmath>
#include <cstring>

#include "app/ui/glyph_raster.hpp"

namespace app::ui {

// Keeps one FreeType library and each face opened, with one size object per whole pixel height, so
// a height met again is reactivated instead of requested anew.
struct GlyphRasteriser {
  FT_Library library = nullptr;
  struct Face {
    const unsigned char* data = nullptr;
    int index = 0;
    FT_Face face = nullptr;
    std::vector<std::pair<int, FT_Size>> sizes;  // pixel height → size
  };
  std::vector<Face> faces;

  ~GlyphRasteriser() {
    for (Face& f : faces) FT_Done_Face(f.face);  // its sizes go with it
    // The faces are released before the library that made them.
    if (library) FT_Done_FreeType(library);
  }
};

namespace {

// Outlines only, with embedded bitmaps skipped, and light hinting.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT;

// Rounds a 26.6 fixed-point value up to whole pixels: 640 (10.0) stays 10, 641 becomes (641 + 63)
// & -64 = 704, so 11.
int ceil_26_6(FT_Pos v) { return static_cast<int>(((v + 63) & -64) / 64); }

// The face at the pixel height, active; null when FreeType cannot read it.
FT_Face face_at(GlyphRasteriser& r, const FontFile& file, int pixel_height) {
  if (!r.library && FT_Init_FreeType(&r.library) != 0) return nullptr;
  GlyphRasteriser::Face* found = nullptr;
  for (GlyphRasteriser::Face& f : r.faces)
    if (f.data == file.data() && f.index == file.face) found = &f;
  if (!found) {
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(r.library, file.data(), static_cast<FT_Long>(file.size), file.face,
                           &face) != 0)
      return nullptr;
    // Code points are looked up through FT_Get_Char_Index, which needs the Unicode charmap; a face
    // without one is closed and not kept.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
      FT_Done_Face(face);
      return nullptr;
    }
    r.faces.push_back({file.data(), file.face, face, {}});
    found = &r.faces.back();
  }
  // Activating a kept size makes it the one that later FT_Load_Glyph calls on this face use.
  for (const auto& [height, size] : found->sizes)
    if (height == pixel_height) {
      FT_Activate_Size(size);
      return found->face;
    }
  FT_Size size = nullptr;
  if (FT_New_Size(found->face, &size) != 0) return nullptr;
  FT_Activate_Size(size);
  FT_Size_RequestRec req{};
  // The pixel height is the face's real height in 26.6 units: 16 pixels becomes 1024.
  req.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
  req.height = static_cast<FT_Long>(pixel_height) * 64;
  FT_Request_Size(found->face, &req);
  found->sizes.emplace_back(pixel_height, size);
  return found->face;
}

}  // namespace

RasteriserPtr make_rasteriser() {
  return RasteriserPtr(new GlyphRasteriser, [](GlyphRasteriser* r) { delete r; });
}

bool draw_glyph(GlyphRasteriser& rasteriser, const FontFile& file, const stbtt_fontinfo&,
                float pixel_height, float line_ascent, char32_t code_point, GlyphBitmap& out) {
  // ImGui hands FreeType the pixel height as a whole number.
  FT_Face face = face_at(rasteriser, file, static_cast<int>(pixel_height));
  if (!face) return false;
  const FT_UInt index = FT_Get_Char_Index(face, code_point);
  // Index 0 is the missing glyph, so it counts as no glyph.
  if (index == 0 || FT_Load_Glyph(face, index, kLoadFlags) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& bitmap = slot->bitmap;
  // Only 8-bit gray coverage is copied; an empty bitmap, as for a space, passes whatever its mode.
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.width > 0) return false;
  out.width = static_cast<int>(bitmap.width);
  out.height = static_cast<int>(bitmap.rows);
  out.coverage.assign(static_cast<std::size_t>(out.width) * out.height, 0);
  // Copied row by row because a row of FreeType's buffer is pitch bytes long, which need not equal
  // the width.
  for (int y = 0; y < out.height; ++y)
    std::memcpy(out.coverage.data() + static_cast<std::size_t>(y) * out.width,
                bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch,
                static_cast<std::size_t>(out.width));
  out.x0 = static_cast<float>(slot->bitmap_left);
  // bitmap_top counts up from the baseline; with ascent 12 and top 10 the quad starts 2 pixels
  // below the line's top.
  out.y0 = static_cast<float>(-slot->bitmap_top) + line_ascent;
  out.x1 = out.x0 + static_cast<float>(out.width);
  out.y1 = out.y0 + static_cast<float>(out.height);
  // A 26.6 advance of 577 becomes 10 pixels.
  out.advance = static_cast<float>(ceil_26_6(slot->advance.x));
  return true;
}

}  // namespace app::ui
