// Veloran's entry point: the self-test, or the window with its start-up options.
#include <cstdint>
#include <string>
#include <vector>

#include "app/headless/icon.hpp"
#include "app/headless/launch_options.hpp"
#include "selftest/selftest.hpp"
#ifdef VELORAN_HAS_WINDOW
#include "app/app.hpp"
#include "app/shell/shell.hpp"
#include "platform/shell_commands.hpp"
#endif

int main(int argc, char* argv[]) {
  const std::vector<std::string> args = app::arguments_from_argv(argc, argv);
  if (app::has_selftest(args)) return selftest::run_selftest();

  app::LaunchOptions options = app::parse_launch_options(args);
#ifdef VELORAN_HAS_WINDOW
  app::shell::WindowOptions window;
  window.title = app::window_title();
  window.icon_rgba = app::make_window_icon();
  // An elevated instance tells its starter that its window is up.
  window.after_first_frame = platform::report_window_shown;
  // The shell's result is looked at only to release it: the exit code is 0.
  app::shell::run(window.title, window, [&options] { return app::create_app(std::move(options)); });
#endif
  return 0;
}
