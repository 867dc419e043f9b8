// Glyphs through stb_truetype, as ImGui's stb_truetype builder draws them:
// scaled to the pixel height, twice the samples across and filtered down
// (the bitmap keeps the wider grid), offsets in screen pixels with the
// filter's quarter-pixel shift.
#include "app/ui/glyph_raster.hpp"

namespace app::ui {

struct GlyphRasteriser {};

RasteriserPtr make_rasteriser() {
  return RasteriserPtr(new GlyphRasteriser, [](GlyphRasteriser* r) { delete r; });
}

bool draw_glyph(GlyphRasteriser&, const FontFile&, const stbtt_fontinfo& info, float pixel_height,
                float line_ascent, char32_t code_point, GlyphBitmap& out) {
  const int glyph = stbtt_FindGlyphIndex(&info, static_cast<int>(code_point));
  if (glyph == 0) return false;
  const float scale = stbtt_ScaleForPixelHeight(&info, pixel_height);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0, advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&info, glyph, &advance, &bearing);
  stbtt_GetGlyphBitmapBox(&info, glyph, scale * kOversampleH, scale * kOversampleV, &x0, &y0, &x1,
                          &y1);
  // The bitmap box of a blank glyph is empty; the grid still gets the filter's margin.
  out.width = x1 - x0 + kOversampleH - 1;
  out.height = y1 - y0 + kOversampleV - 1;
  out.coverage.assign(static_cast<std::size_t>(out.width) * out.height, 0);
  float sub_x = -(kOversampleH - 1) / (2.0f * kOversampleH);
  float sub_y = -(kOversampleV - 1) / (2.0f * kOversampleV);
  if (x1 > x0 && y1 > y0)
    stbtt_MakeGlyphBitmapSubpixelPrefilter(&info, out.coverage.data(), out.width, out.height,
                                           out.width, scale * kOversampleH, scale * kOversampleV, 0,
                                           0, kOversampleH, kOversampleV, &sub_x, &sub_y, glyph);
  out.x0 = static_cast<float>(x0) / kOversampleH + sub_x;
  out.x1 = static_cast<float>(x0 + out.width) / kOversampleH + sub_x;
  out.y0 = static_cast<float>(y0) / kOversampleV + sub_y + line_ascent;
  out.y1 = static_cast<float>(y0 + out.height) / kOversampleV + sub_y + line_ascent;
  out.advance = scale * static_cast<float>(advance);
  return true;
}

}  // namespace app::ui
