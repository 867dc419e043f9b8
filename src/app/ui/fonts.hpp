// The font atlas: the Traditional Chinese face at every size the interface
// uses, Latin, the interface's own texts, the pictographs, and whatever
// characters the text on screen needed since the last build.
#pragma once

#include <functional>
#include <memory>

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

// True while drawn text shows fallback glyphs: it needed glyphs the atlas
// lacks, noted for a rebuild or being baked.
bool fonts_need_rebuild(const ImGuiIO& io);

// Starts baking an atlas with the glyphs noted as missing on a thread of its
// own, unless one is being baked already; on_ready is called from that thread
// when it is done. Between frames, take_rebuilt_fonts swaps it into io.Fonts
// (true when it did: the caller uploads the new texture; the OpenGL backend:
// destroy and create the fonts texture). Characters noted meanwhile wait for
// the next rebuild.
void start_font_rebuild(ImGuiIO& io, std::function<void()> on_ready = {});
bool rebuilt_fonts_ready(const ImGuiIO& io);
bool take_rebuilt_fonts(ImGuiIO& io);
// Waits for a rebuild in progress (before the context goes: it allocates
// through ImGui).
void wait_for_font_rebuild(const ImGuiIO& io);

// All three at once: the atlas has the missing glyphs on return.
void rebuild_fonts(ImGuiIO& io);

}  // namespace app::ui
