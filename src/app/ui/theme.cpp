// The dark theme written into ImGui's style. Starts from ImGui's own dark
// colours, so that the roles the theme does not name keep dark defaults.
//
// Text sizes are not part of ImGui's style: the widget layer draws every text
// at the size of its role (text.hpp), and ImGui's own widgets are not used
// for text.
#include "app/ui/theme.hpp"

namespace app::ui {
namespace {

ImVec4 col(Rgba c) { return ImGui::ColorConvertU32ToFloat4(imgui_color(c)); }

}  // namespace

void apply_theme(ImGuiStyle& style) {
  ImGui::StyleColorsDark(&style);

  style.ItemSpacing = kItemSpacing;
  style.FramePadding = kButtonPadding;
  style.WindowPadding = kPopupPadding;
  style.DisabledAlpha = kDisabledOpacity;

  // The panels are ImGui windows without a stroke or rounding of their own
  // (the frame update pushes theirs); pop-ups, menus and hover texts carry
  // the theme's outline and radius. Hover texts take the window radius.
  style.WindowBorderSize = 0.0f;
  style.WindowRounding = kPopupRadius;
  style.ChildBorderSize = 0.0f;
  style.ChildRounding = 0.0f;
  style.PopupBorderSize = kPopupOutlineWidth;
  style.PopupRounding = kPopupRadius;
  style.FrameBorderSize = 0.0f;
  style.FrameRounding = kInactiveButton.corner_radius;
  style.GrabRounding = kInactiveButton.corner_radius;

  ImVec4* c = style.Colors;
  c[ImGuiCol_Text] = col(kText);
  c[ImGuiCol_TextDisabled] = col(fade(kText, kWeakTextOpacity));
  c[ImGuiCol_WindowBg] = col(kPopupFill);
  c[ImGuiCol_ChildBg] = col(kTransparent);
  c[ImGuiCol_PopupBg] = col(kPopupFill);
  c[ImGuiCol_Border] = col(kPopupOutline);
  c[ImGuiCol_BorderShadow] = col(kTransparent);

  c[ImGuiCol_FrameBg] = col(kControlInactive);
  c[ImGuiCol_FrameBgHovered] = col(kControlHovered);
  c[ImGuiCol_FrameBgActive] = col(kControlActive);

  c[ImGuiCol_Button] = col(kInactiveButton.fill);
  c[ImGuiCol_ButtonHovered] = col(kHoveredButton.fill);
  c[ImGuiCol_ButtonActive] = col(kActiveButton.fill);

  c[ImGuiCol_Header] = col(kSelectionFill);
  c[ImGuiCol_HeaderHovered] = col(kHoveredButton.fill);
  c[ImGuiCol_HeaderActive] = col(kActiveButton.fill);

  c[ImGuiCol_Separator] = col(kNonInteractiveOutline);
  c[ImGuiCol_SeparatorHovered] = col(kHoveredButton.outline);
  c[ImGuiCol_SeparatorActive] = col(kActiveButton.outline);

  c[ImGuiCol_ScrollbarBg] = col(kRecessedFill);
  c[ImGuiCol_ScrollbarGrab] = col(kControlInactive);
  c[ImGuiCol_ScrollbarGrabHovered] = col(kControlHovered);
  c[ImGuiCol_ScrollbarGrabActive] = col(kControlActive);

  c[ImGuiCol_TextSelectedBg] = col(kSelectionFill);
  c[ImGuiCol_NavHighlight] = col(kActiveButton.outline);
}

}  // namespace app::ui
