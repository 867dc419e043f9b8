// Trees that change while they are scanned: folders swapped for links to a
// look-alike tree, folders removed between their parent's listing and their
// opening, and scans with few descriptors to spare. Every mutator works in
// the test's own folders.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "forked.hpp"
#include "scan_fixture.hpp"
#include "temp_tree.hpp"

using scantest::expect_consistent;
using scantest::scan_path;

namespace {

constexpr int kScans = 30;
constexpr auto kSwapPause = std::chrono::microseconds(200);

std::string folder_name(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "d%04d", i);
  return name;
}

std::uint64_t folder_nodes(const scan::ScanResult& r) {
  std::uint64_t dirs = 0;
  for (const scan::Node& n : r.nodes.items) dirs += n.is_dir;
  return dirs;
}

// "bytes unreadable folders-minus-folder-nodes" of every scan that went
// wrong, empty when all went right.
std::string wrong_scans(const std::string& root, int scans, std::uint64_t bytes) {
  std::string out;
  for (int i = 0; i < scans; ++i) {
    const scan::ScanResult r = scan_path(root, 8);
    const auto dirs = folder_nodes(r);
    if (r.nodes[0].size != bytes || r.unreadable != 0 || r.folders != dirs)
      out += std::to_string(r.nodes[0].size) + " " + std::to_string(r.unreadable) + " " +
             std::to_string(static_cast<long long>(r.folders - dirs)) + "\n";
  }
  return out;
}

// Runs mutate over and over on a thread of its own while body runs.
template <class Mutate, class Body>
auto while_mutating(Mutate mutate, Body body) {
  std::atomic<bool> stop{false};
  std::thread mutator([&] {
    while (!stop.load()) mutate();
  });
  auto got = body();
  stop = true;
  mutator.join();
  return got;
}

// t/T/a holds empty folders; t/O holds folders of the same names with a
// MiB each. t/T/a is swapped for a link to t/O and back, again and again.
struct SwappedTree {
  testsupport::TempTree t;
  std::string root, a, a_away, lookalike;

  explicit SwappedTree(int folders)
      : root(t.path() + "/T"),
        a(root + "/a"),
        a_away(root + "/a_away"),
        lookalike(t.path() + "/O") {
    for (int i = 0; i < folders; ++i) {
      t.folder("T/a/" + folder_name(i));
      t.file("O/" + folder_name(i) + "/mib.bin", 1 << 20);
    }
  }

  void swap_once() const {
    if (rename(a.c_str(), a_away.c_str()) != 0) return;
    ::symlink(lookalike.c_str(), a.c_str());
    std::this_thread::sleep_for(kSwapPause);
    unlink(a.c_str());
    rename(a_away.c_str(), a.c_str());
    std::this_thread::sleep_for(kSwapPause);
  }
};

}  // namespace

TEST(Churn, AFolderSwappedForALinkNeverLeadsTheScanOutOfItsTree) {
  const SwappedTree tree(500);
  const std::string wrong =
      while_mutating([&] { tree.swap_once(); }, [&] { return wrong_scans(tree.root, kScans, 0); });
  EXPECT_EQ(wrong, "");
}

// With descriptors too few to keep any folder open, every folder is opened
// by its path: one reached through the link is not the folder listed.
TEST(Churn, AFolderSwappedForALinkIsNotFollowedWithFewDescriptors) {
  const SwappedTree tree(500);
  const std::string wrong = testsupport::run_forked([&] {
    const struct rlimit few = {20, 20};
    if (setrlimit(RLIMIT_NOFILE, &few) != 0) return std::string("setrlimit failed");
    return while_mutating([&] { tree.swap_once(); },
                          [&] { return wrong_scans(tree.root, kScans, 0); });
  });
  EXPECT_EQ(wrong, "");
}

// Folders removed and made again while they are scanned: one gone between
// its parent's listing and its opening is no unreadable folder, and it stays
// a folder of the tree, counted.
TEST(Churn, FoldersGoneBeforeTheyAreOpenedAreNotUnreadable) {
  testsupport::TempTree t;
  constexpr int kFolders = 300;
  for (int i = 0; i < kFolders; ++i) t.folder(folder_name(i) + "/x");
  int round = 0;
  const std::string wrong = while_mutating(
      [&] {
        const std::string x = t.path() + "/" + folder_name(round++ % kFolders) + "/x";
        rmdir(x.c_str());
        mkdir(x.c_str(), 0755);
      },
      [&] { return wrong_scans(t.path(), kScans, 0); });
  EXPECT_EQ(wrong, "");
}

// A tree deep and wide enough to need many descriptors at once, scanned
// with twenty: every folder and file is found.
TEST(Churn, TwentyDescriptorsScanAWholeTree) {
  testsupport::TempTree t;
  std::uint64_t bytes = 0;
  std::string path;
  for (int depth = 0; depth < 40; ++depth) {
    path += folder_name(depth) + "/";
    for (int side = 0; side < 3; ++side) {
      t.file(path + "side" + std::to_string(side) + "/f.bin", 10 + side);
      bytes += 10 + side;
    }
  }
  const scan::ScanResult full = scan_path(t.path(), 8);
  expect_consistent(full);
  ASSERT_EQ(full.nodes[0].size, bytes);
  const std::string got = testsupport::run_forked([&] {
    const struct rlimit few = {20, 20};
    if (setrlimit(RLIMIT_NOFILE, &few) != 0) return std::string("setrlimit failed");
    const scan::ScanResult r = scan_path(t.path(), 8);
    return std::to_string(r.nodes[0].size) + " " + std::to_string(r.nodes[0].files) + " " +
           std::to_string(r.folders) + " " + std::to_string(r.unreadable);
  });
  EXPECT_EQ(got, std::to_string(bytes) + " " + std::to_string(full.nodes[0].files) + " " +
                     std::to_string(full.folders) + " 0");
}
