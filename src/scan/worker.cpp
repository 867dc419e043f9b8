// The worker loop. Locks, in the order one pass takes them (never two at
// once): stack (take an item), node (append), current folder (try only),
// stack (queue subfolders). A worker that finds no folder on the stack but a
// large folder being examined takes batches of its entries instead of
// waiting; the examining lock of that folder is taken with no other held.
#include "scan/worker.hpp"

#include <algorithm>

#include "platform/list_folder.hpp"
#include "platform/text.hpp"
#include "scan/saturating.hpp"

namespace scan {
namespace {

// The entry's name as UTF-8, kept in the worker's store.
std::string_view keep_entry_name(NameStore& names, platform::NativeView raw) {
#ifndef _WIN32
  if (platform::is_valid_utf8(raw)) return keep_name(names, raw);
#endif
  return keep_name(names, platform::text_from_native(raw));
}

// Examines batches of job's entries until none is left to take.
void examine_batches(SharedExamining& job) {
  for (;;) {
    const std::size_t first = job.next.fetch_add(kExamineBatch);
    if (first >= job.count) return;
    const std::size_t last = std::min(first + kExamineBatch, job.count);
    platform::examine_entries(*job.listing, first, last);
    std::lock_guard done(job.lock);
    job.examined += last - first;
    if (job.examined == job.count) job.done.notify_all();
  }
}

// Examines every entry of a folder just read; a large one with the help of
// workers that have nothing else to do.
void examine_listing(WorkerContext& ctx, platform::FolderListing& listing) {
  const std::size_t count = listing.entries.size();
  if (count < kShareExaminingFrom) {
    platform::examine_entries(listing, 0, count);
    return;
  }
  SharedExamining job;
  job.listing = &listing;
  job.count = count;
  {
    std::lock_guard stack(ctx.stack_lock);
    ctx.examinings.push_back(&job);
  }
  ctx.wake.notify_all();
  examine_batches(job);
  {
    std::lock_guard stack(ctx.stack_lock);  // from now on nobody joins
    std::erase(ctx.examinings, &job);
  }
  std::unique_lock done(job.lock);
  job.done.wait(done, [&] { return job.examined == job.count && job.helpers.load() == 0; });
}

// A folder being examined with batches left to take, or none.
SharedExamining* examining_to_help(const WorkerContext& ctx) {
  for (SharedExamining* job : ctx.examinings)
    if (job->next.load() < job->count) return job;
  return nullptr;
}

}  // namespace

void scan_worker(WorkerContext& ctx, NameStore& names) {
  ScanShared& shared = ctx.shared;
  platform::FolderListing listing;
  std::vector<ListedEntry> entries;
  std::vector<WorkItem> subfolders;

  std::unique_lock stack(ctx.stack_lock);
  for (;;) {
    if (shared.cancel.load()) break;
    if (ctx.pending.load() == 0) break;
    if (ctx.work_stack.empty()) {
      if (SharedExamining* job = examining_to_help(ctx)) {
        job->helpers.fetch_add(1);
        stack.unlock();
        examine_batches(*job);
        {
          std::lock_guard done(job->lock);  // the lister may end the job once we have left
          job->helpers.fetch_sub(1);
          job->done.notify_all();
        }
        stack.lock();
        continue;
      }
      ctx.wake.wait(stack);
      continue;
    }
    WorkItem item = std::move(ctx.work_stack.back());
    ctx.work_stack.pop_back();
    stack.unlock();

    const platform::ListOutcome read = platform::read_folder(item.path, item.mount, listing);
    examine_listing(ctx, listing);
    const platform::ListOutcome outcome = platform::finish_folder(listing, read);
    if (outcome == platform::ListOutcome::Unreadable) shared.unreadable.fetch_add(1);
    entries.clear();
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
    for (const platform::ListedName& e : listing.entries) {
      entries.push_back({keep_entry_name(names, platform::entry_name(listing, e)), e.size, e.is_dir});
      if (!e.is_dir) {
        ++files;
        bytes = add_saturating(bytes, e.size);
      }
    }

    NodeIndex base;
    {
      std::lock_guard nodes(ctx.arena_lock);
      base = append_children(ctx.arena, item.node, entries);
    }

    add_saturating(shared.files, files);
    add_saturating(shared.bytes, bytes);
    // A folder swapped for a link or a mount since its parent's listing stays
    // an empty node and is no folder of this tree.
    if (outcome != platform::ListOutcome::NotFollowed) shared.folders.fetch_add(1);

    if (shared.current_folder_lock.try_lock()) {
      shared.current_folder = platform::text_from_native(item.path);
      shared.current_folder_lock.unlock();
    }

    subfolders.clear();
    for (std::size_t k = 0; k < listing.entries.size(); ++k) {
      const platform::ListedName& e = listing.entries[k];
      if (!e.is_dir) continue;
      WorkItem sub{static_cast<NodeIndex>(base + k), item.path, e.mount};
      platform::join_native(sub.path, platform::entry_name(listing, e));
      subfolders.push_back(std::move(sub));
    }

    stack.lock();
    ctx.pending.fetch_add(subfolders.size());
    for (WorkItem& sub : subfolders) ctx.work_stack.push_back(std::move(sub));
    ctx.pending.fetch_sub(1);
    stack.unlock();
    ctx.wake.notify_all();
    stack.lock();
  }
  stack.unlock();
  ctx.wake.notify_all();
}

}  // namespace scan
