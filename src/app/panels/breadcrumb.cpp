// The breadcrumb: the second row of the top panel while a result is held. An
// up button, then one crumb per folder from the scanned folder down to the
// folder on view, which is the selected one.
#include <imgui.h>

#include <algorithm>
#include <vector>

#include "app/panels/panels.hpp"
#include "app/ui/interface_texts.hpp"
#include "app/ui/widgets.hpp"

namespace app::panels {
namespace {

// The folders from node 0 down to view_root (a parent's index is always
// smaller than its child's, so the walk up ends at 0).
std::vector<scan::NodeIndex> path_to(const scan::NodeTree& nodes, scan::NodeIndex view_root) {
  std::vector<scan::NodeIndex> path{view_root};
  while (path.back() != 0) path.push_back(nodes[path.back()].parent);
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace

void draw_breadcrumb_bar(scan::NodeIndex view_root, ActionSlot& action,
                         const scan::ScanResult& result) {
  ui::Row row = ui::begin_row(true);
  if (ui::row_button(row, ui::texts::kGoUpButton, view_root != 0)) action = action::GoUp{};

  const std::vector<scan::NodeIndex> path = path_to(result.nodes, view_root);
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i > 0) ui::row_label(row, ui::texts::kCrumbSeparator, ui::kSecondaryText);
    // Names repeat along a path (a/a/a): the crumb's place keeps its id apart.
    ImGui::PushID(static_cast<int>(i));
    if (ui::row_selectable(row, ui::one_line(scan::node_name(result.nodes[path[i]])),
                           path[i] == view_root))
      action = action::EnterFolder{std::nullopt, path[i]};
    ImGui::PopID();
  }
  ui::end_row(row);
}

}  // namespace app::panels
