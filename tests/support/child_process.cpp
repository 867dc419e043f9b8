/*
 * Runs programs for the tests through posix_spawn or posix_spawnp, never through a shell, and
 * collects standard output and error from pipes against a deadline counted from just before the
 * spawn. Reading stops when both pipes close or the deadline passes. The child is then reaped by
 * polling waitpid, and killed with SIGKILL if the deadline passes first. environment_with and
 * argument_pointers build the envp and argv arrays that the spawn call takes.
 */
#include "child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

namespace testsupport {
std::vector<char*> argument_pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& s : texts) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

std::vector<std::string> environment_with(
    const std::vector<std::pair<std::string, std::string>>& overrides,
    const std::vector<std::string>& removed) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // The name is the text before the first "="; an entry without "=" is compared whole.
    const std::string name = entry.substr(0, entry.find('='));
    bool drop = false;
    for (const auto& [n, v] : overrides) drop = drop || n == name;
    for (const std::string& n : removed) drop = drop || n == name;
    if (!drop) env.push_back(entry);
  }
  for (const auto& [n, v] : overrides) env.push_back(n + "=" + v);
  return env;
}

ProgramRun run_program(const std::vector<std::string>& argv,
                       const std::vector<std::pair<std::string, std::string>>& env,
                       std::chrono::seconds limit) {
  ProgramRun run;
  int out_pipe[2], err_pipe[2];
  // O_CLOEXEC keeps these pipe ends out of spawned programs, while dup2 in the file actions gives
  // the child copies on descriptors 1 and 2, which do not carry the flag.
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return run;
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    close(out_pipe[0]);
    close(out_pipe[1]);
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  std::vector<std::string> args = argv;
  std::vector<std::string> envs = environment_with(env);
  std::vector<char*> arg_ptrs = argument_pointers(args), env_ptrs = argument_pointers(envs);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  // A bare name is looked up on PATH, as a shell would (but with no shell).
  const bool bare = args[0].find('/') == std::string::npos;
  const int spawned = (bare ? posix_spawnp : posix_spawn)(&pid, args[0].c_str(), &actions, nullptr,
                                                          arg_ptrs.data(), env_ptrs.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (spawned != 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    // A failed spawn leaves exit_code at -1 and puts the system's reason in err.
    run.err = std::strerror(spawned);
    return run;
  }
  run.pid = pid;

  const auto deadline = start + limit;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open_fds = 2;
  while (open_fds > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The time left bounds each poll; with a 120 s limit and 119.5 s already gone, poll waits at
    // most 500 ms.
    if (left.count() <= 0) {
      run.timed_out = true;
      break;
    }
    if (poll(fds, 2, static_cast<int>(left.count())) < 0) break;
    for (int i = 0; i < 2; ++i) {
      // POLLHUP and POLLERR count as readable, so a closed pipe is read once more, returns 0 or an
      // error, and is closed.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  // Output closed: the program is ending (or gave its output away); wait for it.
  int status = 0;
  // Reaping with WNOHANG every 10 ms keeps the deadline in force for a child that has closed its
  // output but keeps running.
  while (!run.timed_out) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() >= deadline)
      run.timed_out = true;
    else
      usleep(10000);
  }
  if (run.timed_out) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  } else if (WIFEXITED(status)) {
    run.exit_code = WEXITSTATUS(status);
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Pipes still open after a timeout are closed here.
  for (pollfd& f : fds)
    if (f.fd >= 0) close(f.fd);
  return run;
}

}  // namespace testsupport
