// Connecting the window to the scan engine: start, cancel, take over.
#include <system_error>
#include <thread>

#include "app/state/state.hpp"

namespace app::state {

inline constexpr double kScanRepaintSecs = 0.05;

namespace {

// Starts the scan's own thread, which nobody joins; false when the system
// gives none (too many threads, no address space for its stack).
bool start_scan_thread(std::string path, std::shared_ptr<scan::ScanShared> shared) {
  try {
    std::thread(scan::scan_thread_main, std::move(path), std::move(shared)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace

void start_scan(App& app, std::string path) {
  // Whole from the start, so that every path the window shows or copies is.
  path = platform::absolute_root(path);
  std::shared_ptr<scan::ScanShared> previous = std::move(app.scan);
  if (previous) previous->cancel = true;
  app.result.reset();
  app.layout_key.kind = kLayoutStale;
  app.view_root = 0;
  app.root_path = path;
  app.scan_started = Clock::now();
  auto shared = std::make_shared<scan::ScanShared>();
  // With no thread for it the window stays, on the welcome screen, and says so.
  app.scan_refused = !start_scan_thread(std::move(path), shared);
  if (app.scan_refused) return;
  previous.reset();
  app.scan = std::move(shared);
}

void cancel_scan(App& app) {
  std::shared_ptr<scan::ScanShared> running = std::move(app.scan);
  app.scan.reset();
  if (running) running->cancel = true;
}

void take_over_scan(App& app, FrameRequests& requests, double now) {
  if (!app.scan) return;
  if (!app.scan->done.load(std::memory_order_acquire)) {
    requests.repaint_after(kScanRepaintSecs);
    return;
  }
  {
    std::lock_guard slot(app.scan->result_lock);
    app.result = std::move(app.scan->result);
    app.scan->result.reset();
  }
  app.scan.reset();
  app.view_root = 0;
  restart_chart(app, now);
  app.drives = scan::list_drives();
}

}  // namespace app::state
