// The side panel: the name and totals of the folder on view, then its
// children largest first in a scroll area, with a bar for each child's share.
// It tells the chart which row the pointer rests on (list_hover), and each
// row carries the context menu of its child.
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "app/panels/panels.hpp"
#include "app/ui/interface_texts.hpp"
#include "app/ui/keyboard.hpp"
#include "app/ui/theme.hpp"
#include "app/ui/widgets.hpp"

namespace app::panels {
namespace {

constexpr float kSpaceAbovePt = 6.0f;
constexpr float kSpaceAboveListPt = 4.0f;

constexpr float kRowHeightPt = 27.0f;
constexpr float kRowGapPt = 2.0f;
constexpr float kHoverRadius = 4.0f;
constexpr float kBarInsetPt = 3.0f;  // above and below the bar and strip
constexpr float kBarRadius = 3.0f;
constexpr float kMinBarWidthPt = 2.0f;
constexpr float kBarOpacity = 0.45f;
constexpr float kStripWidthPt = 4.0f;
constexpr float kStripRadius = 2.0f;
constexpr float kSizeTextPt = ui::kListSizePt;
constexpr float kSizeTextRightPt = 6.0f;  // from the row's right edge
constexpr float kNameTextPt = ui::kListNamePt;
constexpr float kNameLeftPt = 10.0f;  // from the row's left edge
constexpr float kNameGapPt = 8.0f;    // kept free before the size text

// Paints one visible row: hover fill, bar, accent strip, size, icon and name;
// a row holding keyboard focus gets the active outline over all of it.
void paint_row(ImDrawList* list, const ui::ListRow& row, const scan::Node& child,
               scan::NodeIndex index, std::size_t position, const scan::Node& folder,
               ColorMode color_mode) {
  const float left = row.min.x, top = row.min.y, right = row.max.x, bottom = row.max.y;
  const float width = right - left;
  const float cy = (top + bottom) / 2.0f;

  // Everything the row paints stays inside the row and the list's visible part.
  ImGui::PushClipRect(row.min, row.max, true);
  if (row.hovered)
    list->AddRectFilled(row.min, row.max, ui::imgui_color(ui::kRowHover), kHoverRadius);

  const std::uint64_t folder_size = std::max<std::uint64_t>(folder.size, 1);
  // The arguments the ring chart colours this child's innermost segment with.
  const ui::Rgba c = ui::from_layout(layout::node_color(
      color_mode, ViewMode::Ring, layout::color_key_of(position), 1, child.is_dir, index,
      static_cast<double>(child.size) / static_cast<double>(folder_size)));
  const float m = static_cast<float>(child.size) / static_cast<float>(folder_size);
  const float bw = std::max(width * m, kMinBarWidthPt);
  list->AddRectFilled(ImVec2(left, top + kBarInsetPt), ImVec2(left + bw, bottom - kBarInsetPt),
                      ui::imgui_color(ui::fade(c, kBarOpacity)), kBarRadius);
  list->AddRectFilled(ImVec2(left, top + kBarInsetPt),
                      ImVec2(left + kStripWidthPt, bottom - kBarInsetPt), ui::imgui_color(c),
                      kStripRadius);

  const std::string size_text = layout::format_size(child.size);
  const ImVec2 ss = ui::text_size(kSizeTextPt, size_text);
  ui::draw_text(list, kSizeTextPt, ImVec2(right - kSizeTextRightPt - ss.x, cy - ss.y / 2.0f),
                ui::kSecondaryText, size_text);

  const std::string name = ui::fill_text(
      ui::texts::kIconAndName, {child.is_dir ? ui::texts::kFolderIcon : ui::texts::kFileIcon,
                                ui::one_line(scan::node_name(child))});
  const float name_h = ui::text_size(kNameTextPt, name).y;
  ImVec4 clip(list->GetClipRectMin().x, list->GetClipRectMin().y, list->GetClipRectMax().x,
              list->GetClipRectMax().y);
  clip.z = std::min(clip.z, right - ss.x - kSizeTextRightPt - kNameGapPt);
  if (clip.z > clip.x)
    ui::draw_text(list, kNameTextPt, ImVec2(left + kNameLeftPt, cy - name_h / 2.0f), ui::kText,
                  name, &clip);
  if (row.focused)
    list->AddRect(row.min, row.max, ui::imgui_color(ui::kActiveButton.outline), kHoverRadius, 0,
                  ui::kActiveButton.outline_width);
  ImGui::PopClipRect();
}

// The remainder line under the listed rows, if the folder has more children.
std::optional<std::string> remainder_text(std::size_t children) {
  if (children <= kMaxListedChildren) return std::nullopt;
  return ui::fill_text(ui::texts::kMoreChildren,
                       {layout::format_thousands(children - kMaxListedChildren)});
}

// The height draw_child_list fills: the rows, their gaps and the remainder line.
float child_list_height(const scan::ScanResult& result, scan::NodeIndex view_root) {
  const std::size_t children = scan::children_of(result.nodes, view_root).size();
  const std::size_t listed = std::min(children, kMaxListedChildren);
  float height = 0.0f;
  if (listed > 0)
    height = static_cast<float>(listed) * (kRowHeightPt + kRowGapPt) - kRowGapPt;
  if (const std::optional<std::string> more = remainder_text(children))
    height += kRowGapPt + ui::label_size(*more).y;
  return height;
}

}  // namespace

void draw_child_list(const scan::ScanResult& result, scan::NodeIndex view_root,
                     ColorMode color_mode, std::optional<scan::NodeIndex>& menu_target,
                     std::optional<scan::NodeIndex>& hovered, ActionSlot& action) {
  if (!ui::window_draws_items()) return;
  const scan::Node& folder = result.nodes[view_root];
  const auto children = scan::children_of(result.nodes, view_root);
  const std::size_t listed = std::min(children.size(), kMaxListedChildren);

  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing,
                      ImVec2(ImGui::GetStyle().ItemSpacing.x, kRowGapPt));
  const float width = ImGui::GetContentRegionAvail().x;
  for (std::size_t p = 0; p < listed; ++p) {
    const scan::NodeIndex index = children[p];
    const scan::Node& child = result.nodes[index];
    const ui::ListRow row = ui::list_row(
        reinterpret_cast<void*>(static_cast<std::uintptr_t>(index)), ImVec2(width, kRowHeightPt));
    // Out of sight: the row keeps its place and does nothing more.
    if (!row.visible) continue;

    if (row.hovered) hovered = index;
    paint_row(ImGui::GetWindowDrawList(), row, child, index, p, folder, color_mode);

    if (row.clicked && child.is_dir) action = action::EnterFolder{std::nullopt, index};
    // The same test the context menu opens on, so the menu acts on this child.
    if (ImGui::IsMouseReleased(ImGuiMouseButton_Right) &&
        ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByPopup))
      menu_target = index;
    node_context_menu(result, menu_target, view_root, action);
  }

  if (const std::optional<std::string> more = remainder_text(children.size()))
    ui::label(*more, ui::kSecondaryText);
  ImGui::PopStyleVar();
}

void draw_side_panel(App& app, ActionSlot& action) {
  if (!app.result) return;
  const scan::ScanResult& result = *app.result;
  const scan::Node& folder = result.nodes[app.view_root];

  ui::vertical_space(kSpaceAbovePt);
  ui::wrapped_label(ui::one_line(scan::node_name(folder)), ui::kGold, ui::kPanelHeadingPt);
  ui::wrapped_label(
      ui::fill_text(ui::texts::kFolderTotals,
                    {layout::format_size(folder.size), layout::format_thousands(folder.files)}),
      ui::kSecondaryText);
  ui::vertical_space(kSpaceAboveListPt);

  std::optional<scan::NodeIndex> hovered;
  // Flattened: Tab and the arrow keys go from the heading's panel into the rows.
  if (ui::begin_scroll_area("##child_list", child_list_height(result, app.view_root),
                            ImGuiWindowFlags_NavFlattened))
    draw_child_list(result, app.view_root, app.color_mode, app.menu_target, hovered, action);
  ImGui::EndChild();
  app.list_hover = hovered;
}

}  // namespace app::panels
