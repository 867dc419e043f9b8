// Size trees built from listed entries with the scan engine's own steps
// (child_node, append_children), so that totals and order are the real ones.
#pragma once

#include <span>

#include "scan/scan.hpp"

namespace testsupport {

// Appends a node per entry (child_node), in order, as folder's children;
// returns the index of the first. The folder must not have children yet.
scan::NodeIndex append_entries(scan::NodeTree& tree, scan::NodeIndex folder,
                               std::span<const scan::ListedEntry> entries);

}  // namespace testsupport
