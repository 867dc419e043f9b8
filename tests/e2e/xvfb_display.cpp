/*
 * Starts a private Xvfb server as a child process with posix_spawn and learns its display number
 * through a pipe that Xvfb writes to with -displayfd. The constructor builds the argument vector
 * from the options and sends the child's stdout and stderr to /dev/null. It then blocks until a
 * newline-terminated number arrives or reading stops. On any failure it leaves name_ empty and
 * stores a message in error_. The destructor sends SIGTERM to the recorded pid and reaps it.
 */
#include "xvfb_display.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "child_process.hpp"

#ifndef VELORAN_XVFB
// Defining the macro before this point replaces the server path at build time.
#define VELORAN_XVFB "/usr/bin/Xvfb"
#endif

namespace e2e {
namespace {

constexpr int kDisplayFd = 3;  // Xvfb writes the display number here once it is ready
// Each poll waits up to this long for more output, so a server that never reports ends the wait
// with an error instead of hanging the test.
constexpr int kStartTimeoutMs = 20000;

}  // namespace

XvfbDisplay::XvfbDisplay(const XvfbOptions& options) {
  int ready_pipe[2];
  // O_CLOEXEC keeps both pipe ends out of the child; the dup2 action gives the child its own copy
  // of the write end at fd 3, and dup2 clears close-on-exec on that copy.
  if (pipe2(ready_pipe, O_CLOEXEC) != 0) {
    error_ = std::strerror(errno);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ready_pipe[1], kDisplayFd);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {VELORAN_XVFB, "-displayfd", std::to_string(kDisplayFd),
                                   "-screen",    "0",          options.screen,
                                   "-nolisten",  "tcp",        "-noreset"};
  if (!options.framebuffer_folder.empty()) {
    args.push_back("-fbdir");
    args.push_back(options.framebuffer_folder);
  }
  if (!options.authority_file.empty()) {
    args.push_back("-auth");
    args.push_back(options.authority_file);
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = testsupport::environment_with({});
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // Closing the parent's write end right away means that once the child exits or closes fd 3, read
  // returns 0 and the loop ends instead of waiting out the timeout.
  close(ready_pipe[1]);
  if (spawned != 0) {
    close(ready_pipe[0]);
    error_ = std::string("cannot start Xvfb: ") + std::strerror(spawned);
    return;
  }
  pid_ = pid;

  std::string number;
  pollfd fd{ready_pipe[0], POLLIN, 0};
  // The loop stops early when poll times out or fails, or when read reports end of file or an
  // error; the check after the loop turns each of these into an error.
  while (number.find('\n') == std::string::npos) {
    if (poll(&fd, 1, kStartTimeoutMs) <= 0) break;
    char buf[32];
    const ssize_t n = read(ready_pipe[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<std::size_t>(n));
  }
  close(ready_pipe[0]);
  if (number.find('\n') == std::string::npos) {
    error_ = "Xvfb did not report a display";
    return;
  }
  // If Xvfb writes "99\n", name_ becomes ":99"; anything after the first newline is dropped.
  name_ = ":" + number.substr(0, number.find('\n'));
}

XvfbDisplay::~XvfbDisplay() {
  // pid_ stays 0 only when the pipe or the spawn failed; it is already set when no display was
  // reported, so that child is still stopped.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  // Waiting reaps the child so it does not linger as a zombie.
  waitpid(pid_, &status, 0);
}

}  // namespace e2e
