// Folder listing on Linux: getdents64 over an O_DIRECTORY descriptor and one
// fstatat per entry, which is the floor for learning a file's size.
#include "platform/list_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;
constexpr size_t kDirentBufferBytes = 32 * 1024;

// Opens a folder whatever the length of its path: a path too long for one
// call is opened in pieces, each relative to the folder opened before it.
int open_folder(const std::string& path) {
  constexpr size_t kMaxPiece = PATH_MAX - 2;
  if (path.size() <= kMaxPiece) return open(path.c_str(), kOpenFlags);
  int dir = AT_FDCWD;
  size_t pos = 0;
  std::string piece;
  while (path.size() - pos > kMaxPiece) {
    const size_t cut = path.rfind('/', pos + kMaxPiece);
    if (cut == std::string::npos || cut < pos) {
      if (dir != AT_FDCWD) close(dir);
      errno = ENAMETOOLONG;
      return -1;
    }
    piece.assign(path, pos, cut - pos);
    if (piece.empty()) piece.assign(1, pos == 0 ? '/' : '.');
    const int next = openat(dir, piece.c_str(), kOpenFlags);
    if (dir != AT_FDCWD) close(dir);
    if (next < 0) return -1;
    dir = next;
    pos = cut + 1;
  }
  piece.assign(path, pos);
  if (piece.empty()) piece.assign(1, '.');
  const int fd = openat(dir, piece.c_str(), kOpenFlags);
  if (dir != AT_FDCWD) close(dir);
  return fd;
}

bool is_dot_or_dotdot(const char* n) {
  return n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'));
}

void add_entry(FolderListing& out, const char* name, size_t len, std::uint64_t size, bool is_dir,
               std::uint64_t device = 0) {
  ListedName e;
  e.device = device;
  e.name_offset = static_cast<std::uint32_t>(out.names.size());
  e.name_size = static_cast<std::uint32_t>(len);
  e.size = size;
  e.is_dir = is_dir;
  out.names.append(name, len);
  out.entries.push_back(e);
}

}  // namespace

bool list_folder(const NativeString& path, std::uint64_t device, FolderListing& out) {
  out.names.clear();
  out.entries.clear();
  if (path.empty() || path.find('\0') != NativeString::npos) return false;
  const int fd = open_folder(path);
  if (fd < 0) return false;
  if (device == 0) {
    struct stat self;
    if (fstat(fd, &self) != 0) {
      close(fd);
      return false;
    }
    device = static_cast<std::uint64_t>(self.st_dev);
  }
  bool complete = true;
  alignas(alignof(dirent64)) char buffer[kDirentBufferBytes];
  for (;;) {
    const ssize_t got = getdents64(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      complete = false;  // broke off: keep what was read
      break;
    }
    for (ssize_t off = 0; off < got;) {
      const auto* d = reinterpret_cast<const dirent64*>(buffer + off);
      off += d->d_reclen;
      const char* name = d->d_name;
      if (is_dot_or_dotdot(name)) continue;
      const size_t len = std::strlen(name);
      struct stat st;
      if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) continue;  // vanished since the listing
        // Listed but not examinable (a folder without search right): keep
        // the entry as the listing typed it and count the folder unreadable,
        // since the sizes below it are unknown.
        complete = false;
        add_entry(out, name, len, 0, d->d_type == DT_DIR);
        continue;
      }
      if (S_ISDIR(st.st_mode)) {
        if (static_cast<std::uint64_t>(st.st_dev) != device) continue;  // a mounted volume
        add_entry(out, name, len, 0, true, device);
      } else if (S_ISLNK(st.st_mode)) {
        struct stat target;
        if (fstatat(fd, name, &target, 0) == 0 && S_ISDIR(target.st_mode)) continue;
        add_entry(out, name, len, static_cast<std::uint64_t>(st.st_size), false);
      } else {
        add_entry(out, name, len, static_cast<std::uint64_t>(st.st_size), false);
      }
    }
  }
  close(fd);
  return complete;
}

}  // namespace platform
