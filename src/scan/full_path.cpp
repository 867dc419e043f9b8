// Turning a node index back into a path: as text to show and copy, and as
// the system names it to hand to the system.
#include <vector>

#include "platform/paths.hpp"
#include "platform/text.hpp"
#include "scan/invariant.hpp"
#include "scan/scan.hpp"

namespace scan {
namespace {

// The nodes from the root's child down to node (the root itself left out).
std::vector<NodeIndex> chain_to(const NodeTree& t, NodeIndex node) {
  std::vector<NodeIndex> chain;
  for (NodeIndex i = node;; i = t.items[i].parent) {
    if (i >= t.size()) die_broken_invariant("node index outside the tree");
    if (i == 0) break;
    if (t.items[i].parent >= i) die_broken_invariant("parent chain does not reach the root");
    chain.push_back(i);
  }
  return {chain.rbegin(), chain.rend()};
}

}  // namespace

std::string node_full_path(const ScanResult& result, NodeIndex node) {
  std::string path = platform::utf8_lossy(platform::root_name(result.root_path));
  for (const NodeIndex i : chain_to(result.nodes, node))
    platform::append_full_path_component(path, node_name(result.nodes.items[i]));
  platform::finish_full_path(path);
  return path;
}

platform::NativeString native_root_path(const ScanResult& result) {
  // The driver scanned native_from_text(root_path) itself.
  return platform::native_from_text(platform::root_name(result.root_path));
}

platform::NativeString node_native_path(const ScanResult& result, NodeIndex node) {
  platform::NativeString path = native_root_path(result);
  for (const NodeIndex i : chain_to(result.nodes, node))
    platform::append_full_path_component(path, node_native_name(result.nodes, i));
  platform::finish_full_path(path);
  return path;
}

}  // namespace scan
