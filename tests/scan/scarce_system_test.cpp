// Scans where the system gives less than usual: statx refused by a filter or
// missing, and very few descriptors. The totals stay those of a scan that
// has everything.
#include <sys/resource.h>
#include <sys/syscall.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "forked.hpp"
#include "refused_calls.hpp"
#include "scan_fixture.hpp"
#include "temp_tree.hpp"

using scantest::expect_consistent;
using scantest::scan_path;

namespace {

// A tree with files, folders in depth and width (enough for every worker
// to be listing a folder at once), and links to both.
void make_tree(testsupport::TempTree& t) {
  std::string path;
  for (int depth = 0; depth < 12; ++depth) {
    path += "level" + std::to_string(depth) + "/";
    for (int side = 0; side < 16; ++side)
      for (int file = 0; file < 8; ++file)
        t.file(path + "side" + std::to_string(side) + "/f" + std::to_string(file) + ".bin",
               100 * depth + 10 * side + file);
  }
  t.symlink("to_file", "level0/side0/f0.bin");
  t.symlink("to_folder", t.at("level0"));
}

// "size files folders unreadable nodes" of a scan.
std::string totals(const scan::ScanResult& r) {
  return std::to_string(r.nodes[0].size) + " " + std::to_string(r.nodes[0].files) + " " +
         std::to_string(r.folders) + " " + std::to_string(r.unreadable) + " " +
         std::to_string(r.nodes.size());
}

// With statx refused (EPERM: a container's filter; ENOSYS: a system
// without it), entries and the root are looked at with fstatat instead.
TEST(ScarceSystem, StatxRefusedGivesTheSameTotals) {
  testsupport::TempTree t;
  make_tree(t);
  const scan::ScanResult full = scan_path(t.path(), 8);
  expect_consistent(full);
  ASSERT_EQ(full.unreadable, 0u);
  for (const int error : {EPERM, ENOSYS}) {
    SCOPED_TRACE("statx refused with " + std::to_string(error));
    const std::string got = testsupport::run_forked([&]() -> std::string {
      const std::string why = testsupport::refuse_calls({{SYS_statx, error}});
      if (!why.empty()) return "skip: " + why;
      return totals(scan_path(t.path(), 8));
    });
    if (got.rfind("skip: ", 0) == 0) GTEST_SKIP() << got;
    EXPECT_EQ(got, totals(full));
  }
}

// Eight descriptors for the whole process, three of them the standard
// streams: eight workers take turns with the few left, and none counts a
// folder unreadable for want of one.
TEST(ScarceSystem, EightDescriptorsGiveTheSameTotals) {
  testsupport::TempTree t;
  make_tree(t);
  const scan::ScanResult full = scan_path(t.path(), 8);
  ASSERT_EQ(full.unreadable, 0u);
  const std::string got = testsupport::run_forked([&] {
    const struct rlimit few = {8, 8};
    if (setrlimit(RLIMIT_NOFILE, &few) != 0) return std::string("setrlimit failed");
    return totals(scan_path(t.path(), 8));
  });
  EXPECT_EQ(got, totals(full));
}

}  // namespace
