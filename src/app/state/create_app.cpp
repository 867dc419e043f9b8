// Building the App as the window starts.
#include "app/app.hpp"
#include "platform/system.hpp"

namespace app {

App create_app(LaunchOptions options) {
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

}  // namespace app
