// Linux: open(2), write(2), fsync(2) and rename(2) on the path's bytes.
#include "platform/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace platform {
namespace {

// Names tried for the temporary file before giving up (each is random).
constexpr int kTemporaryAttempts = 16;

std::string error_text(int error) { return std::strerror(error); }

void close_handle(OutputFile& file) {
  if (file.handle != -1) ::close(static_cast<int>(file.handle));
  file.handle = -1;
}

// A target that is not a regular file, written to directly. A FIFO is opened
// without waiting for a reader (ENXIO when there is none), then written to
// with blocking writes.
std::optional<std::string> open_directly(OutputFile& file) {
  const int fd = ::open(file.target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return error_text(errno);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  file.handle = fd;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> open_output_file(std::string_view path, OutputFile& file) {
  file = OutputFile{};
  file.target = std::string(path);
  struct stat st {};
  const bool exists = ::stat(file.target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return error_text(EISDIR);
  if (exists && !S_ISREG(st.st_mode)) return open_directly(file);
  // A file that may not be written is not replaced either.
  if (exists && ::access(file.target.c_str(), W_OK) != 0) return error_text(errno);
  // Through a symbolic link the file it names is replaced, not the link.
  std::error_code ec;
  if (std::filesystem::is_symlink(file.target, ec)) {
    const std::filesystem::path linked = std::filesystem::canonical(file.target, ec);
    if (!ec) file.target = linked.string();
  }
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    std::string name = temporary_file_name(file.target);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return error_text(errno);
    // A replaced file keeps its permissions.
    if (exists) ::fchmod(fd, st.st_mode & 07777);
    file.handle = fd;
    file.temporary = std::move(name);
    return std::nullopt;
  }
  return error_text(EEXIST);
}

std::optional<std::string> write_output_file(OutputFile& file, const std::uint8_t* data,
                                             std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(static_cast<int>(file.handle), data, size);
    if (n < 0 && errno == EINTR) continue;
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
  if (!file.temporary.empty() && ::fsync(fd) != 0) error = error_text(errno);
  file.handle = -1;
  if (::close(fd) != 0 && !error && errno != EINTR) error = error_text(errno);
  if (!error && !file.temporary.empty()) {
    if (::rename(file.temporary.c_str(), file.target.c_str()) != 0)
      error = error_text(errno);
    else
      file.temporary.clear();
  }
  if (error) discard_output_file(file);
  return error;
}

void discard_output_file(OutputFile& file) {
  close_handle(file);
  if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
  file.temporary.clear();
}

}  // namespace platform
