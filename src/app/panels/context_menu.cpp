// The context menu of a side-list row and of the chart: enter the folder,
// show it in the file manager, copy its path, go up. The caller stores the
// node at the secondary click in menu_target and hands it in; entering and
// going up are recorded for the end of the frame, the other two act at once.
#include <imgui.h>

#include <string>

#include "app/panels/panels.hpp"
#include "app/ui/interface_texts.hpp"
#include "app/ui/widgets.hpp"
#include "platform/shell_commands.hpp"

namespace app::panels {
namespace {

constexpr std::size_t kMenuNameCodePoints = 28;

// Entries for the node n: its name, then what can be done with it.
void node_entries(const scan::ScanResult& result, scan::NodeIndex n, scan::NodeIndex view_root,
                  ActionSlot& action) {
  const scan::Node& node = result.nodes[n];
  ui::label(ui::one_line(ui::first_code_points(scan::node_name(node), kMenuNameCodePoints)),
            ui::kGold);
  ui::horizontal_separator();
  if (node.is_dir && n != view_root && ui::menu_button(ui::texts::kEnterFolder)) {
    action = action::EnterFolder{std::nullopt, n};
    ImGui::CloseCurrentPopup();
  }
  if (ui::menu_button(ui::texts::kShowInFileManager)) {
    platform::show_in_file_manager(scan::node_native_path(result, n));
    ImGui::CloseCurrentPopup();
  }
  if (ui::menu_button(ui::texts::kCopyFullPath)) {
    ImGui::SetClipboardText(scan::node_full_path(result, n).c_str());
    ImGui::CloseCurrentPopup();
  }
  ui::horizontal_separator();
}

}  // namespace

void node_context_menu(const scan::ScanResult& result, std::optional<scan::NodeIndex> target,
                       scan::NodeIndex view_root, ActionSlot& action) {
  // The menu belongs to the last item; an item without an id cannot carry one.
  if (!ui::last_item_has_id() || !ui::begin_context_menu()) return;
  // A target from another result (one taken over while the menu was open)
  // counts as none.
  if (target && *target < result.nodes.size()) node_entries(result, *target, view_root, action);
  if (ui::menu_button(ui::texts::kGoUp, view_root != 0)) {
    action = action::GoUp{};
    ImGui::CloseCurrentPopup();
  }
  ui::end_popup();
}

}  // namespace app::panels
