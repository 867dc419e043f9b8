// Listing one folder, and sharing the examining of a large one: the worker
// that lists it publishes each block of entries once it is filled, and idle
// workers take batches of them. The examining lock of a folder is never taken together
// with the stack lock; the lister takes the stack lock empty-handed after
// publishing, so that a worker about to wait either sees the new entries or
// is woken by the notification that follows.
#include <algorithm>
#include <chrono>
#include <cstdint>

#include "scan/worker.hpp"

namespace scan {
namespace {

// Examines batches of job's available entries until none is left to take.
void examine_batches(SharedExamining& job) {
  std::unique_lock lock(job.lock);
  for (;;) {
    platform::ListingBlock* block = job.handing;
    if (block == nullptr) return;
    if (job.handing_at == block->count) {
      if (block == job.last) return;  // the next one is not filled yet
      job.handing = block->next;
      job.handing_at = 0;
      continue;
    }
    const std::size_t first = job.handing_at;
    const std::size_t last = std::min(first + kExamineBatch, block->count);
    job.handing_at = last;
    job.next.fetch_add(last - first);
    ++job.in_flight;
    lock.unlock();
    platform::examine_entries(*job.listing, *block, first, last);
    lock.lock();
    --job.in_flight;
    job.examined += last - first;
    job.done.notify_all();
  }
}

// Makes the listing's blocks from published on available and wakes idle
// workers; returns the number of blocks now published.
std::size_t publish(WorkerContext& ctx, SharedExamining& job,
                    const platform::FolderListing& listing, std::size_t published) {
  {
    std::lock_guard lock(job.lock);
    for (; published < listing.used; ++published) {
      platform::ListingBlock* block = listing.blocks[published].get();
      if (job.handing == nullptr) job.handing = block;
      job.last = block;
      job.available.fetch_add(block->count);
    }
  }
  { std::lock_guard stack(ctx.stack_lock); }
  ctx.wake.notify_all();
  return published;
}

void examine_all(platform::FolderListing& listing) {
  for (std::size_t b = 0; b < listing.used; ++b)
    platform::examine_entries(listing, *listing.blocks[b], 0, listing.blocks[b]->count);
}

// Until a descriptor is free, a try after each folder another worker
// finishes (or a while, for one that something else of the process closes).
constexpr auto kDescriptorRetry = std::chrono::milliseconds(20);

// open_listing, waiting for a descriptor as long as the process has none
// free: that is no fault of the folder.
platform::ListOutcome open_when_a_descriptor_is_free(WorkerContext& ctx, WorkItem& item,
                                                     platform::FolderListing& listing) {
  DescriptorWait& wait = ctx.descriptors;
  for (;;) {
    const std::uint64_t seen = wait.closes.load();
    const platform::ListOutcome opened = platform::open_listing(*item.path, item.place, listing);
    if (opened != platform::ListOutcome::NoDescriptor) return opened;
    if (ctx.shared.cancel.load()) return platform::ListOutcome::Unreadable;
    std::unique_lock lock(wait.lock);
    wait.waiting.fetch_add(1);
    wait.freed.wait_for(lock, kDescriptorRetry, [&] { return wait.closes.load() != seen; });
    wait.waiting.fetch_sub(1);
  }
}

}  // namespace

void descriptors_closed(WorkerContext& ctx) {
  DescriptorWait& wait = ctx.descriptors;
  if (wait.waiting.load() == 0) return;
  {
    std::lock_guard lock(wait.lock);
    wait.closes.fetch_add(1);
  }
  wait.freed.notify_all();
}

platform::ListOutcome list_item(WorkerContext& ctx, WorkItem& item,
                                platform::FolderListing& listing) {
  platform::ListOutcome read = open_when_a_descriptor_is_free(ctx, item, listing);
  item.place.parent.reset();
  SharedExamining job;
  job.listing = &listing;
  bool shared = false;
  std::size_t published = 0;
  std::size_t entries = 0;
  while (read == platform::ListOutcome::Listed) {
    if (!platform::read_names(listing, read)) break;
    entries += listing.blocks[listing.used - 1]->count;
    if (!shared && platform::kListingNeedsExamining && entries >= kShareExaminingFrom) {
      std::lock_guard stack(ctx.stack_lock);
      ctx.examinings.push_back(&job);
      shared = true;
    }
    if (shared) published = publish(ctx, job, listing, published);
  }
  if (!shared) {
    examine_all(listing);
    return platform::finish_folder(listing, read, &ctx.keeping);
  }
  publish(ctx, job, listing, published);
  examine_batches(job);
  {
    std::lock_guard stack(ctx.stack_lock);  // from now on nobody joins
    std::erase(ctx.examinings, &job);
  }
  {
    std::unique_lock lock(job.lock);
    job.done.wait(lock, [&] {
      return job.examined == entries && job.in_flight == 0 && job.helpers.load() == 0;
    });
  }
  return platform::finish_folder(listing, read, &ctx.keeping);
}

bool help_examining(WorkerContext& ctx, std::unique_lock<SpinMutex>& stack) {
  SharedExamining* job = nullptr;
  for (SharedExamining* j : ctx.examinings)
    if (j->next.load() < j->available.load()) job = j;
  if (job == nullptr) return false;
  job->helpers.fetch_add(1);
  stack.unlock();
  examine_batches(*job);
  {
    std::lock_guard lock(job->lock);  // the lister may end the job once we have left
    job->helpers.fetch_sub(1);
    job->done.notify_all();
  }
  stack.lock();
  return true;
}

}  // namespace scan
