// Desktop commands on Linux: zenity or kdialog as the folder picker, the file
// manager over D-Bus (xdg-open on the folder as the fallback), pkexec for the
// elevated restart.
//
// Every helper program is looked up on PATH and started with posix_spawn and
// an argument vector, never through a shell, so no name needs quoting. The
// picker is waited for (it is modal); the file manager is not: a detached
// thread waits for it, so that no zombie is left behind.
#include "platform/shell_commands.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

extern char** environ;

namespace platform {
namespace {

// PATH as the C library assumes it when the variable is unset.
constexpr std::string_view kDefaultSearchPath = "/usr/local/bin:/usr/bin:/bin";
// How often the elevated restart looks whether pkexec has got further.
constexpr auto kRestartPollInterval = std::chrono::milliseconds(20);
// Carried into the elevated instance, which pkexec starts with a clean
// environment: what a window needs to reach the display.
constexpr const char* kDisplayVariables[] = {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY",
                                             "XDG_RUNTIME_DIR"};

using Argv = std::vector<std::string>;

// The program's file in the first PATH folder that holds it as an executable
// regular file.
std::optional<std::string> find_program(std::string_view name) {
  const char* env = std::getenv("PATH");
  const std::string_view search = env ? std::string_view(env) : kDefaultSearchPath;
  std::size_t start = 0;
  while (start <= search.size()) {
    std::size_t end = search.find(':', start);
    if (end == std::string_view::npos) end = search.size();
    std::string candidate(search.substr(start, end - start));
    if (candidate.empty()) candidate.push_back('.');
    candidate += '/';
    candidate += name;
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

// An absolute form of path (relative paths taken from the working folder).
std::string absolute_text(std::string_view path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(path), ec);
  return ec ? std::string(path) : p.string();
}

// Starts argv[0] with the arguments argv; stdout and stderr go to out_fd and
// err_fd when those are not -1. Descriptors of ours are close-on-exec.
std::optional<pid_t> spawn(const Argv& argv, int out_fd, int err_fd) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
  if (out_fd != -1) posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
  if (err_fd != -1) posix_spawn_file_actions_adddup2(&actions, err_fd, STDERR_FILENO);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return std::nullopt;
  return pid;
}

// Waits for the child; its exit code, -1 when it died of a signal.
int wait_for_exit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int open_null() { return ::open("/dev/null", O_RDWR | O_CLOEXEC); }

// Runs argv to its end with its output discarded; its exit code, -1 when it
// could not be started.
int run_quietly(const Argv& argv) {
  const int null_fd = open_null();
  const std::optional<pid_t> pid = spawn(argv, null_fd, null_fd);
  if (null_fd != -1) ::close(null_fd);
  return pid ? wait_for_exit(*pid) : -1;
}

struct Captured {
  int exit_code = -1;
  std::string out;
};

// Runs argv to its end and collects what it writes to stdout (stderr is
// discarded: toolkits print their warnings there).
std::optional<Captured> run_captured(const Argv& argv) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::nullopt;
  const int null_fd = open_null();
  const std::optional<pid_t> pid = spawn(argv, pipe_fds[1], null_fd);
  ::close(pipe_fds[1]);
  if (null_fd != -1) ::close(null_fd);
  if (!pid) {
    ::close(pipe_fds[0]);
    return std::nullopt;
  }
  Captured result;
  char buf[4096];
  while (true) {
    const ssize_t n = ::read(pipe_fds[0], buf, sizeof buf);
    if (n > 0) {
      result.out.append(buf, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  ::close(pipe_fds[0]);
  result.exit_code = wait_for_exit(*pid);
  return result;
}

// The file:// URI of an absolute path: every byte other than an unreserved
// character or "/" percent-encoded, so the URI holds no blank, quote, comma
// or other character that a D-Bus argument syntax would read.
std::string file_uri(std::string_view absolute_path) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char ch : absolute_path) {
    const auto c = static_cast<unsigned char>(ch);
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (keep) {
      uri += ch;
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0x0F];
    }
  }
  return uri;
}

// The first argument of a running process (its program as it was started).
std::optional<std::string> first_argument(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string arg;
  if (!in || !std::getline(in, arg, '\0')) return std::nullopt;
  return arg;
}

// Runs fn on a thread of its own that nobody joins; a thread that cannot be
// started leaves the command undone, silently.
template <class Fn>
void run_detached(Fn&& fn) {
  try {
    std::thread(std::forward<Fn>(fn)).detach();
  } catch (const std::system_error&) {
  }
}

}  // namespace

