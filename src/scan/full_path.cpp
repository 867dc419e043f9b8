// Turning a node index back into a path.
#include <vector>

#include "platform/paths.hpp"
#include "scan/invariant.hpp"
#include "scan/scan.hpp"

namespace scan {

std::string node_full_path(const ScanResult& result, NodeIndex node) {
  const NodeTree& t = result.nodes;
  std::vector<NodeIndex> chain;
  for (NodeIndex i = node;; i = t.items[i].parent) {
    if (i >= t.size()) die_broken_invariant("node index outside the tree");
    if (i == 0) break;
    if (t.items[i].parent >= i) die_broken_invariant("parent chain does not reach the root");
    chain.push_back(i);
  }
  std::string path = platform::root_name(result.root_path);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    platform::append_full_path_component(path, node_name(t.items[*it]));
  platform::finish_full_path(path);
  return path;
}

}  // namespace scan
