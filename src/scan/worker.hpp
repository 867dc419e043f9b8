// Scan workers: many threads over one shared stack of folders to list.
//
// Every worker takes a folder from the stack, lists it with no lock held,
// appends the folder's entries to the tree in one batch under the node lock,
// adds to the progress counters once, queues the subfolders and takes the
// next folder, until no work is pending or the scan is cancelled.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/list_folder.hpp"
#include "platform/paths.hpp"
#include "scan/scan.hpp"
#include "scan/spin_lock.hpp"

namespace scan {

// A folder waiting to be listed.
struct WorkItem {
  NodeIndex node = 0;
  const platform::PathLink* path = nullptr;  // the system's own form, never converted
  platform::FolderPlace place;  // its open parent and itself as the parent's listing saw it
};

// A large folder whose entries several workers examine at once (on Linux a
// metadata call each, most of a scan's time): the worker listing it hands
// out batches of each block of entries it has read while it reads the next,
// and workers with no folder to list take them. Blocks never move, and are
// handed out only once they are filled. next and available change under
// lock and are read without it as hints.
struct SharedExamining {
  const platform::FolderListing* listing = nullptr;
  std::mutex lock;  // the examining lock, with done
  std::condition_variable done;
  std::atomic<std::size_t> next{0};           // entries handed out
  std::atomic<std::size_t> available{0};      // entries that may be handed out
  platform::ListingBlock* handing = nullptr;  // block being handed out; under lock
  std::size_t handing_at = 0;                 // its first entry not handed out; under lock
  platform::ListingBlock* last = nullptr;     // last block that may be handed out; under lock
  std::size_t in_flight = 0;                  // batches being examined; under lock
  std::size_t examined = 0;                   // entries examined; under lock
  std::atomic<unsigned> helpers{0};           // joined under the stack lock, left under lock
};

// Folders with at least this many entries are examined in shared batches.
constexpr std::size_t kShareExaminingFrom = 256;
constexpr std::size_t kExamineBatch = 64;

// The node vector's memory faulted in ahead of the appends, a step at a time
// and with no lock held, so that no append stops for a page fault while it
// holds the node lock and every other worker waits for it.
constexpr std::size_t kNodeRoomStep = std::size_t{256} << 10;  // bytes
struct NodeRoom {
  std::size_t ready = 0;  // bytes from the start faulted in, or being faulted in
};

// Workers that found no descriptor free wait here until another worker has
// closed one.
struct DescriptorWait {
  std::mutex lock;
  std::condition_variable freed;
  std::atomic<std::uint64_t> closes{0};  // folders finished while some waited; raised under lock
  std::atomic<unsigned> waiting{0};      // changed under lock
};

// What the workers of one scan share with each other and with the driver.
struct WorkerContext {
  platform::FolderKeeping keeping;  // before the stack: items hold kept folders
  SpinMutex stack_lock;
  std::vector<WorkItem> work_stack;  // last in, first out
  ScanShared& shared;
  // Folders queued or being listed; changed only under stack_lock.
  std::atomic<std::size_t> pending{1};
  std::condition_variable_any wake;  // used with stack_lock
  // Large folders being examined with batches left to take; under stack_lock.
  std::vector<SharedExamining*> examinings;
  SpinMutex node_lock;  // over arena and node_room
  NodeTree arena;
  NodeRoom node_room;  // under the node lock
  DescriptorWait descriptors;

  explicit WorkerContext(ScanShared& s) : shared(s) {}
};

// Lists the folder of item into listing: reads it, examines its entries
// (a large folder with the help of idle workers) and finishes it. Lets go of
// the item's parent once the folder is open. With no descriptor free, it
// waits until another worker closes one (or the scan is cancelled: then the
// folder counts as unreadable).
platform::ListOutcome list_item(WorkerContext& ctx, WorkItem& item,
                                platform::FolderListing& listing);

// Tells workers waiting for a descriptor that this one has closed its own.
void descriptors_closed(WorkerContext& ctx);

// Called with the stack lock held (by stack) when the stack is empty: takes
// batches of a large folder being examined, if one has any, and returns true
// with the lock held again; false at once when there is nothing to help with.
bool help_examining(WorkerContext& ctx, std::unique_lock<SpinMutex>& stack);

// What one worker keeps of the names it lists, until the driver hands it to
// the tree: the text of every name, and the system's spelling of the names
// that are not valid text. The paths of the folders it queued stay until
// the scan ends, since other workers' items point into them.
struct WorkerNames {
  NameStore text;
  std::vector<NativeName> native;
  std::deque<platform::PathLink> folder_paths;
  std::deque<platform::NativeString> folder_names;  // where a name's text is not its spelling
};

// Runs one worker until no work is pending or the scan is cancelled. Names of
// the entries it lists are kept in names, whose text must outlive the tree.
void scan_worker(WorkerContext& ctx, WorkerNames& names);

}  // namespace scan
