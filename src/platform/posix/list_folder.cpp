// Folder listing on Linux: getdents64 over an O_DIRECTORY descriptor and one
// statx per entry, which is the floor for learning a file's size, plus one
// statx of the opened folder itself: its mount, and that it is still the
// folder its parent listed.
#include "platform/list_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;
constexpr size_t kDirentBufferBytes = 32 * 1024;

// What is asked of every entry: its type, size and mount (the device comes
// with every answer). AT_NO_AUTOMOUNT: an automount point is listed, not
// mounted by looking at it.
constexpr unsigned kEntryFields = STATX_TYPE | STATX_SIZE | STATX_MNT_ID;
constexpr int kEntryFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT;

// Opens a folder whatever the length of its path: a path too long for one
// call is opened in pieces, each relative to the folder opened before it.
// last_flags are added for the final piece only.
int open_folder(const std::string& path, int last_flags) {
  constexpr size_t kMaxPiece = PATH_MAX - 2;
  if (path.size() <= kMaxPiece) return open(path.c_str(), kOpenFlags | last_flags);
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
  const int fd = openat(dir, piece.c_str(), kOpenFlags | last_flags);
  if (dir != AT_FDCWD) close(dir);
  return fd;
}

// The mount an answer names: its mount id, or its device on kernels that
// give no mount id (before 5.8).
MountKey mount_of(const struct statx& st) {
  if (st.stx_mask & STATX_MNT_ID) return st.stx_mnt_id;
  return makedev(st.stx_dev_major, st.stx_dev_minor);
}

// True when the answer is about the root of a mount other than folder's.
bool is_mount_root(const struct statx& st, MountKey folder) {
  if ((st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (st.stx_attributes & STATX_ATTR_MOUNT_ROOT))
    return true;
  return mount_of(st) != folder;
}

bool is_dot_or_dotdot(const char* n) {
  return n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'));
}

void add_entry(FolderListing& out, const char* name, size_t len, std::uint64_t size, bool is_dir,
               MountKey mount = kUnknownMount) {
  ListedName e;
  e.mount = mount;
  e.name_offset = static_cast<std::uint32_t>(out.names.size());
  e.name_size = static_cast<std::uint32_t>(len);
  e.size = size;
  e.is_dir = is_dir;
  out.names.append(name, len);
  out.entries.push_back(e);
}

// Examines one listed entry of the folder open at fd (on mount folder) and
// adds it to out; false when the folder counts as not fully readable.
bool add_listed(int fd, MountKey folder, const dirent64& d, FolderListing& out) {
  const char* name = d.d_name;
  const size_t len = std::strlen(name);
  struct statx st;
  if (statx(fd, name, kEntryFlags, kEntryFields, &st) != 0) {
    if (errno == ENOENT) return true;  // vanished since the listing
    // Listed but not examinable (a folder without search right): keep the
    // entry as the listing typed it and count the folder unreadable, since
    // the sizes below it are unknown.
    add_entry(out, name, len, 0, d.d_type == DT_DIR);
    return false;
  }
  if (S_ISDIR(st.stx_mode)) {
    if (!is_mount_root(st, folder)) add_entry(out, name, len, 0, true, folder);
  } else if (S_ISLNK(st.stx_mode)) {
    struct stat target;
    if (fstatat(fd, name, &target, 0) != 0 || !S_ISDIR(target.st_mode))
      add_entry(out, name, len, st.stx_size, false);
  } else {
    add_entry(out, name, len, st.stx_size, false);
  }
  return true;
}

}  // namespace

ListOutcome list_folder(const NativeString& path, MountKey mount, FolderListing& out) {
  out.names.clear();
  out.entries.clear();
  if (path.empty() || path.find('\0') != NativeString::npos) return ListOutcome::Unreadable;
  // Below the root, a folder is never reached through a link: what its
  // parent listed as a folder may have been swapped for one since.
  const bool root = mount == kUnknownMount;
  const int fd = open_folder(path, root ? 0 : O_NOFOLLOW);
  if (fd < 0) {
    if (!root && (errno == ELOOP || errno == ENOTDIR)) return ListOutcome::NotFollowed;
    return ListOutcome::Unreadable;
  }
  struct statx self;
  if (statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_MNT_ID, &self) != 0) {
    close(fd);
    return ListOutcome::Unreadable;
  }
  if (!root && is_mount_root(self, mount)) {  // mounted over since its parent's listing
    close(fd);
    return ListOutcome::NotFollowed;
  }
  const MountKey here = mount_of(self);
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
      if (is_dot_or_dotdot(d->d_name)) continue;
      if (!add_listed(fd, here, *d, out)) complete = false;
    }
  }
  close(fd);
  return complete ? ListOutcome::Listed : ListOutcome::Unreadable;
}

}  // namespace platform
