// Trees that fight back: unreadable folders, odd roots, links, bad names,
// paths deeper than the system limit, huge folders, files vanishing mid-scan.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "forked.hpp"
#include "scan_fixture.hpp"
#include "temp_tree.hpp"

using scantest::child_named;
using scantest::expect_consistent;
using scantest::scan_path;

namespace {

constexpr uid_t kNobody = 65534;

// Scans path as an unprivileged user (in a child process when we are root,
// since root reads everything) and returns "unreadable folders size files".
std::string scan_unprivileged(const std::string& path) {
  return testsupport::run_forked([&]() -> std::string {
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
      return "cannot drop rights";
    const scan::ScanResult r = scan_path(path);
    return std::to_string(r.unreadable) + " " + std::to_string(r.folders) + " " +
           std::to_string(r.nodes[0].size) + " " + std::to_string(r.nodes[0].files);
  });
}

// Makes a chain of folders whose full path is longer than PATH_MAX, with a
// file of file_size bytes at the bottom; returns the depth made.
int make_deep_chain(const std::string& root, const std::string& name, int levels, int file_size) {
  int dir = open(root.c_str(), O_RDONLY | O_DIRECTORY);
  for (int i = 0; i < levels; ++i) {
    if (mkdirat(dir, name.c_str(), 0755) != 0) return -1;
    const int next = openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY);
    close(dir);
    dir = next;
    if (dir < 0) return -1;
  }
  const int f = openat(dir, "bottom.bin", O_WRONLY | O_CREAT, 0644);
  const std::string data(static_cast<size_t>(file_size), '7');
  const bool ok = f >= 0 && write(f, data.data(), data.size()) == static_cast<ssize_t>(data.size());
  if (f >= 0) close(f);
  close(dir);
  return ok ? levels : -1;
}

// Removes a chain made by make_deep_chain (too deep for path-based removal).
void remove_deep_chain(int dir, const std::string& name) {
  const int sub = openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY);
  if (sub >= 0) {
    remove_deep_chain(sub, name);
    unlinkat(sub, "bottom.bin", 0);
    close(sub);
    unlinkat(dir, name.c_str(), AT_REMOVEDIR);
  }
}

}  // namespace

TEST(BadInput, UnreadableFoldersAreCountedNotEntered) {
  testsupport::TempTree t;
  t.file("open/ok.bin", 10);
  t.file("locked/secret.bin", 1000);   // no rights at all: cannot be opened
  t.file("listonly/hidden.bin", 500);  // may be listed but not searched
  chmod(t.at("open").c_str(), 0755);
  chmod(t.at("open/ok.bin").c_str(), 0644);
  chmod(t.at("locked").c_str(), 0000);
  chmod(t.at("listonly").c_str(), 0444);
  unsigned long long unreadable = 0, folders = 0, size = 0;
  unsigned files = 0;
  const std::string got = scan_unprivileged(t.path());
  ASSERT_EQ(std::sscanf(got.c_str(), "%llu %llu %llu %u", &unreadable, &folders, &size, &files), 4)
      << got;
  EXPECT_EQ(unreadable, 2u);
  EXPECT_EQ(folders, 4u);
  EXPECT_EQ(size, 10u);  // neither secret.bin nor hidden.bin can be weighed
  EXPECT_EQ(files, 2u);  // hidden.bin is listed, at size 0
}

TEST(BadInput, RootsThatCannotBeListed) {
  testsupport::TempTree t;
  t.file("plain.bin", 42);
  const std::string roots[] = {t.path() + "/missing", t.path() + "/plain.bin", "",
                               std::string("a\0b", 3)};
  for (const std::string& root : roots) {
    SCOPED_TRACE(root);
    const scan::ScanResult r = scan_path(root);
    ASSERT_EQ(r.nodes.size(), 1u);
    EXPECT_EQ(r.unreadable, 1u);
    EXPECT_EQ(r.folders, 1u);
    EXPECT_EQ(r.nodes[0].size, 0u);
    EXPECT_TRUE(r.nodes[0].is_dir);
  }
}

TEST(BadInput, LinksToFoldersAreSkippedLinksToFilesAreFiles) {
  testsupport::TempTree t;
  t.file("real/data.bin", 4096);
  t.symlink("to_folder", t.at("real"));
  t.symlink("to_file", t.at("real/data.bin"));
  t.symlink("dangling", t.at("nowhere"));
  const scan::ScanResult r = scan_path(t.path());
  expect_consistent(r);
  EXPECT_EQ(r.nodes[0].child_count, 3u);  // real, to_file, dangling
  EXPECT_EQ(r.folders, 2u);
  struct stat st;
  ASSERT_EQ(lstat(t.at("to_file").c_str(), &st), 0);
  const scan::Node& link = r.nodes[child_named(r, 0, "to_file")];
  EXPECT_FALSE(link.is_dir);
  EXPECT_EQ(link.size, static_cast<std::uint64_t>(st.st_size));  // the link, not its target
  ASSERT_EQ(lstat(t.at("dangling").c_str(), &st), 0);
  EXPECT_EQ(r.nodes[child_named(r, 0, "dangling")].size, static_cast<std::uint64_t>(st.st_size));
  EXPECT_EQ(r.nodes[0].files, 3u);
  EXPECT_EQ(r.unreadable, 0u);
}

