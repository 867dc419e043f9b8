// The glyphs of a build whose ImGui draws its atlas with stb_truetype (the
// Windows program) are drawn into the room exactly as that builder bakes
// them: same pixels, same place on the line, same advance. A program of its
// own, since the window's suites on Linux draw through FreeType; the atlas
// here is baked by ImGui's stb_truetype builder from the real face.
#include <gtest/gtest.h>

#include <imgui.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "app/ui/font_files.hpp"
#include "app/ui/glyph_raster.hpp"

namespace {

// The pixels of a glyph in the atlas, row by row.
std::vector<unsigned char> glyph_pixels(ImFontAtlas& atlas, const ImFontGlyph& g) {
  unsigned char* alpha = nullptr;
  int w = 0, h = 0;
  atlas.GetTexDataAsAlpha8(&alpha, &w, &h);
  std::vector<unsigned char> out;
  const int x0 = static_cast<int>(std::lround(g.U0 * w)),
            x1 = static_cast<int>(std::lround(g.U1 * w));
  const int y0 = static_cast<int>(std::lround(g.V0 * h)),
            y1 = static_cast<int>(std::lround(g.V1 * h));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) out.push_back(alpha[y * w + x]);
  return out;
}

}  // namespace

TEST(StbGlyphs, AreDrawnAsImGuisStbTruetypeBuilderBakesThem) {
  static_assert(app::ui::kOversampleH == 2, "built as the builds without FreeType");
  const app::ui::FontFile face = app::ui::read_text_face();
  if (face.empty()) GTEST_SKIP() << "no Traditional Chinese face";
  stbtt_fontinfo info{};
  ASSERT_TRUE(
      stbtt_InitFont(&info, face.data(), stbtt_GetFontOffsetForIndex(face.data(), face.face)));
  ImGuiContext* context = ImGui::CreateContext();
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  // 中 文 資 料 夾 and Latin, at pixel heights of scales 1 and 1.5.
  static const ImWchar ranges[] = {'A',    'z',    0x4E2D, 0x4E2D, 0x6587, 0x6587, 0x6599,
                                   0x6599, 0x593E, 0x593E, 0x8CC7, 0x8CC7, 0};
  const float heights[] = {12.0f, 14.0f, 14.5f, 18.0f, 21.75f, 33.0f};
  std::vector<ImFont*> fonts;
  for (float px : heights) {
    ImFontConfig cfg;
    cfg.OversampleH = app::ui::kOversampleH;
    cfg.OversampleV = app::ui::kOversampleV;
    cfg.PixelSnapH = true;
    cfg.FontNo = face.face;
    cfg.FontDataOwnedByAtlas = false;
    fonts.push_back(
        atlas.AddFontFromMemoryTTF(face.data(), static_cast<int>(face.size), px, &cfg, ranges));
  }
  ASSERT_TRUE(atlas.Build());
  app::ui::RasteriserPtr rasteriser = app::ui::make_rasteriser();
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    const float ascent = std::floor(fonts[i]->Ascent + 0.5f);
    for (std::uint32_t c : {std::uint32_t{'g'}, std::uint32_t{'W'}, std::uint32_t{0x4E2D},
                            std::uint32_t{0x6587}, std::uint32_t{0x8CC7}}) {
      const ImFontGlyph* g = fonts[i]->FindGlyphNoFallback(static_cast<ImWchar>(c));
      ASSERT_NE(g, nullptr);
      app::ui::GlyphBitmap drawn;
      ASSERT_TRUE(app::ui::draw_glyph(*rasteriser, face, info, heights[i], ascent, c, drawn));
      EXPECT_EQ(drawn.coverage, glyph_pixels(atlas, *g)) << std::hex << c << " at " << heights[i];
      EXPECT_FLOAT_EQ(drawn.x0, g->X0) << std::hex << c << " at " << heights[i];
      EXPECT_FLOAT_EQ(drawn.y0, g->Y0) << std::hex << c << " at " << heights[i];
      EXPECT_FLOAT_EQ(drawn.x1, g->X1) << std::hex << c << " at " << heights[i];
      EXPECT_FLOAT_EQ(drawn.y1, g->Y1) << std::hex << c << " at " << heights[i];
      EXPECT_FLOAT_EQ(std::round(drawn.advance), g->AdvanceX) << std::hex << c;
    }
  }
  ImGui::DestroyContext(context);
}