std::optional<std::string> pick_folder(std::string_view title) {
  Argv argv;
  if (std::optional<std::string> zenity = find_program("zenity")) {
    argv = {*zenity, "--file-selection", "--directory", "--title=" + std::string(title)};
  } else if (std::optional<std::string> kdialog = find_program("kdialog")) {
    argv = {*kdialog, "--title", std::string(title), "--getexistingdirectory"};
  } else {
    return std::nullopt;
  }
  std::optional<Captured> run = run_captured(argv);
  if (!run || run->exit_code != 0) return std::nullopt;
  std::string folder = std::move(run->out);
  if (!folder.empty() && folder.back() == '\n') folder.pop_back();
  if (folder.empty()) return std::nullopt;
  return folder;
}

void show_in_file_manager(std::string_view full_path) {
  const std::string absolute = absolute_text(full_path);
  const std::string uri = file_uri(absolute);
  // Tried in order until one succeeds: the file manager's own D-Bus call
  // (dbus-send needs no quoting of the URI), then the containing folder.
  std::vector<Argv> attempts;
  if (std::optional<std::string> dbus_send = find_program("dbus-send")) {
    attempts.push_back({*dbus_send, "--session", "--print-reply", "--type=method_call",
                        "--dest=org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                        "org.freedesktop.FileManager1.ShowItems", "array:string:" + uri, "string:"});
  } else if (std::optional<std::string> gdbus = find_program("gdbus")) {
    // The percent-encoded URI holds no quote, so it stands in a GVariant
    // string literal as it is.
    attempts.push_back({*gdbus, "call", "--session", "--dest", "org.freedesktop.FileManager1",
                        "--object-path", "/org/freedesktop/FileManager1", "--method",
                        "org.freedesktop.FileManager1.ShowItems", "['" + uri + "']", ""});
  }
  if (std::optional<std::string> xdg_open = find_program("xdg-open"))
    attempts.push_back({*xdg_open, std::filesystem::path(absolute).parent_path().string()});
  if (attempts.empty()) return;
  run_detached([attempts = std::move(attempts)] {
    for (const Argv& argv : attempts)
      if (run_quietly(argv) == 0) return;
  });
}

bool restart_elevated(const std::optional<std::string>& scan_path) {
  std::error_code ec;
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (ec || exe.empty()) return false;
  const std::optional<std::string> pkexec = find_program("pkexec");
  if (!pkexec) return false;
  // pkexec wants an absolute program and clears the environment, so env
  // carries the display variables over.
  std::string env_program = find_program("env").value_or("/usr/bin/env");
  if (env_program.front() != '/') env_program = absolute_text(env_program);

  Argv argv{*pkexec, env_program};
  for (const char* name : kDisplayVariables)
    if (const char* value = std::getenv(name)) argv.push_back(std::string(name) + "=" + value);
  argv.push_back(exe);
  if (scan_path) {
    argv.push_back("--scan");
    argv.push_back(absolute_text(*scan_path));
  }

  const std::optional<pid_t> pid = spawn(argv, -1, -1);
  if (!pid) return false;
  // After a granted prompt pkexec replaces itself with env, and env with the
  // program: the elevated instance runs once the child's first argument is
  // our own file. A refused or failed prompt ends pkexec instead (126, 127);
  // an instance that has already ended without error also counts as run.
  while (true) {
    int status = 0;
    const pid_t r = ::waitpid(*pid, &status, WNOHANG);
    if (r == *pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (r < 0 && errno != EINTR) return false;
    if (first_argument(*pid) == exe) {
      const pid_t child = *pid;
      run_detached([child] { wait_for_exit(child); });
      return true;
    }
    std::this_thread::sleep_for(kRestartPollInterval);
  }
}

}  // namespace platform