TEST(BadInput, NamesThatAreNotUtf8AreShownWithReplacementAndStillListed) {
  testsupport::TempTree t;
  const std::string bad =
      "bad\xff\xfe"
      "name";
  t.file(bad + "/inner.bin", 123);
  t.file("cut\xe4\xb8", 5);  // a multi-byte sequence cut short: one replacement
  const scan::ScanResult r = scan_path(t.path());
  expect_consistent(r);
  const scan::NodeIndex folder = child_named(r, 0, "bad\xEF\xBF\xBD\xEF\xBF\xBDname");
  EXPECT_EQ(r.nodes[folder].files, 1u);
  EXPECT_EQ(r.nodes[folder].size, 123u);
  child_named(r, 0, "cut\xEF\xBF\xBD");
  EXPECT_EQ(r.unreadable, 0u);
}

TEST(BadInput, PathsDeeperThanTheSystemLimitAreListed) {
  testsupport::TempTree t;
  const std::string name(200, 'd');
  const int levels = PATH_MAX / 200 + 5;
  ASSERT_EQ(make_deep_chain(t.path(), name, levels, 77), levels);
  const scan::ScanResult r = scan_path(t.path());
  expect_consistent(r);
  EXPECT_EQ(r.unreadable, 0u);
  EXPECT_EQ(r.folders, static_cast<std::uint64_t>(levels) + 1);
  EXPECT_EQ(r.nodes[0].size, 77u);
  EXPECT_EQ(r.nodes[0].files, 1u);
  const scan::NodeIndex last = static_cast<scan::NodeIndex>(r.nodes.size() - 1);
  EXPECT_GT(scan::node_full_path(r, last).size(), static_cast<size_t>(PATH_MAX));
  const int dir = open(t.path().c_str(), O_RDONLY | O_DIRECTORY);
  remove_deep_chain(dir, name);
  close(dir);
}

// A root longer than PATH_MAX is opened piece by piece. Its ancestors may
// be searched but not read (0711): an ordinary user passes through them.
TEST(BadInput, ARootDeeperThanTheSystemLimitBelowSearchOnlyFolders) {
  testsupport::TempTree t;
  const std::string name(200, 'd');
  const int levels = PATH_MAX / 200 + 5;
  ASSERT_EQ(make_deep_chain(t.path(), name, levels, 77), levels);
  ASSERT_EQ(chmod(t.path().c_str(), 0711), 0);
  std::string root = t.path();
  int dir = open(t.path().c_str(), O_RDONLY | O_DIRECTORY);
  for (int i = 0; i + 1 < levels; ++i) {
    ASSERT_EQ(fchmodat(dir, name.c_str(), 0711, 0), 0);
    const int next = openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY);
    close(dir);
    dir = next;
    root += "/" + name;
  }
  close(dir);
  root += "/" + name;
  ASSERT_GT(root.size(), static_cast<size_t>(PATH_MAX));
  EXPECT_EQ(scan_unprivileged(root), "0 1 77 1");  // unreadable folders size files
  dir = open(t.path().c_str(), O_RDONLY | O_DIRECTORY);
  remove_deep_chain(dir, name);
  close(dir);
}

TEST(BadInput, AHundredThousandEntriesInOneFolder) {
  testsupport::TempTree t;
  constexpr int kEntries = 100'000;
  const int dir = open(t.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dir, 0);
  for (int i = 0; i < kEntries; ++i) {
    const int f = openat(dir, ("f" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(f, 0);
    if (i % 1000 == 0) {
      ASSERT_EQ(write(f, "x", 1), 1);
    }
    close(f);
  }
  close(dir);
  const scan::ScanResult r = scan_path(t.path());
  EXPECT_EQ(r.nodes[0].child_count, static_cast<std::uint32_t>(kEntries));
  EXPECT_EQ(r.nodes[0].files, static_cast<std::uint32_t>(kEntries));
  EXPECT_EQ(r.nodes[0].size, 100u);
  expect_consistent(r);
}

// Files appear and disappear while folders are listed: whatever is caught,
// the tree holds together and nothing counts as unreadable.
TEST(BadInput, FilesVanishingDuringTheScan) {
  testsupport::TempTree t;
  for (int d = 0; d < 4; ++d) t.file("d" + std::to_string(d) + "/keep.bin", 10);
  std::atomic<bool> stop{false};
  std::thread churn([&] {
    for (int round = 0; !stop.load(); ++round) {
      const std::string p =
          t.at("d" + std::to_string(round % 4) + "/tmp" + std::to_string(round % 50));
      const int f = open(p.c_str(), O_WRONLY | O_CREAT, 0644);
      if (f >= 0) close(f);
      unlink(p.c_str());
    }
  });
  for (int i = 0; i < 50; ++i) {
    const scan::ScanResult r = scan_path(t.path());
    expect_consistent(r);
    EXPECT_EQ(r.unreadable, 0u);
    EXPECT_EQ(r.folders, 5u);
    EXPECT_EQ(r.nodes[0].size, 40u);
  }
  stop = true;
  churn.join();
}
