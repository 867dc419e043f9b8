// The scan driver: root node, a scoped group of workers, roll-up, sort.
#include <algorithm>
#include <chrono>
#include <iterator>

#include "platform/list_folder.hpp"
#include "platform/system.hpp"
#include "platform/text.hpp"
#include "scan/scan.hpp"
#include "scan/thread_group.hpp"
#include "scan/worker.hpp"

namespace scan {

unsigned worker_count(unsigned processors) {
  if (processors == 0) return 4;
  return std::clamp(processors, 2u, 8u);
}

ScanResult run_scan(std::string_view path, ScanShared& shared) {
  return run_scan_with_workers(path, shared, worker_count(platform::processor_count()));
}

ScanResult run_scan_with_workers(std::string_view path, ScanShared& shared, unsigned workers) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();

  WorkerContext ctx(shared);
  ctx.keeping.most = platform::folders_to_keep(std::max(workers, 1u));
  // The root's name is text like every other (the path may be the system's
  // bytes: a picked folder, or a "--scan" argument).
  add_root(ctx.arena, platform::utf8_lossy(platform::root_name(path)));
  const platform::NativeString root = platform::native_from_text(path);
  const platform::PathLink root_path{nullptr, root};
  ctx.work_stack.push_back(WorkItem{0, &root_path, {}});

  std::vector<WorkerNames> names(std::max(workers, 1u));
  {
    const auto work = [&ctx, &names](std::size_t k) { scan_worker(ctx, names[k]); };
    const std::vector<std::jthread> group = start_thread_group(names.size(), work);
    // Threads refused: this thread is one more worker, so a scan always runs.
    if (group.size() < names.size()) work(group.size());
  }

  ScanResult result;
  result.nodes = std::move(ctx.arena);
  std::vector<NativeName>& native = result.nodes.native_names;
  for (WorkerNames& n : names) {
    adopt_names(result.nodes.names, std::move(n.text));
    std::move(n.native.begin(), n.native.end(), std::back_inserter(native));
  }
  std::sort(native.begin(), native.end(),
            [](const NativeName& a, const NativeName& b) { return a.node < b.node; });
  roll_up(result.nodes);
  sort_tree(result.nodes, workers);
  result.root_path = std::string(path);
  result.unreadable = shared.unreadable.load();
  result.folders = shared.folders.load();

  result.elapsed_secs = platform::seconds_of(Clock::now() - start);
  return result;
}

void scan_thread_main(std::string path, std::shared_ptr<ScanShared> shared) {
  ScanResult result = run_scan(path, *shared);
  {
    std::lock_guard slot(shared->result_lock);
    shared->result = std::move(result);
  }
  shared->done.store(true, std::memory_order_release);
}

}  // namespace scan
