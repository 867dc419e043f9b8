// Building the App as the window starts.
#include "app/state/state.hpp"
#include "platform/system.hpp"

namespace app::state {

// Builds the starting App from the launch options, reading drives and elevation now and starting
// the clock, and begins a scan only when the options name a path.
App create_app(headless::LaunchOptions options) {
  App app;
  app.drives = scan::list_drives();
  app.elevated = platform::is_elevated();
  app.scan_started = Clock::now();
  app.shot_path = std::move(options.shot_path);
  app.view = options.view;
  app.color_mode = options.color_mode;
  if (options.scan_path) app.start_scan(std::move(*options.scan_path));
  return app;
}

}  // namespace app::state
