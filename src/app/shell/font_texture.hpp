// The font atlas's texture kept up to date with the glyphs text added to the
// atlas during a frame.
#pragma once

#include <imgui.h>

namespace app::shell {

// Copies the rectangles of the atlas that changed into the OpenGL texture
// the backend made of it (call after the frame's widgets, before rendering),
// and lets go of the atlas's RGBA copy once the texture exists.
void update_font_texture(ImGuiIO& io);

}  // namespace app::shell
