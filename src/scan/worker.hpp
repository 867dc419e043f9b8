// Scan workers: many threads over one shared stack of folders to list.
//
// Every worker takes a folder from the stack, lists it with no lock held,
// appends the folder's entries to the tree in one batch under the node lock,
// adds to the progress counters once, queues the subfolders and takes the
// next folder, until no work is pending or the scan is cancelled.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "platform/list_folder.hpp"
#include "platform/paths.hpp"
#include "scan/scan.hpp"

namespace scan {

// A folder waiting to be listed.
struct WorkItem {
  NodeIndex node = 0;
  platform::NativeString path;  // the system's own form, never converted
  platform::MountKey mount = platform::kUnknownMount;  // as the parent's listing saw it
};

// What the workers of one scan share with each other and with the driver.
struct WorkerContext {
  std::mutex stack_lock;
  std::vector<WorkItem> work_stack;  // last in, first out
  ScanShared& shared;
  // Folders queued or being listed; changed only under stack_lock.
  std::atomic<std::size_t> pending{1};
  std::condition_variable wake;  // used with stack_lock
  std::mutex arena_lock;         // the node lock
  NodeTree arena;

  explicit WorkerContext(ScanShared& s) : shared(s) {}
};

// Runs one worker until no work is pending or the scan is cancelled. Names of
// the entries it lists are kept in names, which must outlive the tree.
void scan_worker(WorkerContext& ctx, NameStore& names);

}  // namespace scan
