// A scan where the system refuses threads (too many of the user's threads
// run, or no address space is left for a stack): it runs on the threads it
// could start, its own among them, and its totals are whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "forked.hpp"
#include "listed_entries.hpp"
#include "scan_fixture.hpp"
#include "temp_tree.hpp"

namespace {

std::string totals(const scan::ScanResult& r) {
  return std::to_string(r.nodes[0].size) + " bytes " + std::to_string(r.nodes[0].files) +
         " files " + std::to_string(r.folders) + " folders " + std::to_string(r.unreadable) +
         " unreadable " + std::to_string(r.nodes.size()) + " nodes";
}

}  // namespace

// Folders large enough to be examined by several workers at once.
TEST(RefusedThreads, AScanRunsOnTheThreadsThatCouldStart) {
  testsupport::TempTree t;
  for (int folder = 0; folder < 6; ++folder)
    for (int file = 0; file < 300; ++file)
      t.file("d" + std::to_string(folder) + "/f" + std::to_string(file), folder * 7 + file);
  const scan::ScanResult full = scantest::scan_path(t.path(), 4);
  scantest::expect_consistent(full);
  ASSERT_EQ(full.nodes[0].files, 1800u);

  // The user's threads in all: the scanning thread alone, one more, two more.
  for (const unsigned threads : {1u, 2u, 3u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    const std::string got = testsupport::run_forked([&] {
      if (std::string why = testsupport::become_user_with_threads(threads); !why.empty())
        return "skip: " + why;
      return totals(scantest::scan_path(t.path(), 4));
    });
    if (got.starts_with("skip: ")) GTEST_SKIP() << got;
    EXPECT_EQ(got, totals(full));
  }
}

// A tree large enough that the sort wants helpers, sorted with none to be
// had: the calling thread orders every folder.
TEST(RefusedThreads, TheSortOrdersEveryFolderWithoutHelpers) {
  scan::NodeTree tree;
  scan::add_root(tree, "root");
  constexpr int kFolders = 40;
  constexpr int kFiles = 1000;
  std::vector<scan::ListedEntry> folders(kFolders, scan::ListedEntry{"d", 0, true});
  const scan::NodeIndex first = testsupport::append_entries(tree, 0, folders);
  for (int f = 0; f < kFolders; ++f) {
    std::vector<scan::ListedEntry> files;
    for (int k = 0; k < kFiles; ++k)
      files.push_back({"f", static_cast<std::uint64_t>((k * 7919 + f) % 5000), false});
    testsupport::append_entries(tree, first + static_cast<scan::NodeIndex>(f), files);
  }
  scan::roll_up(tree);
  const std::string got = testsupport::run_forked([&] {
    if (std::string why = testsupport::become_user_with_threads(1); !why.empty())
      return "skip: " + why;
    scan::sort_tree(tree, 8);
    std::string out;
    for (scan::NodeIndex n = 0; n < tree.size(); ++n) {
      std::uint64_t before = UINT64_MAX;
      for (const scan::NodeIndex c : scan::children_of(tree, n)) {
        if (tree[c].size > before) out += "folder " + std::to_string(n) + " out of order; ";
        before = tree[c].size;
      }
      if (scan::children_of(tree, n).size() != tree[n].child_count)
        out += "folder " + std::to_string(n) + " lost children; ";
    }
    return out;
  });
  if (got.starts_with("skip: ")) GTEST_SKIP() << got;
  EXPECT_EQ(got, "");
}
