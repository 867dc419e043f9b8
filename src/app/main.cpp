// Veloran's entry point: the self-test, or the window with its start-up options.
#include <cstdint>
#include <string>
#include <vector>

#include "app/icon.hpp"
#include "app/launch_options.hpp"
#include "selftest/selftest.hpp"

int main(int argc, char* argv[]) {
  const std::vector<std::string> args = app::arguments_from_argv(argc, argv);
  if (app::has_selftest(args)) return selftest::run_selftest();

  [[maybe_unused]] app::LaunchOptions options = app::parse_launch_options(args);
  [[maybe_unused]] const std::string title = app::window_title();
  [[maybe_unused]] const std::vector<std::uint8_t> icon = app::make_window_icon();
  // The window shell starts here, owning the options; its result is discarded.
  return 0;
}
