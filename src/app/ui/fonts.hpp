// The font atlas: the Traditional Chinese face at every size the interface
// uses, Latin, the interface's own texts, the pictographs, and whatever
// characters the text on screen needed since the last build.
#pragma once

#include <memory>

#include <imgui.h>

#include "app/ui/text.hpp"

namespace app::ui {

// Sizes baked into the atlas, in points: every size the interface draws text at.
inline constexpr float kBakedSizesPt[] = {kTileSizePt,    kSmallPt,   kTileHeaderPt,   kListSizePt,
                                          kDetailPt,      kListNamePt, kBodyPt,        kTooltipNamePt,
                                          kCounterPt,     kPanelHeadingPt, kHeadingPt, kTitlePt};

struct FontSet;  // the atlas bookkeeping; reachable through ImGui's io.UserData

// Finds the faces, bakes the atlas into io.Fonts and registers the set in
// io.UserData. The caller keeps the set alive as long as the context.
// pixels_per_point is the display scale: every size is baked at that many
// times its points, so that text stays crisp, and drawn at its points
// (io.FontGlobalScale).
std::unique_ptr<FontSet, void (*)(FontSet*)> install_fonts(ImGuiIO& io, float pixels_per_point = 1.0f);

// True when text drawn since the last build needed glyphs the atlas lacks: that
// text showed fallback glyphs, so the shell rebuilds and draws another frame.
bool fonts_need_rebuild(const ImGuiIO& io);

// Rebuilds the atlas with the glyphs noted as missing. The caller uploads the
// new texture (the OpenGL backend: destroy and create the fonts texture).
void rebuild_fonts(ImGuiIO& io);

}  // namespace app::ui
