// Linux: open(2), write(2), fsync(2) and rename(2) on the path's bytes.
#include "platform/files.hpp"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

namespace platform {
namespace {

std::string error_text(int error) { return std::strerror(error); }

// ---------------------------------------------------------------------------
// The temporary file and the signals that end the process
// ---------------------------------------------------------------------------

// The signals whose default ends the process while the picture is written:
// their handler removes the temporary file first. The prepared path is the
// one piece of state a signal handler may read.
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};
char g_temporary_path[PATH_MAX];
std::atomic<bool> g_temporary_armed{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void remove_temporary_and_end(int signal) {
  if (g_temporary_armed.load()) ::unlink(g_temporary_path);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal);  // delivered, at its default, once the handler returns
}

// Removes path when an ending signal comes, until unwatch_temporary. A signal
// that was ignored stays ignored.
void watch_temporary(const std::string& path) {
  if (path.size() >= sizeof g_temporary_path) return;
  std::memcpy(g_temporary_path, path.c_str(), path.size() + 1);
  g_temporary_armed.store(true);
  for (int signal : kEndingSignals) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
    struct sigaction handler {};
    handler.sa_handler = remove_temporary_and_end;
    ::sigemptyset(&handler.sa_mask);
    ::sigaction(signal, &handler, nullptr);
  }
}

void unwatch_temporary() {
  if (!g_temporary_armed.exchange(false)) return;
  for (int signal : kEndingSignals) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler != remove_temporary_and_end)
      continue;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigaction(signal, &fallback, nullptr);
  }
}

// ---------------------------------------------------------------------------
// Targets written directly
// ---------------------------------------------------------------------------

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// The descriptor of this process that path names (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N, /proc/<this pid>/fd/N), or -1.
int own_descriptor(std::string_view path) {
  if (path == "/dev/stdin") return STDIN_FILENO;
  if (path == "/dev/stdout") return STDOUT_FILENO;
  if (path == "/dev/stderr") return STDERR_FILENO;
  const std::string pid_folder = "/proc/" + std::to_string(::getpid()) + "/fd/";
  for (std::string_view folder :
       {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
        std::string_view("/proc/thread-self/fd/"), std::string_view(pid_folder)}) {
    if (!starts_with(path, folder)) continue;
    const std::string_view number = path.substr(folder.size());
    int fd = -1;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), fd);
    if (error == std::errc{} && end == number.data() + number.size() && !number.empty()) return fd;
  }
  return -1;
}

// A FIFO is opened without waiting for a reader (ENXIO when there is none),
// then written to with blocking writes.
std::optional<std::string> keep_direct(OutputFile& file, int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  struct stat st {};
  file.in_place = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  file.handle = fd;
  return std::nullopt;
}

