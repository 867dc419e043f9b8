// Size trees for the layout tests, built from a nested description with the
// scan engine's own building functions (so totals and order are the real ones).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "listed_entries.hpp"
#include "scan/scan.hpp"

namespace layouttest {

// One entry of a fixture: a file with a size, or a folder with entries.
struct Entry {
  std::string name;
  std::uint64_t size = 0;
  bool is_dir = false;
  std::vector<Entry> entries;
};

inline Entry file(std::string name, std::uint64_t size) {
  return {std::move(name), size, false, {}};
}

inline Entry folder(std::string name, std::vector<Entry> entries = {}) {
  return {std::move(name), 0, true, std::move(entries)};
}

namespace detail {
inline void append(scan::NodeTree& tree, scan::NodeIndex at, const std::vector<Entry>& entries) {
  if (entries.empty()) return;
  std::vector<scan::ListedEntry> listed;
  for (const Entry& e : entries)
    listed.push_back({scan::keep_name(tree.names, e.name), e.size, e.is_dir});
  const scan::NodeIndex first = testsupport::append_entries(tree, at, listed);
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].is_dir)
      append(tree, static_cast<scan::NodeIndex>(first + i), entries[i].entries);
}
}  // namespace detail

// A rolled-up tree whose root (node 0) holds entries. Sorted largest first
// unless sorted is false, in which case children stay in listing order.
inline scan::NodeTree make_tree(const std::vector<Entry>& entries, bool sorted = true) {
  scan::NodeTree tree;
  scan::add_root(tree, "root");
  detail::append(tree, 0, entries);
  scan::roll_up(tree);
  if (sorted) {
    scan::sort_tree(tree);
  } else {
    tree.child_order.resize(tree.items.size());
    for (std::size_t i = 0; i < tree.child_order.size(); ++i)
      tree.child_order[i] = static_cast<scan::NodeIndex>(i);
  }
  return tree;
}

// The index of the node named name (names are unique in the fixtures).
inline scan::NodeIndex index_of(const scan::NodeTree& tree, std::string_view name) {
  for (std::size_t i = 0; i < tree.size(); ++i)
    if (scan::node_name(tree[static_cast<scan::NodeIndex>(i)]) == name)
      return static_cast<scan::NodeIndex>(i);
  ADD_FAILURE() << "fixture has no node named " << name;
  return 0;
}

}  // namespace layouttest
