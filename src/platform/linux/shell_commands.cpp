// Desktop commands on Linux: zenity or kdialog as the folder picker, the file
// manager over D-Bus (xdg-open on the folder as the fallback), pkexec for the
// elevated restart.
//
// The elevated instance tells the one that started it when its window is on
// screen: pkexec keeps only the standard descriptors open, so its standard
// input is one end of a socket pair whose other end the starter reads; the
// instance writes one byte there after its first frame (and then lets go of
// it). An instance that ends before that, or cannot open its window, leaves
// the starter's window as it was.
//
// pkexec and env, which end up running as root, are taken from the system's
// folders (/usr/bin, else /bin) only. The other helpers are looked up in the
// absolute folders of PATH: an empty or relative entry would mean the working
// folder, where anyone may have put a program of that name. Every helper is
// started with posix_spawn and an argument vector, never through a shell, so
// no name needs quoting. The
// picker is waited for (it is modal); the file manager is not: a detached
// thread waits for it, so that no zombie is left behind.
#include "platform/shell_commands.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

extern char** environ;

namespace platform {
namespace {

// PATH as the C library assumes it when the variable is unset.
constexpr std::string_view kDefaultSearchPath = "/usr/local/bin:/usr/bin:/bin";
// How often the elevated restart looks whether pkexec has got further.
constexpr auto kRestartPollInterval = std::chrono::milliseconds(20);
// How long an instance that let go of the handshake without a word is given
// to end, before it is left running on its own.
constexpr auto kEndedGrace = std::chrono::seconds(1);
// Carried into the elevated instance, which pkexec starts with a clean
// environment: what a window needs to reach the display. XAUTHORITY has its
// own rule (x_authority).
constexpr const char* kDisplayVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"};
// The X client libraries' authority file when XAUTHORITY is unset, in HOME.
constexpr std::string_view kDefaultXAuthority = ".Xauthority";
// Names the elevated instance's descriptor of the handshake; it is standard
// input, the one pkexec passes on.
constexpr std::string_view kReadyVariable = "VELORAN_READY_FD";
constexpr int kReadyFd = STDIN_FILENO;  // spawn puts the link there
constexpr char kReadyByte = '1';
// The line told when the restart has no program to ask for the rights with.
constexpr const char* kNoRestart = "無法以系統管理員身分重新啟動：/usr/bin 與 /bin 裡都沒有 ";

using Argv = std::vector<std::string>;

// Where the programs that run as root are taken from, in this order.
constexpr const char* kSystemFolders[] = {"/usr/bin", "/bin"};

// True when folder/name is an executable regular file.
bool is_program(std::string_view folder, std::string_view name, std::string& file) {
  file.assign(folder);
  file += '/';
  file += name;
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(file.c_str(), X_OK) == 0;
}

// The program's file in the first absolute PATH folder that holds it.
std::optional<std::string> find_program(std::string_view name) {
  const char* env = std::getenv("PATH");
  const std::string_view search = env ? std::string_view(env) : kDefaultSearchPath;
  std::string file;
  std::size_t start = 0;
  while (start <= search.size()) {
    std::size_t end = search.find(':', start);
    if (end == std::string_view::npos) end = search.size();
    const std::string_view folder = search.substr(start, end - start);
    if (!folder.empty() && folder.front() == '/' && is_program(folder, name, file)) return file;
    start = end + 1;
  }
  return std::nullopt;
}

// The program's file in the system's folders, whatever PATH says.
std::optional<std::string> system_program(std::string_view name) {
  std::string file;
  for (const char* folder : kSystemFolders)
    if (is_program(folder, name, file)) return file;
  return std::nullopt;
}

// Starts argv[0] with the arguments argv; stdout, stderr and stdin come from
// out_fd, err_fd and in_fd when those are not -1. Descriptors of ours are
// close-on-exec.
std::optional<pid_t> spawn(const Argv& argv, int out_fd, int err_fd, int in_fd = -1) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
  if (out_fd != -1) posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
  if (err_fd != -1) posix_spawn_file_actions_adddup2(&actions, err_fd, STDERR_FILENO);
  if (in_fd != -1) posix_spawn_file_actions_adddup2(&actions, in_fd, STDIN_FILENO);
  // The program ignores SIGPIPE for its own writes; what it starts gets the
  // default back.
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return std::nullopt;
  }
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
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

// The authority file this process's X connection uses: XAUTHORITY, else the
// default file in HOME when there is one. None without either.
std::optional<std::string> x_authority() {
  if (const char* set = std::getenv("XAUTHORITY")) return std::string(set);
  const char* home = std::getenv("HOME");
  if (!home || !*home) return std::nullopt;
  const std::string file = (std::filesystem::path(home) / kDefaultXAuthority).string();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  return file;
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

void show_in_file_manager(const NativeString& full_path) {
  const std::string absolute = absolute_root(full_path);
  const std::string uri = file_uri(absolute);
  // Tried in order until one succeeds: the file manager's own D-Bus call
  // (dbus-send needs no quoting of the URI), then the containing folder.
  std::vector<Argv> attempts;
  if (std::optional<std::string> dbus_send = find_program("dbus-send")) {
    attempts.push_back({*dbus_send, "--session", "--print-reply", "--type=method_call",
                        "--dest=org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                        "org.freedesktop.FileManager1.ShowItems", "array:string:" + uri,
                        "string:"});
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

bool restart_elevated(const std::optional<NativeString>& scan_path) {
  std::error_code ec;
  if (std::filesystem::read_symlink("/proc/self/exe", ec).empty() || ec) return false;
  // The program's own file, named by this process's link to it: env would
  // read a path holding "=" as one more assignment, and no option or
  // assignment can look like this one. It stays valid while this process
  // waits for the new one to show its window.
  const std::string exe = "/proc/" + std::to_string(::getpid()) + "/exe";
  const std::optional<std::string> pkexec = system_program("pkexec");
  // pkexec wants an absolute program and clears the environment, so env
  // carries the display variables over.
  const std::optional<std::string> env_program = system_program("env");
  if (!pkexec || !env_program) {
    // The button otherwise seems to do nothing at all.
    std::fprintf(stderr, "%s%s\n", kNoRestart, pkexec ? "env" : "pkexec");
    return false;
  }

  Argv argv{*pkexec, *env_program};
  for (const char* name : kDisplayVariables)
    if (const char* value = std::getenv(name)) argv.push_back(std::string(name) + "=" + value);
  if (const std::optional<std::string> authority = x_authority())
    argv.push_back("XAUTHORITY=" + *authority);
  argv.push_back(std::string(kReadyVariable) + "=" + std::to_string(kReadyFd));
  argv.push_back(exe);
  if (scan_path) {
    argv.push_back("--scan");
    argv.push_back(absolute_root(*scan_path));
  }

  int link[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, link) != 0) return false;
  const std::optional<pid_t> spawned = spawn(argv, -1, -1, link[1]);
  ::close(link[1]);
  if (!spawned) {
    ::close(link[0]);
    return false;
  }
  const pid_t pid = *spawned;

  // The byte comes once the instance's window is up (after pkexec's prompt,
  // which this frame waits for). The end of the link without it means the
  // instance ended (a refused prompt: 126 or 127; a window it could not
  // open) or let go of the link: this window stays either way.
  bool shown = false;
  while (true) {
    pollfd fd{link[0], POLLIN, 0};
    const int ready = ::poll(&fd, 1, -1);
    if (ready < 0 && errno == EINTR) continue;
    char byte = 0;
    const ssize_t n = ready > 0 ? ::read(link[0], &byte, 1) : -1;
    if (n < 0 && errno == EINTR) continue;
    shown = n == 1 && byte == kReadyByte;
    break;
  }
  ::close(link[0]);
  if (!shown) {
    // An instance that let go of the link but runs on is left to itself.
    const auto deadline = std::chrono::steady_clock::now() + kEndedGrace;
    while (std::chrono::steady_clock::now() < deadline) {
      const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
      if (r == pid || (r < 0 && errno != EINTR)) return false;
      std::this_thread::sleep_for(kRestartPollInterval);
    }
  }
  run_detached([pid] { wait_for_exit(pid); });
  return shown;
}

void report_window_shown() {
  const char* value = std::getenv(std::string(kReadyVariable).c_str());
  if (!value || std::string_view(value) != std::to_string(kReadyFd)) return;
  ::unsetenv(std::string(kReadyVariable).c_str());
  // MSG_NOSIGNAL: a starter that has gone already is no reason to end.
  const char byte = kReadyByte;
  while (::send(kReadyFd, &byte, 1, MSG_NOSIGNAL) < 0 && errno == EINTR) {
  }
  // The link's end goes; standard input becomes empty, as a window's is.
  const int null_fd = open_null();
  if (null_fd != -1) {
    ::dup2(null_fd, kReadyFd);
    ::close(null_fd);
  }
}

}  // namespace platform
