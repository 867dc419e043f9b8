// The dark theme: text sizes, spacing and colours of every widget state.
//
// ImGui's style holds what ImGui can express (text, window and pop-up fills,
// borders, roundings, the selection, the disabled opacity); the looks it
// cannot express (an outline per state, button fill versus control fill) are
// the records below, which the widget layer (widgets.hpp) draws.
#pragma once

#include <imgui.h>

#include "app/ui/colors.hpp"

namespace app::ui {

// ---------------------------------------------------------------------------
// Spacing, in points
// ---------------------------------------------------------------------------

// Gap between neighbouring widgets and a button's padding.
inline const ImVec2 kItemSpacing{7.0f, 5.0f};
inline const ImVec2 kButtonPadding{9.0f, 5.0f};
// Inner margin of pop-ups, menus and hover texts.
inline const ImVec2 kPopupPadding{6.0f, 6.0f};

// ---------------------------------------------------------------------------
// Widget looks by interaction state
// ---------------------------------------------------------------------------

// How a framed widget is painted in one state.
struct WidgetLook {
  Rgba fill;                // button fill (transparent: no fill)
  float outline_width = 0;  // points; 0 = no outline
  Rgba outline;
  float corner_radius = 6.0f;  // points
};

inline constexpr Rgba kTransparent{0, 0, 0, 0};

// Labels and separators: the non-interactive outline is the separator colour.
inline constexpr Rgba kNonInteractiveOutline = kSeparator;
inline constexpr float kNonInteractiveRadius = 4.0f;

inline constexpr WidgetLook kInactiveButton{kRowHover, 0.0f, kTransparent};
inline constexpr WidgetLook kHoveredButton{{64, 64, 76}, 1.0f, kGold};
inline constexpr WidgetLook kActiveButton{kDarkGold, 1.0f, kWhite};
// A selected selectable button, whatever the pointer does.
inline constexpr WidgetLook kSelectedButton{kDarkGold, 1.0f, kLightGold};

// Control fills (check boxes, slider tracks, scroll bar handles) by state.
inline constexpr Rgba kControlInactive = kRowHover;
inline constexpr Rgba kControlHovered{70, 70, 70};
inline constexpr Rgba kControlActive{55, 55, 55};

// ---------------------------------------------------------------------------
// Other theme colours
// ---------------------------------------------------------------------------

inline constexpr Rgba kSelectionFill = kDarkGold;
inline constexpr Rgba kSelectionStroke = kLightGold;
inline constexpr Rgba kPopupFill = kBarFill;  // windows, pop-ups, menus, hover texts
inline constexpr Rgba kPopupOutline{60, 60, 60};
inline constexpr float kPopupOutlineWidth = 1.0f;
inline constexpr float kPopupRadius = 6.0f;  // windows, pop-ups and menus

// A soft shadow under a shape: the shape moved by offset and grown by
// spread, its edge faded over blur points (half inside, half outside).
struct Shadow {
  ImVec2 offset;
  float blur = 0;    // points
  float spread = 0;  // points
  Rgba color;
};

// Under context menus, hover texts and every other pop-up.
inline const Shadow kPopupShadow{{6.0f, 10.0f}, 8.0f, 0.0f, {0, 0, 0, 96}};
inline constexpr Rgba kRecessedFill{20, 20, 24};  // behind text entry and scroll bars
inline constexpr float kWeakTextOpacity = 0.6f;   // weak text: the text colour faded
inline constexpr float kDisabledOpacity = 0.5f;   // multiplies all a disabled widget draws

// ---------------------------------------------------------------------------
// Applying the theme
// ---------------------------------------------------------------------------

// Writes the theme into the style (called once, before the first frame).
void apply_theme(ImGuiStyle& style);

}  // namespace app::ui
