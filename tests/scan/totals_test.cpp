// Totals, order and counts of finished scans of real trees.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <vector>

#include "forked.hpp"
#include "listed_entries.hpp"
#include "refused_calls.hpp"
#include "scan_fixture.hpp"
#include "temp_tree.hpp"

using scantest::child_named;
using scantest::expect_consistent;
using scantest::scan_path;

TEST(Totals, FilesRollUpAndChildrenComeLargestFirst) {
  testsupport::TempTree t;
  t.file("small.bin", 100);
  t.file("mid.bin", 300);
  t.file("sub/big.bin", 500);
  const scan::ScanResult r = scan_path(t.path());
  expect_consistent(r);
  EXPECT_EQ(r.nodes[0].size, 900u);
  EXPECT_EQ(r.nodes[0].files, 3u);
  EXPECT_EQ(r.folders, 2u);
  EXPECT_EQ(r.unreadable, 0u);
  const auto kids = scan::children_of(r.nodes, 0);
  ASSERT_EQ(kids.size(), 3u);
  EXPECT_EQ(scan::node_name(r.nodes[kids[0]]), "sub");
  EXPECT_EQ(r.nodes[kids[0]].size, 500u);
  EXPECT_EQ(r.nodes[kids[0]].files, 1u);
  EXPECT_EQ(scan::node_name(r.nodes[kids[1]]), "mid.bin");
  EXPECT_EQ(scan::node_name(r.nodes[kids[2]]), "small.bin");
  EXPECT_GE(r.elapsed_secs, 0.0f);
  EXPECT_EQ(r.root_path, t.path());
}

TEST(Totals, EmptyFolderIsRootAlone) {
  testsupport::TempTree t;
  const scan::ScanResult r = scan_path(t.path());
  ASSERT_EQ(r.nodes.size(), 1u);
  EXPECT_EQ(r.nodes[0].size, 0u);
  EXPECT_EQ(r.nodes[0].files, 0u);
  EXPECT_TRUE(r.nodes[0].is_dir);
  EXPECT_EQ(r.folders, 1u);
  EXPECT_EQ(r.unreadable, 0u);
}

TEST(Totals, EmptyFilesCountButWeighNothing) {
  testsupport::TempTree t;
  for (int i = 0; i < 5; ++i) t.file("e" + std::to_string(i), 0);
  t.folder("empty");
  const scan::ScanResult r = scan_path(t.path());
  expect_consistent(r);
  EXPECT_EQ(r.nodes[0].size, 0u);
  EXPECT_EQ(r.nodes[0].files, 5u);
  const scan::Node& empty = r.nodes[child_named(r, 0, "empty")];
  EXPECT_EQ(empty.size, 0u);
  EXPECT_EQ(empty.files, 0u);
  EXPECT_EQ(empty.child_count, 0u);
}

// A deeper tree: the root's totals are the sums over all file nodes and every
// folder node was listed exactly once, whatever the number of workers.
TEST(Totals, WholeTreeAgreesForAnyWorkerCount) {
  testsupport::TempTree t;
  std::uint64_t bytes = 0;
  int files = 0;
  for (int a = 0; a < 6; ++a)
    for (int b = 0; b < 5; ++b)
      for (int c = 0; c < 4; ++c) {
        const std::uint64_t size = 10 * a + 3 * b + c;
        t.file("d" + std::to_string(a) + "/e" + std::to_string(b) + "/f" + std::to_string(c), size);
        bytes += size;
        ++files;
      }
  for (unsigned workers : {1u, 2u, 8u, 32u}) {
    SCOPED_TRACE(workers);
    const scan::ScanResult r = scan_path(t.path(), workers);
    expect_consistent(r);
    EXPECT_EQ(r.nodes[0].size, bytes);
    EXPECT_EQ(r.nodes[0].files, static_cast<std::uint32_t>(files));
    std::uint64_t dirs = 0;
    for (const scan::Node& n : r.nodes.items) dirs += n.is_dir;
    EXPECT_EQ(r.folders, dirs);
    EXPECT_EQ(dirs, 1u + 6u + 30u);
    EXPECT_EQ(r.nodes.size(), dirs + static_cast<std::uint64_t>(files));
  }
}

