// The elevated restart with the real program as the new instance, on an X
// server that lets in only clients knowing its cookie, the cookie in the
// user's ~/.Xauthority and XAUTHORITY unset (as on many desktops). pkexec is
// a stand-in that grants or refuses and, like the real one, starts the
// program with a clean environment and root's HOME. restart_elevated may
// report success (and the window close) only once the new window is up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "../platform/fake_programs.hpp"
#include "platform/shell_commands.hpp"
#include "window_session.hpp"

#ifndef VELORAN_XAUTH
#define VELORAN_XAUTH ""
#endif

namespace {

using namespace std::chrono_literals;

constexpr auto kToolLimit = 10s;

// Grants: the program's own file (this test) becomes the real program, in a
// clean environment with root's HOME, and only the display variables that
// restart_elevated hands over (plus the software renderer of these runs).
std::string granting_pkexec() {
  // restart_elevated names its own file by this process's link to it.
  const std::string self = "/proc/" + std::to_string(::getpid()) + "/exe";
  return std::string(R"(args=()
for a in "$@"; do
  if [ "$a" = ')") +
         self + R"(' ]; then args+=(')" + VELORAN_EXE + R"('); else args+=("$a"); fi
done
exec /usr/bin/env -i HOME=/nonexistent PATH=/usr/bin:/bin LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 "${args[@]}")";
}

std::string new_cookie() {
  std::random_device random;
  std::string hex;
  for (int i = 0; i < 32; ++i) hex += "0123456789abcdef"[random() % 16];
  return hex;
}

bool xauth_add(const std::string& file, const std::string& display, const std::string& cookie) {
  return testsupport::run_program({VELORAN_XAUTH, "-f", file, "add", display, ".", cookie}, {},
                                  kToolLimit)
             .exit_code == 0;
}

struct Case {
  const char* what;
  bool cookie_at_home;  // the user's ~/.Xauthority holds the server's cookie
  bool grant;
  bool closes;  // restart_elevated reports the new instance running
};

class ElevatedRestart : public testing::TestWithParam<Case> {};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

TEST_P(ElevatedRestart, TheWindowClosesOnlyOnceTheNewOneIsUp) {
  if (std::string(VELORAN_XDOTOOL).empty() || std::string(VELORAN_XAUTH).empty())
    GTEST_SKIP() << "xdotool or xauth is not installed";
  const Case& c = GetParam();
  testsupport::TempTree tree;
  const std::string cookie = new_cookie();
  const std::string server_file = (tree.root() / "server-auth").string();
  ASSERT_TRUE(xauth_add(server_file, ":0", cookie));  // the server takes every cookie of its file
  e2e::XvfbOptions options;
  options.authority_file = server_file;
  e2e::XvfbDisplay display(options);
  ASSERT_TRUE(display.ready()) << display.error();
  const std::filesystem::path home = tree.root() / "home";
  std::filesystem::create_directory(home);
  if (c.cookie_at_home) {
    ASSERT_TRUE(xauth_add((home / ".Xauthority").string(), display.name(), cookie));
  }

  testfake::ScopedEnv home_env("HOME", home.string());
  testfake::ScopedEnv xauthority("XAUTHORITY", std::nullopt);
  testfake::ScopedEnv display_env("DISPLAY", display.name());
  testfake::ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
  testfake::FakePrograms fakes;
  if (const std::string why =
          fakes.add_system("pkexec", c.grant ? granting_pkexec() : "exit 126", "/bin/bash");
      !why.empty())
    GTEST_SKIP() << why;

  EXPECT_EQ(platform::restart_elevated(std::nullopt), c.closes);
  // xdotool reaches the display through the same ~/.Xauthority.
  const bool window = e2e::find_window(display, VELORAN_XDOTOOL).has_value();
  EXPECT_EQ(window, c.closes) << (window ? "a new window is up" : "no new window");
}

INSTANTIATE_TEST_SUITE_P(
    Stand_inPkexec, ElevatedRestart,
    testing::Values(Case{"granted_and_the_new_window_opens", true, true, true},
                    Case{"granted_but_the_new_instance_is_refused_by_the_display", false, true,
                         false},
                    Case{"refused", true, false, false}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.what; });

}  // namespace
