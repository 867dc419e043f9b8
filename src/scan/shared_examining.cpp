// Listing one folder, and sharing the examining of a large one: the worker
// that lists it publishes the entries read so far, and idle workers take
// batches of them. The examining lock of a folder is never taken together
// with the stack lock; the lister takes the stack lock empty-handed after
// publishing, so that a worker about to wait either sees the new entries or
// is woken by the notification that follows.
#include <algorithm>

#include "scan/worker.hpp"

namespace scan {
namespace {

// Examines batches of job's available entries until none is left to take.
void examine_batches(SharedExamining& job) {
  std::unique_lock lock(job.lock);
  for (;;) {
    const std::size_t first = job.next.load();
    const std::size_t available = job.available.load();
    if (first >= available) return;
    const std::size_t last = std::min(first + kExamineBatch, available);
    job.next.store(last);
    ++job.in_flight;
    lock.unlock();
    platform::examine_entries(*job.listing, first, last);
    lock.lock();
    --job.in_flight;
    job.examined += last - first;
    job.done.notify_all();
  }
}

// Makes entries [0, count) available and wakes idle workers.
void publish(WorkerContext& ctx, SharedExamining& job, std::size_t count) {
  {
    std::lock_guard lock(job.lock);
    job.available.store(count);
  }
  { std::lock_guard stack(ctx.stack_lock); }
  ctx.wake.notify_all();
}

// Gives the listing room for one more read_names call. When it has none,
// handing out stops and the batches under way are waited for first, since
// growing moves the entries.
void make_room(SharedExamining& job) {
  platform::FolderListing& l = *job.listing;
  if (l.entries.capacity() - l.entries.size() >= platform::kMostNamesPerRead &&
      l.names.capacity() - l.names.size() >= platform::kMostNameUnitsPerRead)
    return;
  std::unique_lock lock(job.lock);
  job.available.store(job.next.load());
  job.done.wait(lock, [&] { return job.in_flight == 0; });
  l.entries.reserve(2 * l.entries.size() + platform::kMostNamesPerRead);
  l.names.reserve(2 * l.names.size() + platform::kMostNameUnitsPerRead);
}

}  // namespace

platform::ListOutcome list_item(WorkerContext& ctx, WorkItem& item,
                                platform::FolderListing& listing) {
  platform::ListOutcome read = platform::open_listing(item.path, item.place, listing);
  item.place.parent.reset();
  SharedExamining job;
  job.listing = &listing;
  bool shared = false;
  while (read == platform::ListOutcome::Listed) {
    if (shared) make_room(job);
    if (!platform::read_names(listing, read)) break;
    if (!shared && platform::kListingNeedsExamining &&
        listing.entries.size() >= kShareExaminingFrom) {
      make_room(job);  // before anyone can look
      std::lock_guard stack(ctx.stack_lock);
      ctx.examinings.push_back(&job);
      shared = true;
    }
    if (shared) publish(ctx, job, listing.entries.size());
  }
  if (!shared) {
    platform::examine_entries(listing, 0, listing.entries.size());
    return platform::finish_folder(listing, read, &ctx.keeping);
  }
  publish(ctx, job, listing.entries.size());
  examine_batches(job);
  {
    std::lock_guard stack(ctx.stack_lock);  // from now on nobody joins
    std::erase(ctx.examinings, &job);
  }
  {
    std::unique_lock lock(job.lock);
    job.done.wait(lock, [&] {
      return job.examined == listing.entries.size() && job.in_flight == 0 &&
             job.helpers.load() == 0;
    });
  }
  return platform::finish_folder(listing, read, &ctx.keeping);
}

bool help_examining(WorkerContext& ctx, std::unique_lock<std::mutex>& stack) {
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
