// The widget layer: buttons, selectable buttons, labels, separators and hover
// texts drawn the way the theme's widget-state table says, over ImGui's
// button behaviour and draw list; and rows that wrap.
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

// A push button filling the rectangle [min, max] (screen coordinates).
bool button_in_rect(std::string_view text, ImVec2 min, ImVec2 max);

// A selectable button: selection fill and stroke while selected, no frame at
// rest otherwise. Returns true when clicked.
bool selectable_button(std::string_view text, bool selected);

// A text label on one line.
void label(std::string_view text, Rgba color = kText, float size_pt = kBodyPt);

// A label that wraps at the available width.
void wrapped_label(std::string_view text, Rgba color = kText, float size_pt = kBodyPt);

// A short vertical separator line in a row.
void row_separator();

// Shows text as the toolkit's hover text while the last item is hovered.
void hover_text(std::string_view text);

// ---------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------

// Items left to right at the theme's spacing; with wrap, an item that does not
// fit on the current line starts the next one.
struct Row {
  bool wrap = true;
  bool first = true;
  float left = 0;   // screen x of the row's start
  float right = 0;  // screen x where the row ends
};

Row begin_row(bool wrap);
// Call before each item with the item's width: places the cursor for it.
void row_next(Row& row, float item_width);

// Widths of the widgets above, for row_next.
float button_width(std::string_view text);
float label_width(std::string_view text, float size_pt = kBodyPt);
inline constexpr float kRowSeparatorWidth = 1.0f;

}  // namespace app::ui