// Large folders are examined by several workers at once, three of them at
// the same time here, with links to folders among their entries: each keeps
// exactly its own entries, in their places, whatever the number of workers.
TEST(Totals, LargeFoldersExaminedTogetherKeepEveryEntry) {
  testsupport::TempTree t;
  constexpr int kFolders = 3, kFiles = 2500, kLinks = 300, kSubfolders = 40;
  std::uint64_t bytes = 0;
  for (int d = 0; d < kFolders; ++d) {
    const std::string folder = "big" + std::to_string(d) + "/";
    for (int i = 0; i < kFiles; ++i) {
      const std::uint64_t size = static_cast<std::uint64_t>(i % 7 + d);
      t.file(folder + "f" + std::to_string(i), size);
      bytes += size;
    }
    for (int i = 0; i < kSubfolders; ++i) t.file(folder + "sub" + std::to_string(i) + "/x", 1000);
    for (int i = 0; i < kLinks; ++i)
      t.symlink(folder + "link" + std::to_string(i), t.at(folder + "sub0"));
    bytes += 1000 * kSubfolders;
  }
  for (unsigned workers : {1u, 2u, 8u}) {
    SCOPED_TRACE(workers);
    const scan::ScanResult r = scan_path(t.path(), workers);
    expect_consistent(r);
    EXPECT_EQ(r.nodes[0].size, bytes);
    EXPECT_EQ(r.nodes[0].files, static_cast<std::uint32_t>(kFolders * (kFiles + kSubfolders)));
    EXPECT_EQ(r.folders, 1u + kFolders * (1u + kSubfolders));
    EXPECT_EQ(r.unreadable, 0u);
    for (int d = 0; d < kFolders; ++d) {
      const scan::Node& big = r.nodes[child_named(r, 0, "big" + std::to_string(d))];
      EXPECT_EQ(big.child_count, static_cast<std::uint32_t>(kFiles + kSubfolders));
      for (scan::NodeIndex c :
           scan::children_of(r.nodes, child_named(r, 0, "big" + std::to_string(d)))) {
        const std::string_view name = scan::node_name(r.nodes[c]);
        ASSERT_FALSE(name.starts_with("link")) << name;
        ASSERT_EQ(r.nodes[c].is_dir, name.starts_with("sub")) << name;
      }
    }
  }
}

TEST(Totals, TrailingSeparatorsLeaveTheRootName) {
  testsupport::TempTree t;
  t.file("x", 1);
  const scan::ScanResult r = scan_path(t.path() + "//");
  EXPECT_EQ(scan::node_name(r.nodes[0]), t.path());
  EXPECT_EQ(r.root_path, t.path() + "//");
  EXPECT_EQ(r.nodes[0].size, 1u);
  EXPECT_EQ(scan::node_full_path(r, child_named(r, 0, "x")), t.path() + "/x");
}

TEST(Totals, ProgressCountersMatchTheResult) {
  testsupport::TempTree t;
  t.file("a/1", 10);
  t.file("a/2", 20);
  t.file("b/3", 30);
  scan::ScanShared shared;
  const scan::ScanResult r = scan::run_scan(t.path(), shared);
  EXPECT_EQ(shared.files.load(), 3u);
  EXPECT_EQ(shared.bytes.load(), 60u);
  EXPECT_EQ(shared.folders.load(), r.folders);
  EXPECT_EQ(shared.folders.load(), 3u);
  EXPECT_FALSE(shared.current_folder.empty());
}

TEST(WorkerCount, ProcessorCountIsClampedToTwoToEight) {
  const struct {
    unsigned processors, workers;
  } cases[] = {{0, 4}, {1, 2}, {2, 2}, {3, 3}, {6, 6}, {8, 8}, {16, 8}, {1024, 8}};
  for (const auto& c : cases)
    EXPECT_EQ(scan::worker_count(c.processors), c.workers) << c.processors;
}

