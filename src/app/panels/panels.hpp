// The panels around the chart (the frame, state::update_frame, calls the
// entry points) and the rows and lists inside them: the top bar and the
// breadcrumb of the top panel, the status bar of the bottom panel, the child
// list of the side panel, and the context menu. Each draws into the current ImGui window.
#pragma once

#include <cstddef>
#include <optional>

#include "app/app.hpp"

namespace app::panels {

// ---------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------

void draw_top_panel(App& app, ActionSlot& action);
void draw_bottom_panel(const App& app);
void draw_side_panel(App& app, ActionSlot& action);

// The context menu of a side-list row or of the chart: call it right after
// the widget it belongs to; it opens on that widget's secondary click and acts
// on target (the node stored at that click; none: only "回上一層").
void node_context_menu(const scan::ScanResult& result, std::optional<scan::NodeIndex> target,
                       scan::NodeIndex view_root, ActionSlot& action);

// ---------------------------------------------------------------------------
// Top panel
// ---------------------------------------------------------------------------

// The controls of the first row: drives, folder picker, chart kind,
// colouring, the elevated restart. Switches change app at once; scans and
// the restart are recorded in action.
void draw_top_bar(App& app, ActionSlot& action);

// The up button and one crumb per folder from the scanned folder down to
// view_root; records GoUp or EnterFolder (without origin).
void draw_breadcrumb_bar(scan::NodeIndex view_root, ActionSlot& action,
                         const scan::ScanResult& result);

// ---------------------------------------------------------------------------
// Bottom panel
// ---------------------------------------------------------------------------

// Totals or "尚未掃描" on the left; the hint and the signature on the right.
void draw_status_bar(const App& app);

// ---------------------------------------------------------------------------
// Side panel
// ---------------------------------------------------------------------------

// Rows the child list shows at most; the rest are counted in one line.
inline constexpr std::size_t kMaxListedChildren = 300;

// The rows of view_root's children, largest first, inside the current scroll
// area. Sets hovered to the row under the pointer, menu_target on a secondary
// click, and records EnterFolder on a primary click on a folder row.
void draw_child_list(const scan::ScanResult& result, scan::NodeIndex view_root,
                     ColorMode color_mode, std::optional<scan::NodeIndex>& menu_target,
                     std::optional<scan::NodeIndex>& hovered, ActionSlot& action);

}  // namespace app::panels
