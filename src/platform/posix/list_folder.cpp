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
#include <cstddef>
#include <cstring>

namespace platform {
namespace {

constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;
constexpr size_t kDirentBufferBytes = kMostNameUnitsPerRead;
// A record is at least its header, a one-byte name and its NUL, 8-aligned.
constexpr size_t kSmallestDirent = (offsetof(dirent64, d_name) + 2 + 7) / 8 * 8;
static_assert(kDirentBufferBytes / kSmallestDirent <= kMostNamesPerRead);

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
  if ((st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
      (st.stx_attributes & STATX_ATTR_MOUNT_ROOT))
    return true;
  return mount_of(st) != folder;
}

bool is_dot_or_dotdot(const char* n) {
  return n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'));
}

}  // namespace

ListOutcome open_listing(const NativeString& path, MountKey mount, FolderListing& out) {
  out.names.clear();
  out.entries.clear();
  out.folder = -1;
  if (path.empty() || path.find('\0') != NativeString::npos) return ListOutcome::Unreadable;
  // Below the root, a folder is never reached through a link: what its
  // parent listed as a folder may have been swapped for one since.
  const bool root = mount == kUnknownMount;
  const int fd = open_folder(path, root ? 0 : O_NOFOLLOW);
  if (fd < 0) {
    if (!root && (errno == ELOOP || errno == ENOTDIR)) return ListOutcome::NotFollowed;
    return ListOutcome::Unreadable;
  }
  out.folder = fd;
  struct statx self;
  if (statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_MNT_ID, &self) != 0)
    return ListOutcome::Unreadable;
  if (!root && is_mount_root(self, mount)) return ListOutcome::NotFollowed;  // mounted over since
  out.mount = mount_of(self);
  return ListOutcome::Listed;
}

bool read_names(FolderListing& out, ListOutcome& outcome) {
  alignas(alignof(dirent64)) char buffer[kDirentBufferBytes];
  ssize_t got;
  do {
    got = getdents64(out.folder, buffer, sizeof buffer);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    if (got < 0) outcome = ListOutcome::Unreadable;  // broke off: keep what was read
    return false;
  }
  for (ssize_t off = 0; off < got;) {
    const auto* d = reinterpret_cast<const dirent64*>(buffer + off);
    off += d->d_reclen;
    if (is_dot_or_dotdot(d->d_name)) continue;
    ListedName e;
    e.name_offset = static_cast<std::uint32_t>(out.names.size());
    e.name_size = static_cast<std::uint32_t>(std::strlen(d->d_name));
    e.is_dir = d->d_type == DT_DIR;  // until examined
    e.verdict = EntryVerdict::Unexamined;
    out.names.append(d->d_name, e.name_size + 1);  // with its NUL, for examine_entries
    out.entries.push_back(e);
  }
  return true;
}

void examine_entries(FolderListing& out, std::size_t first, std::size_t last) {
  for (std::size_t i = first; i < last; ++i) {
    ListedName& e = out.entries[i];
    const char* name = out.names.data() + e.name_offset;
    e.mount = out.mount;
    struct statx st;
    if (statx(out.folder, name, kEntryFlags, kEntryFields, &st) != 0) {
      // Vanished since the listing: left out. Listed but not examinable (a
      // folder without search right): kept as the listing typed it, and the
      // folder is unreadable, since the sizes below it are unknown.
      e.verdict = errno == ENOENT ? EntryVerdict::Drop : EntryVerdict::Unexaminable;
      continue;
    }
    e.verdict = EntryVerdict::Keep;
    e.is_dir = S_ISDIR(st.stx_mode);
    if (e.is_dir) {
      if (is_mount_root(st, out.mount)) e.verdict = EntryVerdict::Drop;
    } else if (S_ISLNK(st.stx_mode)) {
      struct stat target;
      if (fstatat(out.folder, name, &target, 0) == 0 && S_ISDIR(target.st_mode))
        e.verdict = EntryVerdict::Drop;
      e.size = st.stx_size;
    } else {
      e.size = st.stx_size;
    }
  }
}

ListOutcome finish_folder(FolderListing& out, ListOutcome read) {
  if (out.folder >= 0) close(out.folder);
  out.folder = -1;
  if (read == ListOutcome::NotFollowed) {
    out.names.clear();
    out.entries.clear();
    return read;
  }
  bool complete = read == ListOutcome::Listed;
  std::erase_if(out.entries, [&](const ListedName& e) {
    if (e.verdict == EntryVerdict::Unexaminable) complete = false;
    return e.verdict == EntryVerdict::Drop;
  });
  return complete ? ListOutcome::Listed : ListOutcome::Unreadable;
}

ListOutcome list_folder(const NativeString& path, MountKey mount, FolderListing& out) {
  ListOutcome read = open_listing(path, mount, out);
  while (read == ListOutcome::Listed && read_names(out, read)) {
  }
  examine_entries(out, 0, out.entries.size());
  return finish_folder(out, read);
}

}  // namespace platform
