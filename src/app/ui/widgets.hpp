// The widget layer: buttons, selectable buttons, labels, separators and hover
// texts drawn the way the theme's widget-state table says, over ImGui's
// button behaviour and draw list; and rows that wrap.
//
// Every text goes through draw_text (text.hpp), so that the fonts see it and
// the frame's text log holds it at the place it is drawn. Widgets respect
// ImGui's disabled scope (BeginDisabled): they fade by the disabled opacity
// and do not react.
#pragma once

#include <string_view>

#include <imgui.h>

#include "app/ui/colors.hpp"
#include "app/ui/text.hpp"

namespace app::ui {

// ---------------------------------------------------------------------------
// Widgets (placed at the cursor, like ImGui's own)
// ---------------------------------------------------------------------------

// A push button; returns true when clicked. A disabled one is drawn at half
// opacity and never reports a click.
bool button(std::string_view text, bool enabled = true);

// A push button filling the rectangle [min, max] (screen coordinates), its
// text centred.
bool button_in_rect(std::string_view text, ImVec2 min, ImVec2 max);

// A selectable button: selection fill and stroke while selected, no frame at
// rest otherwise. Returns true when clicked.
bool selectable_button(std::string_view text, bool selected);

// An entry of a pop-up menu: as wide as the menu, text at the left, no frame
// at rest, a fill without outline while hovered or pressed.
bool menu_button(std::string_view text, bool enabled = true);

// A text label; a "\n" starts a new line.
void label(std::string_view text, Rgba color = kText, float size_pt = kBodyPt);

// A label that wraps at the available width (at a blank where there is one,
// else between any two characters).
void wrapped_label(std::string_view text, Rgba color = kText, float size_pt = kBodyPt);

// A short vertical separator line in a row.
void row_separator();

// A horizontal separator line across the available width (in menus).
void horizontal_separator();

// Shows text as the toolkit's hover text while the last item is hovered.
void hover_text(std::string_view text);

// ---------------------------------------------------------------------------
// Pop-ups and lines
// ---------------------------------------------------------------------------

// The context menu of the last item (opened by a secondary click on it),
// framed like every pop-up: shadow, fill, outline. When it returns true, add
// the entries and call end_popup.
bool begin_context_menu();
// The last item carries an id (a context menu can belong to it).
bool last_item_has_id();
void end_popup();

// Points across a separator line: a menu's and a panel's edge.
inline constexpr float kSeparatorWidth = 1.0f;

// A separator along a panel's edge, filling [min, max) (kSeparatorWidth
// across), on the layer below every window: the panels leave that strip free,
// and pop-ups and menus cover it.
void panel_edge(ImVec2 min, ImVec2 max);

// One row of a list, placed at the cursor: an item of size that keyboard
// focus reaches (Space or Enter on the focused row clicks it). Out of sight
// (visible false) it only keeps its place.
struct ListRow {
  bool visible = false;
  ImVec2 min{}, max{};  // its box, screen points
  bool hovered = false;
  bool clicked = false;
  bool focused = false;  // holds keyboard focus
};
ListRow list_row(const void* key, ImVec2 size);
// The current window draws its items (it is not collapsed or clipped away).
bool window_draws_items();

// A child window over the rest of the current one that scrolls vertically,
// for content content_height points high: its scroll bar, and the bar's grab,
// are right from the first frame (ImGui alone goes by the frame before, so a
// list that grows would first draw without a bar, then with a whole-track
// grab). Close it with ImGui::EndChild whatever this returns.
bool begin_scroll_area(const char* id, float content_height, ImGuiWindowFlags flags = 0);

// An invisible region of size at the cursor that takes both mouse buttons
// and lets a widget placed over it later still get the pointer; true on a
// press.
bool underlay_region(const char* id, ImVec2 size);

// Empty space of exactly pt points below the last item (the widget gap is not
// added); the next item starts there.
void vertical_space(float pt);

// ---------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------

// Items left to right at the theme's spacing, each centred vertically on its
// line; with wrap, an item that does not fit on the current line starts the
// next one. Items can also be placed from the right edge leftwards.
struct Row {
  bool wrap = true;
  bool first = true;
  float left = 0;         // screen x of the row's start
  float right = 0;        // screen x where the row ends
  float top = 0;          // screen y of the current line
  float line_height = 0;  // items are centred in this height (a button's)
  float bottom = 0;       // screen y below the current line's tallest item
  float next_x = 0;       // where the current line's last item ends
  float right_x = 0;      // left edge of the items placed from the right
  bool right_first = true;
  bool left_started = false;  // an item was placed from the left
};

Row begin_row(bool wrap);
// Call before each item with the item's width: places the cursor for it (an
// item of a button's height).
void row_next(Row& row, float item_width);
// The same for an item of the given size, centred vertically on its line.
void row_next(Row& row, ImVec2 item_size);
// Places the cursor for an item to the left of those already placed from the
// right edge (the first one at the right edge); on the row's first line.
void row_next_from_right(Row& row, ImVec2 item_size);
// Ends the row: the next item goes below its last line.
void end_row(const Row& row);
// Clips what is drawn next to the part of the row left of the items placed
// from the right, less the gap before them, so that nothing runs under them.
// Place the right-hand items first; pop_row_clip ends the clip.
void push_row_clip_before_right_items(const Row& row);
void pop_row_clip();

// Widgets placed in a row.
bool row_button(Row& row, std::string_view text, bool enabled = true);
bool row_selectable(Row& row, std::string_view text, bool selected);
void row_label(Row& row, std::string_view text, Rgba color = kText, float size_pt = kBodyPt);
void row_separator(Row& row);

// Sizes and widths of the widgets above, for row_next.
ImVec2 button_size(std::string_view text);
ImVec2 label_size(std::string_view text, float size_pt = kBodyPt);
// Height of a button with a body-size text.
float frame_height();
inline constexpr float kRowSeparatorWidth = 1.0f;

}  // namespace app::ui
