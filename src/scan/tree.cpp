// The size tree: name storage, appending a folder's entries, roll-up and sort.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#include "scan/invariant.hpp"
#include "scan/saturating.hpp"
#include "scan/scan.hpp"
#include "scan/thread_group.hpp"

namespace scan {

namespace {
constexpr std::size_t kNameChunkBytes = 64 * 1024;
// Folders with at least this many children are sorted on a copy of the sizes.
constexpr std::size_t kKeyedSortFrom = 4096;
// Below this many nodes a second sorting thread costs more than it saves.
constexpr std::size_t kNodesPerSortThread = 16384;
// Child positions one sorting thread takes at a time.
constexpr std::size_t kSortStretch = 1024;
}  // namespace

std::string_view keep_name(NameStore& store, std::string_view text) {
  // Never a null pointer: text APIs downstream read (nullptr, 0) as "up to NUL".
  if (text.empty()) return std::string_view("");
  if (text.size() > store.free_bytes) {
    // Names longer than a chunk (only a root path can be) get a chunk of their own.
    const std::size_t bytes = std::max(kNameChunkBytes, text.size());
    store.chunks.push_back(std::make_unique_for_overwrite<char[]>(bytes));
    store.free_at = store.chunks.back().get();
    store.free_bytes = bytes;
  }
  char* at = store.free_at;
  std::memcpy(at, text.data(), text.size());
  store.free_at += text.size();
  store.free_bytes -= text.size();
  return {at, text.size()};
}

void adopt_names(NameStore& into, NameStore&& from) {
  for (auto& c : from.chunks) into.chunks.push_back(std::move(c));
  from.chunks.clear();
  from.free_at = nullptr;
  from.free_bytes = 0;
}

std::span<const NodeIndex> children_of(const NodeTree& tree, NodeIndex folder) {
  const Node& n = tree.items[folder];
  if (n.child_count == 0) return {};
  if (tree.child_order.size() < std::size_t{n.first_child} + n.child_count)
    die_broken_invariant("child order missing");
  return {tree.child_order.data() + n.first_child, n.child_count};
}

platform::NativeString node_native_name(const NodeTree& tree, NodeIndex node) {
  const auto found = std::lower_bound(tree.native_names.begin(), tree.native_names.end(), node,
                                      [](const NativeName& n, NodeIndex i) { return n.node < i; });
  if (found != tree.native_names.end() && found->node == node) return found->name;
  return platform::native_from_text(node_name(tree.items[node]));
}

void add_root(NodeTree& tree, std::string_view name) {
  tree.items.clear();
  tree.child_order.clear();
  tree.native_names.clear();
  Node root;
  const std::string_view kept = keep_name(tree.names, name);
  root.name_data = kept.data();
  root.name_size = static_cast<std::uint32_t>(kept.size());
  root.is_dir = true;
  tree.items.push_back(root);
}

Node child_node(const ListedEntry& entry, NodeIndex folder) {
  Node n;
  n.name_data = entry.name.data();
  n.name_size = static_cast<std::uint32_t>(entry.name.size());
  n.size = entry.is_dir ? 0 : entry.size;
  n.parent = folder;
  n.files = entry.is_dir ? 0 : 1;
  n.is_dir = entry.is_dir;
  return n;
}

NodeIndex append_children(NodeTree& tree, NodeIndex folder, std::span<const Node> children) {
  if (folder >= tree.items.size() || tree.items[folder].child_count != 0)
    die_broken_invariant("folder listed twice or outside the tree");
  const std::size_t base = tree.items.size();
  if (base + children.size() > std::numeric_limits<NodeIndex>::max())
    die_broken_invariant("more nodes than an index can name");
  tree.items[folder].first_child = static_cast<std::uint32_t>(base);
  tree.items[folder].child_count = static_cast<std::uint32_t>(children.size());
  tree.items.append(children);
  return static_cast<NodeIndex>(base);
}

void roll_up(NodeTree& tree) {
  auto& v = tree.items;
  for (std::size_t i = v.size(); i-- > 1;) {
    const NodeIndex p = v[i].parent;
    if (p >= i) die_broken_invariant("parent index not below its child");
    v[p].size = add_saturating(v[p].size, v[i].size);
    v[p].files = add_saturating(v[p].files, v[i].files);
  }
}

void sort_children_by_size(std::span<NodeIndex> children, std::span<const Node> nodes) {
  if (children.size() < kKeyedSortFrom) {
    std::sort(children.begin(), children.end(),
              [&](NodeIndex a, NodeIndex b) { return nodes[a].size > nodes[b].size; });
    return;
  }
  // A large folder: sorting the sizes beside the indices, rather than
  // looking each one up in the nodes at every comparison, keeps the work in
  // the cache.
  std::vector<std::pair<std::uint64_t, NodeIndex>> keyed(children.size());
  for (std::size_t k = 0; k < children.size(); ++k)
    keyed[k] = {nodes[children[k]].size, children[k]};
  std::sort(keyed.begin(), keyed.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t k = 0; k < children.size(); ++k) children[k] = keyed[k].second;
}

void sort_tree(NodeTree& tree, unsigned threads) {
  const std::size_t count = tree.items.size();
  // Not filled here: each position is written once, in parallel, by the
  // thread that sorts its folder (filling millions here cost more than
  // sorting them).
  tree.child_order.resize(count);
  if (count == 0) return;
  tree.child_order[0] = 0;
  // Work is handed out a stretch of child positions at a time by whichever
  // thread is free, and each folder is ordered by the thread whose stretch
  // holds its first child: the work follows the children, so a thousand
  // large folders side by side near the root are spread over the threads as
  // well as many small ones.
  std::atomic<std::size_t> next{1};  // the root is nobody's child
  const auto sort_stretches = [&tree, &next, count] {
    const std::span<const Node> nodes{tree.items.data(), tree.items.size()};
    for (std::size_t first; (first = next.fetch_add(kSortStretch)) < count;) {
      const std::size_t last = std::min(count, first + kSortStretch);
      for (std::size_t p = first; p < last;) {
        const Node& folder = nodes[nodes[p].parent];
        const std::size_t from = folder.first_child;
        const std::size_t to = from + folder.child_count;
        if (p < from || p >= to || to > count)
          die_broken_invariant("a child outside its folder's range");
        if (p == from) {
          const std::span<NodeIndex> children =
              std::span(tree.child_order).subspan(from, folder.child_count);
          std::iota(children.begin(), children.end(), static_cast<NodeIndex>(from));
          if (children.size() > 1) sort_children_by_size(children, nodes);
        }
        p = to;  // a folder begun in an earlier stretch is that stretch's
      }
    }
  };
  const std::size_t sorters =
      std::clamp<std::size_t>(count / kNodesPerSortThread, 1, std::max(threads, 1u));
  // This thread sorts too: with helpers refused it sorts alone.
  const std::vector<std::jthread> helpers =
      start_thread_group(sorters - 1, [&sort_stretches](std::size_t) { sort_stretches(); });
  sort_stretches();
}

}  // namespace scan
