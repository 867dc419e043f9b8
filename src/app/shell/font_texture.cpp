// New glyphs reach the texture as sub-rectangles (glTexSubImage2D), in the
// RGBA form the OpenGL 3 backend gave the whole atlas: white, with the
// glyph's coverage as alpha.
#include "app/shell/font_texture.hpp"

#include <GLFW/glfw3.h>

#include <cstdint>
#include <vector>

#include "app/ui/fonts.hpp"

namespace app::shell {

void update_font_texture(ImGuiIO& io) {
  ImFontAtlas& atlas = *io.Fonts;
  if (!atlas.TexID) return;  // the backend makes the texture from the whole atlas
  // The backend's texture holds it now; the 8-bit pixels stay for what is added.
  if (atlas.TexPixelsRGBA32) {
    ImGui::MemFree(atlas.TexPixelsRGBA32);
    atlas.TexPixelsRGBA32 = nullptr;
  }
  const std::vector<ui::AtlasRect> rects = ui::take_new_glyph_rects(io);
  if (rects.empty() || !atlas.TexPixelsAlpha8) return;
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::intptr_t>(atlas.TexID)));
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  std::vector<std::uint32_t> rgba;
  for (const ui::AtlasRect& r : rects) {
    rgba.resize(static_cast<std::size_t>(r.width) * r.height);
    for (int y = 0; y < r.height; ++y) {
      const unsigned char* row =
          atlas.TexPixelsAlpha8 + static_cast<std::size_t>(r.y + y) * atlas.TexWidth + r.x;
      for (int x = 0; x < r.width; ++x)
        rgba[static_cast<std::size_t>(y) * r.width + x] = IM_COL32(255, 255, 255, row[x]);
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE,
                    rgba.data());
  }
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

}  // namespace app::shell
