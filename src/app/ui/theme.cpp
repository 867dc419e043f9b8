#include "app/ui/theme.hpp"

namespace app::ui {

void apply_theme(ImGuiStyle& style) {
  ImGui::StyleColorsDark(&style);
  style.ItemSpacing = kItemSpacing;
  style.FramePadding = kButtonPadding;
  style.WindowPadding = ImVec2(0, 0);
  style.WindowBorderSize = 0;
  style.WindowRounding = 0;
}

}  // namespace app::ui