// Sparse files on a tmpfs claim 2^63 - 1 bytes each: two fit in a total,
// three do not. Totals stop at the largest value instead of wrapping, so a
// folder never weighs less than what it holds.
TEST(Totals, HugeSparseFilesSaturateTheTotals) {
  testsupport::TempTree t;
  t.folder("tmpfs");
  const std::string mnt = t.path() + "/tmpfs";
  constexpr off_t kHuge = INT64_MAX;
  const std::string got = testsupport::run_forked([&]() -> std::string {
    const std::string why = testsupport::enter_private_mounts();
    if (!why.empty()) return "skip: " + why;
    if (mount("veloran-test", mnt.c_str(), "tmpfs", 0, "size=1m") != 0) return "skip: no tmpfs";
    for (const char* rel : {"/three/a", "/three/b", "/three/c", "/two/a", "/two/b"}) {
      const std::string p = mnt + rel;
      mkdir(p.substr(0, p.rfind('/')).c_str(), 0755);
      const int f = open(p.c_str(), O_WRONLY | O_CREAT, 0644);
      if (f < 0 || ftruncate(f, kHuge) != 0) return "cannot make " + p;
      close(f);
    }
    scan::ScanShared shared;
    const scan::ScanResult r = scan::run_scan_with_workers(mnt, shared, 4);
    const auto size_of = [&](std::string_view name) {
      for (scan::NodeIndex c : scan::children_of(r.nodes, 0))
        if (scan::node_name(r.nodes[c]) == name) return std::to_string(r.nodes[c].size);
      return std::string("none");
    };
    // The folder of three alone: its own sum must stop too, not wrap.
    scan::ScanShared three;
    scan::run_scan_with_workers(mnt + "/three", three, 4);
    return std::to_string(r.nodes[0].size) + " " + size_of("three") + " " + size_of("two") + " " +
           std::to_string(shared.bytes.load()) + " " + std::to_string(r.nodes[0].files) + " " +
           std::to_string(three.bytes.load());
  });
  if (got.rfind("skip: ", 0) == 0) GTEST_SKIP() << got;
  const std::string max = std::to_string(UINT64_MAX);
  EXPECT_EQ(got, max + " " + max + " " + std::to_string(UINT64_MAX - 1) + " " + max + " 5 " + max);
}

// File counts stop at their type's maximum too (a fixture: four billion real
// files are out of reach).
TEST(Totals, FileCountsSaturateInTheRollUp) {
  scan::NodeTree tree;
  scan::add_root(tree, "root");
  const scan::ListedEntry entries[] = {{"a", 0, true}, {"b", 0, true}, {"c.bin", 9, false}};
  testsupport::append_entries(tree, 0, entries);
  tree.items[1].files = UINT32_MAX - 1;
  tree.items[2].files = 5;
  scan::roll_up(tree);
  EXPECT_EQ(tree.items[0].files, UINT32_MAX);
  EXPECT_EQ(tree.items[0].size, 9u);
}

// Sorting spread over threads, each taking a stretch of the folders, gives
// every folder the order one thread gives it: no folder left out at a
// stretch's edge, none sorted twice over another's children, and each
// folder's children are its own (every position is written).
TEST(Totals, SortingOnSeveralThreadsOrdersEveryFolderAsOneThreadDoes) {
  constexpr std::uint32_t kFolders = 3000;
  constexpr std::uint32_t kPerFolder = 30;
  scan::NodeTree one;
  scan::add_root(one, "root");
  std::vector<scan::ListedEntry> entries;
  for (std::uint32_t f = 0; f < kFolders; ++f) entries.push_back({"d", 0, true});
  testsupport::append_entries(one, 0, entries);
  for (std::uint32_t f = 0; f < kFolders; ++f) {
    entries.clear();
    const std::uint32_t children = f % 100 == 0 ? 1 : kPerFolder;  // one child needs no sorting
    for (std::uint32_t k = 0; k < children; ++k)
      entries.push_back({"f", (f * 7919u + k * 104729u) % 1000u, false});
    testsupport::append_entries(one, 1 + f, entries);
  }
  scan::roll_up(one);
  scan::NodeTree many;
  many.items = one.items;
  scan::sort_tree(one, 1);
  scan::sort_tree(many, 8);

  EXPECT_EQ(many.child_order, one.child_order);
  std::size_t unordered = 0;
  std::size_t strangers = 0;  // children that are not the folder's own
  for (std::uint32_t f = 0; f <= kFolders; ++f) {
    const auto kids = scan::children_of(many, f);
    for (std::size_t k = 1; k < kids.size(); ++k)
      if (many.items[kids[k - 1]].size < many.items[kids[k]].size) ++unordered;
    std::vector<scan::NodeIndex> own(kids.begin(), kids.end());
    std::sort(own.begin(), own.end());
    for (std::size_t k = 0; k < own.size(); ++k)
      if (own[k] != many.items[f].first_child + k) ++strangers;
  }
  EXPECT_EQ(unordered, 0u);
  EXPECT_EQ(strangers, 0u);
  EXPECT_EQ(many.child_order[0], 0u);
}

