/*
 * Helpers that run test code in a forked child, so that changes made there stay out of the test
 * process. run_forked carries the child's returned text back over a pipe and treats any abnormal
 * exit as failure. The other helpers act on the calling process, giving it private mounts, or a
 * fresh user with a limit on its processes and threads. run_quietly wraps run_program with a
 * five-minute limit and no environment changes.
 */
#include "forked.hpp"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "child_process.hpp"

extern char** environ;

namespace testsupport {

std::string run_forked(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "child failed: pipe";
  const pid_t pid = fork();
  if (pid < 0) return "child failed: fork";
  if (pid == 0) {
    close(fds[0]);
    std::string text;
    try {
      text = body();
    } catch (...) {
      // _exit skips the atexit handlers and static destructors of the copied test process; codes 5
      // and 4 both reach the parent as "child failed".
      _exit(5);  // never back into the test's own code in the child
    }
    const char* at = text.data();
    for (std::size_t left = text.size(); left > 0;) {
      const ssize_t n = write(fds[1], at, left);
      if (n <= 0) _exit(4);
      at += n;
      left -= static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string out;
  char buf[4096];
  // The parent reads until the child's end closes, before waiting, so a child writing more than
  // the pipe holds is never left blocked.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed: " + out;
  return out;
}

std::string enter_private_mounts() {
  if (unshare(CLONE_NEWNS) != 0) return std::string("no mount namespace: ") + std::strerror(errno);
  // Marking every mount under / private stops mounts made later in this namespace from propagating
  // to other namespaces.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("mounts cannot be made private: ") + std::strerror(errno);
  return {};
}

std::string become_user_with_threads(unsigned threads) {
  if (geteuid() != 0) return "not root: no other user to become";
  // No user of the system has an id this high; the process id makes it one
  // that no other test run takes at the same time.
  const uid_t id = 1'000'000 + static_cast<uid_t>(getpid());
  // Groups and the group id are set while still root, because after setresuid the process can no
  // longer change them.
  if (setgroups(0, nullptr) != 0 || setresgid(id, id, id) != 0 || setresuid(id, id, id) != 0)
    return std::string("cannot become another user: ") + std::strerror(errno);
  const struct rlimit most = {threads, threads};
  if (setrlimit(RLIMIT_NPROC, &most) != 0)
    return std::string("cannot limit threads: ") + std::strerror(errno);
  return {};
}

int run_quietly(const std::vector<std::string>& argv) {
  return run_program(argv, {}, std::chrono::minutes(5)).exit_code;
}

}  // namespace testsupport
