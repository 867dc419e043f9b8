// Veloran's entry point: the self-test, or the window with its start-up options.
//
// Exit code: 0 when the window opened and closed; 1 when it could not open
// (the reason told on standard error) or when a screenshot asked for with
// --shot was not written (told on standard output, also by a build without
// the window); with --selftest the number of failed checks.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/headless/icon.hpp"
#include "app/headless/launch_options.hpp"
#include "platform/system.hpp"
#include "selftest/selftest.hpp"
#ifdef VELORAN_HAS_WINDOW
#include "app/app.hpp"
#include "app/shell/shell.hpp"
#include "app/state/state.hpp"
#include "platform/console.hpp"
#include "platform/shell_commands.hpp"
#endif

namespace {

constexpr int kFailed = 1;
#ifdef VELORAN_HAS_WINDOW
// The start of the line that says why no window could open.
constexpr std::string_view kNoWindow = "無法開啟視窗：";
// Why a scripted run closed without its picture, when nothing else said so.
constexpr std::string_view kClosedBeforeShot = "視窗在截圖之前就關閉了";
#else
constexpr const char* kNoWindowToShoot = "截圖存檔失敗：這個版本沒有視窗，無法截圖\n";
#endif

}  // namespace

int main(int argc, char* argv[]) {
  platform::load_libraries_from_system_folder_only();
  const std::vector<std::string> args = app::headless::arguments_from_argv(argc, argv);
  if (app::headless::has_selftest(args)) return selftest::run_selftest();

  app::headless::LaunchOptions options = app::headless::parse_launch_options(args);
#ifdef VELORAN_HAS_WINDOW
#ifdef SIGPIPE
  // A reader that quits early (--shot /dev/stdout | head) is a failed write,
  // told as one, not a death.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  app::shell::WindowOptions window;
  window.title = app::headless::window_title();
  window.icon_rgba = app::headless::make_window_icon();
  // An elevated instance tells its starter that its window is up.
  window.after_first_frame = platform::report_window_shown;
  const bool scripted = options.shot_path.has_value();
  std::shared_ptr<std::atomic<bool>> shot_saved, shot_done;
  const std::optional<std::string> failure =
      app::shell::run(window.title, window, [&options, &shot_saved, &shot_done] {
        app::App app = app::state::create_app(std::move(options));
        shot_saved = app.shot_saved;
        shot_done = app.shot_done;
        return app;
      });
  if (failure) {
    // A scripted run never waits for someone to close a message box.
    platform::report_failure(std::string(kNoWindow) + *failure, !scripted);
    return kFailed;
  }
  if (scripted && !(shot_saved && shot_saved->load())) {
    // A failed write has told its own reason already.
    if (!(shot_done && shot_done->load())) app::state::report_shot_failure(kClosedBeforeShot);
    return kFailed;
  }
#else
  if (options.shot_path) {
    std::fputs(kNoWindowToShoot, stdout);
    return kFailed;
  }
#endif
  return 0;
}