// The node vector grows past several million nodes, as a desktop's "/" makes
// it, without moving a node: workers fault its memory in with no lock held,
// and growing copies nothing while they wait. A copy holds the same nodes.
TEST(Totals, NodesNeverMoveWhileTheVectorGrows) {
  constexpr std::uint32_t kNodes = 5'000'000;
  scan::NodeTree tree;
  scan::add_root(tree, "root");
  const scan::Node* first = tree.items.data();
  scan::Node n;
  for (std::uint32_t i = 1; i < kNodes; ++i) {
    n.size = i;
    tree.items.push_back(n);
    ASSERT_EQ(tree.items.data(), first) << "moved at " << i;
  }
  ASSERT_EQ(tree.items.size(), kNodes);
  EXPECT_GE(tree.items.committed(), tree.items.size());
  const scan::NodeVector copy = tree.items;
  std::uint64_t wrong = 0;
  for (std::uint32_t i = 1; i < kNodes; ++i) wrong += copy[i].size != i || tree.items[i].size != i;
  EXPECT_EQ(wrong, 0u);
}

// A scan only reads, and leaves no trace: on a tmpfs that updates access
// times on every read (strictatime), the folders it lists, one of them owned
// by another user, keep the access times they had. So they do where openat2
// is missing (ENOSYS) or refused by a filter (EPERM, which O_NOATIME can
// also give): the plain open that replaces it still leaves them untouched.
TEST(Totals, AScanLeavesTheFoldersAccessTimesAsTheyWere) {
  for (const int openat2_error : {0, ENOSYS, EPERM}) {
    SCOPED_TRACE("openat2 refused with " + std::to_string(openat2_error));
    testsupport::TempTree t;
    t.folder("tmpfs");
    const std::string mnt = t.path() + "/tmpfs";
    const std::string got = testsupport::run_forked([&]() -> std::string {
      const std::string why = testsupport::enter_private_mounts();
      if (!why.empty()) return "skip: " + why;
      if (mount("veloran-test", mnt.c_str(), "tmpfs", MS_STRICTATIME, "size=1m") != 0)
        return "skip: no tmpfs";
      const std::string folders[] = {mnt, mnt + "/a", mnt + "/a/b", mnt + "/other"};
      for (std::size_t i = 1; i < std::size(folders); ++i) mkdir(folders[i].c_str(), 0755);
      if (chown((mnt + "/other").c_str(), 65534, 65534) != 0) return "cannot chown";
      const struct timespec long_ago[2] = {{946684800, 0}, {946684800, 0}};  // 2000-01-01
      for (const std::string& f : folders)
        if (utimensat(AT_FDCWD, f.c_str(), long_ago, 0) != 0) return "cannot set times of " + f;
      if (openat2_error != 0) {
        const std::string refused = testsupport::refuse_calls({{SYS_openat2, openat2_error}});
        if (!refused.empty()) return "skip: " + refused;
      }
      scan::ScanShared shared;
      const scan::ScanResult r = scan::run_scan_with_workers(mnt, shared, 4);
      std::string out = std::to_string(r.folders) + " folders;";
      for (const std::string& f : folders) {
        struct stat st;
        if (stat(f.c_str(), &st) != 0) return "cannot stat " + f;
        if (st.st_atim.tv_sec != long_ago[0].tv_sec) out += " " + f.substr(mnt.size()) + " read";
      }
      return out;
    });
    if (got.rfind("skip: ", 0) == 0) GTEST_SKIP() << got;
    EXPECT_EQ(got, "4 folders;");
  }
}
