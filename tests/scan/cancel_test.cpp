// Cancelling, and the hand-over of a result from the scan thread.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "scan/spin_lock.hpp"
#include "scan_fixture.hpp"
#include "temp_tree.hpp"

using scantest::expect_consistent;

namespace {

void make_wide_tree(testsupport::TempTree& t, int folders) {
  for (int i = 0; i < folders; ++i)
    t.file("f" + std::to_string(i / 40) + "/g" + std::to_string(i) + "/x", i);
}

}  // namespace

TEST(Cancel, BeforeTheFirstFolderListsNothing) {
  testsupport::TempTree t;
  t.file("a/b", 5);
  scan::ScanShared shared;
  shared.cancel = true;
  const scan::ScanResult r = scan::run_scan(t.path(), shared);
  ASSERT_EQ(r.nodes.size(), 1u);
  EXPECT_EQ(r.folders, 0u);
  EXPECT_EQ(r.nodes[0].size, 0u);
}

TEST(Cancel, MidScanLeavesAConsistentPartialTree) {
  testsupport::TempTree t;
  make_wide_tree(t, 3000);
  for (int attempt = 0; attempt < 5; ++attempt) {
    scan::ScanShared shared;
    std::thread canceller([&] {
      while (shared.folders.load() < 20) std::this_thread::yield();
      shared.cancel = true;
    });
    const scan::ScanResult r = scan::run_scan_with_workers(t.path(), shared, 4);
    canceller.join();
    expect_consistent(r);
    std::uint64_t dirs = 0, listed = 0;
    for (const scan::Node& n : r.nodes.items) {
      dirs += n.is_dir;
      listed += n.is_dir && n.child_count > 0;
    }
    EXPECT_GE(r.folders, 20u);
    EXPECT_LT(r.folders, dirs) << "queued folders were listed after the cancel";
    EXPECT_EQ(r.folders, listed);  // every listed folder here has entries
    EXPECT_EQ(r.folders, shared.folders.load());
  }
}

TEST(Cancel, ScanThreadHandsOverItsResult) {
  testsupport::TempTree t;
  t.file("a/b", 5);
  t.file("c", 7);
  auto shared = std::make_shared<scan::ScanShared>();
  std::thread scan_thread(scan::scan_thread_main, t.path(), shared);
  while (!shared->done.load(std::memory_order_acquire))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Nobody waits for a scan thread; the test does, so that no thread of its
  // own is left when a later test forks.
  scan_thread.join();
  std::optional<scan::ScanResult> r;
  {
    std::lock_guard slot(shared->result_lock);
    r = std::move(shared->result);
    shared->result.reset();
  }
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->nodes[0].size, 12u);
  EXPECT_EQ(r->nodes[0].files, 2u);
  std::lock_guard folder(shared->current_folder_lock);
  EXPECT_FALSE(shared->current_folder.empty());
}

// The user interface lets go of a cancelled scan at once; the scan thread
// finishes on its own and frees the record with its unread result.
TEST(Cancel, AbandonedScansFinishAndFreeThemselves) {
  testsupport::TempTree t;
  make_wide_tree(t, 400);
  std::vector<std::weak_ptr<scan::ScanShared>> watchers;
  std::vector<std::thread> scan_threads;
  for (int i = 0; i < 8; ++i) {
    auto shared = std::make_shared<scan::ScanShared>();
    watchers.push_back(shared);
    scan_threads.emplace_back(scan::scan_thread_main, t.path(), shared);
    shared->cancel = true;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (auto& w : watchers)
    while (!w.expired() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  for (auto& w : watchers) EXPECT_TRUE(w.expired());
  // The records are freed by the scan threads alone; only now are the
  // threads waited for, so that none is left when a later test forks
  // (ThreadSanitizer refuses threads in a child forked with several).
  for (std::thread& s : scan_threads) s.join();
}

// The scan's spinning lock keeps its holders apart: eight threads add to a
// plain counter under it, with and without sleeping on it (ThreadSanitizer
// checks the ordering too).
TEST(SpinMutex, HoldersNeverOverlap) {
  scan::SpinMutex lock;
  std::uint64_t counter = 0;
  constexpr int kThreads = 8, kRounds = 20000;
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < kRounds; ++i) {
          std::lock_guard held(lock);
          ++counter;
          // Some holders stay long enough for others to sleep on the lock.
          if ((i + t) % 1000 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
      });
  }
  EXPECT_EQ(counter, std::uint64_t{kThreads} * kRounds);
}
