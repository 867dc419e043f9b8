// Text on screen: the interface's fonts at every size it uses, measured and
// drawn through one door, so that every character drawn gets a glyph.
//
// Text is UTF-8 as the rest of the program has it. Pictographs the toolkit's
// 16-bit characters cannot hold (📁 📄 🛡) are mapped to glyphs of their own
// here; characters missing from the atlas get their glyphs before the text
// is measured or drawn (see fonts.hpp), so that no frame shows a fallback
// glyph for a character the faces have.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "app/ui/colors.hpp"

namespace app::ui {

// ---------------------------------------------------------------------------
// Text sizes of the interface, in points
// ---------------------------------------------------------------------------

// Every size a screen draws text at is one of these names; the atlas bakes
// exactly these (kBakedSizesPt in fonts.hpp), so no size can be left out.
inline constexpr float kTileSizePt = 11.5f;      // sizes in treemap tiles, the ring centre's hint
inline constexpr float kSmallPt = 12.0f;         // names in tiles and rings, paths
inline constexpr float kTileHeaderPt = 12.5f;    // treemap folder headers
inline constexpr float kListSizePt = 13.0f;      // sizes in the side list
inline constexpr float kDetailPt = 13.5f;        // the tooltip's details
inline constexpr float kListNamePt = 14.0f;      // names in the side list and the ring centre
inline constexpr float kBodyPt = 14.5f;          // widgets, the welcome lines
inline constexpr float kTooltipNamePt = 15.0f;   // the tooltip's first line
inline constexpr float kCounterPt = 17.0f;       // the scan's counters
inline constexpr float kPanelHeadingPt = 18.0f;  // the side panel's folder name
inline constexpr float kHeadingPt = 20.0f;       // the ring centre's size, the empty folder
inline constexpr float kTitlePt = 22.0f;         // the welcome and scanning titles

// ---------------------------------------------------------------------------
// Measuring and drawing
// ---------------------------------------------------------------------------

// Size of text laid out on one line.
ImVec2 text_size(float size_pt, std::string_view text);

// Text on one line with its top-left corner at pos, optionally clipped.
void draw_text(ImDrawList* list, float size_pt, ImVec2 pos, Rgba color, std::string_view text,
               const ImVec4* clip = nullptr);

// Text on one line whose bounding box is centred on centre.
void draw_text_centred(ImDrawList* list, float size_pt, ImVec2 centre, Rgba color,
                       std::string_view text, const ImVec4* clip = nullptr);

// A name or path as drawn on one line: every control character (C0, DEL and
// C1, a newline too) shown as U+FFFD. Only for drawing: copied and opened
// paths keep the real name.
std::string one_line(std::string_view text);

// Count of Unicode code points, and the first n of them, of a UTF-8 text.
std::size_t code_point_count(std::string_view text);
std::string_view first_code_points(std::string_view text, std::size_t n);

// ---------------------------------------------------------------------------
// For the window's suites: the frame's text log and the baked fonts
// ---------------------------------------------------------------------------

// Only in the suites' copy of the library (veloran_app_logged, built with
// VELORAN_TEXT_LOG): a draw list holds glyph quads, not the texts, so the
// suites read the texts from this log. The program itself is built without
// it: it keeps no log and copies no text.
#ifdef VELORAN_TEXT_LOG

// One text handed to the painter or to a widget in the current frame.
struct DrawnText {
  std::string text;  // as the caller gave it (UTF-8, unmapped)
  ImVec2 pos;        // top-left corner on screen (widgets: the cursor)
  float size_pt = 0;
};

// Starts a new frame's log (the suites call it before every frame).
void begin_text_frame(ImGuiIO& io);
// The texts of the current frame so far, in drawing order.
const std::vector<DrawnText>& texts_this_frame();

// The font baked for size_pt (the nearest size when that one is not baked).
ImFont* font_for(float size_pt);

// The text as ImGui is handed it (pictographs mapped); also adds missing
// glyphs at size_pt.
std::string toolkit_text(std::string_view text, float size_pt = kBodyPt);
#endif

}  // namespace app::ui
