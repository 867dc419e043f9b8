/*
 * Starts a child with posix_spawn and tracks it until it is reaped. The constructor records either
 * a pid or an error text. running() polls waitpid without blocking and sets ended_ once the child
 * is reaped. stop() sends SIGTERM and escalates to SIGKILL after the grace period. ended_ keeps an
 * already reaped pid from being waited on again, by the destructor or anyone else.
 */
#include "running_program.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "child_process.hpp"

namespace e2e {
namespace {

// Interval between the non-blocking reap checks while stop() waits out the grace period.
constexpr auto kReapPoll = std::chrono::milliseconds(10);

}  // namespace

RunningProgram::RunningProgram(const std::vector<std::string>& argv,
                               const std::vector<std::pair<std::string, std::string>>& env,
                               const std::filesystem::path& log) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Opens the log as the child's stdout, truncating any old content. The dup2 queued after it then
  // points stderr at that same file, so the two actions must stay in this order.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // Local copies give the pointer vectors strings that stay alive until posix_spawn has returned.
  std::vector<std::string> args = argv;
  std::vector<std::string> envs = testsupport::environment_with(env);
  std::vector<char*> arg_ptrs = testsupport::argument_pointers(args),
                     env_ptrs = testsupport::argument_pointers(envs);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, args[0].c_str(), &actions, nullptr, arg_ptrs.data(), env_ptrs.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns an error number instead of setting errno. pid_ then stays 0, so started()
  // is false and the destructor does nothing.
  if (spawned != 0) {
    error_ = "cannot start " + args[0] + ": " + std::strerror(spawned);
    return;
  }
  pid_ = pid;
}

RunningProgram::~RunningProgram() {
  if (started() && !ended_) stop(std::chrono::seconds(5));
}

bool RunningProgram::running() {
  if (!started() || ended_) return false;
  if (waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
  return !ended_;
}

bool RunningProgram::stop(std::chrono::milliseconds grace) {
  if (!running()) return true;
  kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + grace;
  while (running()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      // Blocking wait after SIGKILL, so the child is reaped before stop() reports failure.
      waitpid(pid_, &status_, 0);
      ended_ = true;
      return false;
    }
    std::this_thread::sleep_for(kReapPoll);
  }
  return true;
}

}  // namespace e2e