// A name under /dev/ or /proc/, whatever it leads to, as the shell's ">"
// opens it; a descriptor of this process is written down itself, with its
// own position and flags (">>" appends), and is left open.
std::optional<std::string> open_directly(OutputFile& file) {
  if (const int own = own_descriptor(file.target); own >= 0) {
    const int fd = ::fcntl(own, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return error_text(errno);
    file.handle = fd;
    return std::nullopt;
  }
  const int fd = ::open(file.target.c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return error_text(errno);
  return keep_direct(file, fd);
}

// ---------------------------------------------------------------------------
// Regular files: replaced whole, or written in place
// ---------------------------------------------------------------------------

// Where the file open at fd lies, as the kernel resolved it; empty when that
// name no longer leads to it.
std::string place_of(int fd, const struct stat& st) {
  char buffer[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return {};
  std::string place(buffer, static_cast<std::size_t>(n));
  struct stat there {};
  if (::lstat(place.c_str(), &there) != 0 || there.st_dev != st.st_dev || there.st_ino != st.st_ino)
    return {};
  return place;
}

// The file open at fd (the target's own, or -1 to open it by name) is
// written in place: emptied first.
std::optional<std::string> write_in_place(OutputFile& file, int fd) {
  if (fd < 0) fd = ::open(file.replaced.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return error_text(errno);
  if (::ftruncate(fd, 0) != 0) {
    const int error = errno;
    ::close(fd);
    return error_text(error);
  }
  file.handle = fd;
  file.in_place = true;
  return std::nullopt;
}

// A temporary file beside file.replaced, which old describes when it exists;
// own_fd is the replaced file's own descriptor, kept for writing in place
// (-1 when it is opened by name then).
std::optional<std::string> open_temporary(OutputFile& file, const struct stat* old, int own_fd) {
  int error = EEXIST;
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    std::string name = temporary_file_name(file.replaced);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    error = errno;
    if (fd < 0 && error == EEXIST) continue;
    if (fd < 0) break;
    // A replaced file keeps its permissions.
    if (old) ::fchmod(fd, old->st_mode & 07777);
    if (own_fd >= 0) ::close(own_fd);
    watch_temporary(name);
    file.handle = fd;
    file.temporary = std::move(name);
    return std::nullopt;
  }
  // A folder that refuses new files may still hold a file that can be written.
  if (old && (error == EACCES || error == EPERM)) return write_in_place(file, own_fd);
  if (own_fd >= 0) ::close(own_fd);
  if (file.created) ::unlink(file.replaced.c_str());
  file.created = false;
  return error_text(error);
}

// A link as the target: the kernel follows it, with its rules for links
// (fs.protected_symlinks), as for any open of the name; a dangling link gets
// the file it names. The file reached is then replaced where it lies.
std::optional<std::string> open_through_link(OutputFile& file) {
  int fd = ::open(file.target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    fd = ::open(file.target.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    file.created = fd >= 0;
  }
  if (fd < 0) return error_text(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return keep_direct(file, fd);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file.replaced = place_of(fd, st);
  if (file.replaced.empty()) {
    file.created = false;
    return write_in_place(file, fd);
  }
  return open_temporary(file, file.created ? nullptr : &st, fd);
}

}  // namespace

std::optional<std::string> open_output_file(std::string_view path, OutputFile& file) {
  file = OutputFile{};
  file.target = std::string(path);
  file.replaced = file.target;
  if (starts_with(path, "/dev/") || starts_with(path, "/proc/")) return open_directly(file);
  struct stat st {};
  const bool exists = ::lstat(file.target.c_str(), &st) == 0;
  if (exists && S_ISLNK(st.st_mode)) return open_through_link(file);
  if (exists && S_ISDIR(st.st_mode)) return error_text(EISDIR);
  if (exists && !S_ISREG(st.st_mode)) {
    const int fd = ::open(file.target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return error_text(errno);
    return keep_direct(file, fd);
  }
  // A file that may not be written is not replaced either.
  if (exists && ::access(file.target.c_str(), W_OK) != 0) return error_text(errno);
  return open_temporary(file, exists ? &st : nullptr, -1);
}

std::optional<std::string> write_output_file(OutputFile& file, const std::uint8_t* data,
                                             std::size_t size) {
  const int fd = static_cast<int>(file.handle);
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // A descriptor handed over in non-blocking mode waits for room here.
    if (n < 0 && errno == EAGAIN) {
      pollfd room{fd, POLLOUT, 0};
      if (::poll(&room, 1, -1) >= 0 || errno == EINTR) continue;
    }
    if (n < 0) return error_text(errno);
    if (n == 0) return error_text(EIO);
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

std::optional<std::string> commit_output_file(OutputFile& file) {
  const int fd = static_cast<int>(file.handle);
  std::optional<std::string> error;
  if ((!file.temporary.empty() || file.in_place) && ::fsync(fd) != 0) error = error_text(errno);
  file.handle = -1;
  if (::close(fd) != 0 && !error && errno != EINTR) error = error_text(errno);
  if (!error && !file.temporary.empty()) {
    if (::rename(file.temporary.c_str(), file.replaced.c_str()) != 0) {
      error = error_text(errno);
    } else {
      unwatch_temporary();
      file.temporary.clear();
    }
  }
  if (error) {
    discard_output_file(file);
  } else {
    file.created = false;
  }
  return error;
}

void discard_output_file(OutputFile& file) {
  if (file.handle != -1) ::close(static_cast<int>(file.handle));
  file.handle = -1;
  if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
  if (file.created) ::unlink(file.replaced.c_str());
  unwatch_temporary();
  file.temporary.clear();
  file.created = false;
}

}  // namespace platform
