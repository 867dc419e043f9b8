// Widgets, first version: ImGui's own, styled by the theme.
#include "app/ui/widgets.hpp"

#include <string>

namespace app::ui {

bool button(std::string_view text, bool enabled) {
  if (!enabled) ImGui::BeginDisabled();
  const bool clicked = ImGui::Button(toolkit_text(text).c_str());
  if (!enabled) ImGui::EndDisabled();
  return clicked && enabled;
}

bool button_in_rect(std::string_view text, ImVec2 min, ImVec2 max) {
  ImGui::SetCursorScreenPos(min);
  return ImGui::Button(toolkit_text(text).c_str(), ImVec2(max.x - min.x, max.y - min.y));
}

bool selectable_button(std::string_view text, bool selected) {
  const std::string t = toolkit_text(text);
  const ImVec2 size = ImGui::CalcTextSize(t.c_str());
  return ImGui::Selectable(t.c_str(), selected, 0, size);
}

void label(std::string_view text, Rgba color, float) {
  ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(imgui_color(color)), "%s",
                     toolkit_text(text).c_str());
}

void wrapped_label(std::string_view text, Rgba color, float size_pt) {
  ImGui::PushTextWrapPos(0.0f);
  label(text, color, size_pt);
  ImGui::PopTextWrapPos();
}

void row_separator() { ImGui::TextUnformatted("|"); }

void hover_text(std::string_view text) {
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", toolkit_text(text).c_str());
}

Row begin_row(bool wrap) {
  Row r;
  r.wrap = wrap;
  r.left = ImGui::GetCursorScreenPos().x;
  r.right = r.left + ImGui::GetContentRegionAvail().x;
  return r;
}

void row_next(Row& row, float item_width) {
  if (row.first) {
    row.first = false;
    return;
  }
  ImGui::SameLine();
  if (row.wrap && ImGui::GetCursorScreenPos().x + item_width > row.right) ImGui::NewLine();
}

float button_width(std::string_view text) {
  return ImGui::CalcTextSize(toolkit_text(text).c_str()).x + ImGui::GetStyle().FramePadding.x * 2;
}

float label_width(std::string_view text, float) {
  return ImGui::CalcTextSize(toolkit_text(text).c_str()).x;
}

}  // namespace app::ui
