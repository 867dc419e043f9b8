// The font atlas: the Traditional Chinese face at every size the interface
// uses, Latin and the interface's own texts baked at start-up, and a room in
// which every other character gets its glyph the moment text first needs it
// (names, pictographs), before that text is drawn.
#pragma once

#include <memory>
#include <vector>

#include <imgui.h>

#include "app/ui/text.hpp"

namespace app::ui {

// Sizes baked into the atlas, in points: every size the interface draws text at.
inline constexpr float kBakedSizesPt[] = {
    kTileSizePt, kSmallPt,       kTileHeaderPt, kListSizePt,     kDetailPt,  kListNamePt,
    kBodyPt,     kTooltipNamePt, kCounterPt,    kPanelHeadingPt, kHeadingPt, kTitlePt};

struct FontSet;  // the atlas bookkeeping; reachable through ImGui's io.UserData

// Finds the faces, bakes the atlas into io.Fonts and registers the set in
// io.UserData. The caller keeps the set alive as long as the context.
// pixels_per_point is the display scale: every size is baked at that many
// times its points, so that text stays crisp, and drawn at its points
// (io.FontGlobalScale).
std::unique_ptr<FontSet, void (*)(FontSet*)> install_fonts(ImGuiIO& io,
                                                           float pixels_per_point = 1.0f);

// A rectangle of the atlas's pixels.
struct AtlasRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The rectangles of io.Fonts's 8-bit pixels (TexPixelsAlpha8) that glyphs
// were drawn into since the last call. The caller copies them into its
// texture after the frame's widgets and before rendering it.
std::vector<AtlasRect> take_new_glyph_rects(ImGuiIO& io);

// True once a frame met more new glyphs than the room holds (some then drew
// as fallback glyphs).
bool fonts_lacked_room(const ImGuiIO& io);

}  // namespace app::ui
