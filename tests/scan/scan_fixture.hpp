// Checks shared by the scan suites: every tree a scan returns must hold
// together, finished or cancelled.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "scan/saturating.hpp"
#include "scan/scan.hpp"

namespace scantest {

inline scan::ScanResult scan_path(std::string_view path, unsigned workers = 4) {
  scan::ScanShared shared;
  return scan::run_scan_with_workers(path, shared, workers);
}

// Index of the first child of folder named name; fails the test when missing.
inline scan::NodeIndex child_named(const scan::ScanResult& r, scan::NodeIndex folder,
                                   std::string_view name) {
  for (scan::NodeIndex c : scan::children_of(r.nodes, folder))
    if (scan::node_name(r.nodes[c]) == name) return c;
  ADD_FAILURE() << "no child " << name;
  return 0;
}

// Parent links, totals and order agree with the nodes the tree holds.
inline void expect_consistent(const scan::ScanResult& r) {
  const scan::NodeTree& t = r.nodes;
  ASSERT_GE(t.size(), 1u);
  ASSERT_TRUE(t[0].is_dir);
  std::uint64_t dirs = 0;
  for (scan::NodeIndex i = 0; i < t.size(); ++i) {
    const scan::Node& n = t[i];
    if (n.is_dir) ++dirs;
    if (i > 0) {
      ASSERT_LT(n.parent, i);
    }
    std::uint64_t size = n.is_dir ? 0 : n.size;
    std::uint64_t files = n.is_dir ? 0 : 1;
    std::uint64_t prev = UINT64_MAX;
    for (scan::NodeIndex c : scan::children_of(t, i)) {
      ASSERT_EQ(t[c].parent, i);
      ASSERT_LE(t[c].size, prev) << "children not largest first";
      prev = t[c].size;
      size = scan::add_saturating(size, t[c].size);
      files = scan::add_saturating(files, std::uint64_t{t[c].files});
    }
    if (n.is_dir) {
      ASSERT_EQ(n.size, size) << "folder total of node " << i;
      ASSERT_EQ(n.files, std::min<std::uint64_t>(files, UINT32_MAX));
    } else {
      ASSERT_EQ(n.child_count, 0u);
      ASSERT_EQ(n.files, 1u);
    }
  }
  ASSERT_LE(r.folders, dirs);
  ASSERT_LE(r.unreadable, r.folders);
}

}  // namespace scantest
