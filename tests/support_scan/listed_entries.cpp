/*
 * Turns listed entries into child nodes of a folder with the scan engine's own child_node and
 * append_children, so the resulting totals and order are the engine's.
 */
#include "listed_entries.hpp"

#include <vector>

namespace testsupport {

scan::NodeIndex append_entries(scan::NodeTree& tree, scan::NodeIndex folder,
                               std::span<const scan::ListedEntry> entries) {
  std::vector<scan::Node> children;
  children.reserve(entries.size());
  for (const scan::ListedEntry& e : entries) children.push_back(scan::child_node(e, folder));
  return scan::append_children(tree, folder, children);
}

}  // namespace testsupport
