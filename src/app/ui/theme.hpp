// The dark theme: text sizes, spacing and colours of every widget state.
#pragma once

#include <imgui.h>

namespace app::ui {

// Spacing between neighbouring widgets and a button's padding, in points.
inline const ImVec2 kItemSpacing{7.0f, 5.0f};
inline const ImVec2 kButtonPadding{9.0f, 5.0f};

// Writes the theme into the style (called once, before the first frame).
void apply_theme(ImGuiStyle& style);

}  // namespace app::ui
