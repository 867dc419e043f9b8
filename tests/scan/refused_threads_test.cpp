// A scan where the system refuses threads (too many of the user's threads
// run, or no address space is left for a stack): it runs on the threads it
// could start, its own among them, and its totals are whole.
#include <gtest/gtest.h>

#include <string>

#include "forked.hpp"
#include "scan_fixture.hpp"
#include "temp_tree.hpp"

namespace {

std::string totals(const scan::ScanResult& r) {
  return std::to_string(r.nodes[0].size) + " bytes " + std::to_string(r.nodes[0].files) +
         " files " + std::to_string(r.folders) + " folders " + std::to_string(r.unreadable) +
         " unreadable " + std::to_string(r.nodes.size()) + " nodes";
}

}  // namespace

// Enough nodes that the sort wants helpers too, in folders large enough to
// be examined by several workers at once.
TEST(RefusedThreads, AScanRunsOnTheThreadsThatCouldStart) {
  testsupport::TempTree t;
  for (int folder = 0; folder < 34; ++folder)
    for (int file = 0; file < 1000; ++file)
      t.file("d" + std::to_string(folder) + "/f" + std::to_string(file), folder * 7 + file);
  const scan::ScanResult full = scantest::scan_path(t.path(), 4);
  scantest::expect_consistent(full);
  ASSERT_EQ(full.nodes[0].files, 34'000u);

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
