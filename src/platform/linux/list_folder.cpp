// Folder listing on Linux: getdents64 over an O_DIRECTORY descriptor and one
// statx per entry, which is the floor for learning a file's size. Below the
// scan root a folder is opened relative to its parent's descriptor while the
// scan may keep that open, so a deep tree costs no walk from the top per
// folder; openat2 then refuses a link or a mount in the folder's place. A
// folder opened otherwise gets one statx more: its mount, and that it is
// still the folder its parent listed.
#include "platform/list_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <sstream>
#include <tuple>

#include "platform/linux/mounts.hpp"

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
constexpr unsigned kEntryFields = STATX_TYPE | STATX_SIZE | STATX_MNT_ID | STATX_INO | STATX_UID;
constexpr int kEntryFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT;

// Closes fd, leaving errno as it was.
void close_keeping_errno(int fd) {
  const int error = errno;
  close(fd);
  errno = error;
}

// Opens a folder whatever the length of its path: a path too long for one
// call is opened in pieces, each relative to the folder opened before it.
// The leading pieces are only passed through, which needs search permission
// alone (O_PATH). last_flags are added for the final piece only.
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
    const int next = openat(dir, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir != AT_FDCWD) close_keeping_errno(dir);
    if (next < 0) return -1;
    dir = next;
    pos = cut + 1;
  }
  piece.assign(path, pos);
  if (piece.empty()) piece.assign(1, '.');
  const int fd = openat(dir, piece.c_str(), kOpenFlags | last_flags);
  if (dir != AT_FDCWD) close_keeping_errno(dir);
  return fd;
}

// statx, or fstatat where a filter or an old system refuses statx (EPERM,
// ENOSYS): the same answer without a mount id or attributes.
int stat_entry(int dir, const char* name, int flags, unsigned fields, struct statx& st) {
  if (statx(dir, name, flags, fields, &st) == 0) return 0;
  if (errno != ENOSYS && errno != EPERM) return -1;
  struct stat plain;
  if (fstatat(dir, name, &plain, flags) != 0) return -1;
  st = {};
  st.stx_mask = STATX_TYPE | STATX_MODE | STATX_INO | STATX_UID | STATX_SIZE;
  st.stx_mode = static_cast<std::uint16_t>(plain.st_mode);
  st.stx_ino = plain.st_ino;
  st.stx_uid = plain.st_uid;
  st.stx_size = static_cast<std::uint64_t>(plain.st_size);
  st.stx_dev_major = major(plain.st_dev);
  st.stx_dev_minor = minor(plain.st_dev);
  return 0;
}

// Descriptors a scan leaves to everything else, beyond two per worker (a
// listing, and the pieces of a long path): the standard streams, the
// window's connections, fonts, files the user interface opens meanwhile.
constexpr int kDescriptorsLeftOver = 64;
// Never more kept than this, however high the limit.
constexpr int kMostKept = 4096;

// The mount an answer names: its mount id, or its device on kernels that
// give no mount id (before 5.8).
MountKey mount_of(const struct statx& st) {
  if (st.stx_mask & STATX_MNT_ID) return st.stx_mnt_id;
  return makedev(st.stx_dev_major, st.stx_dev_minor);
}

FolderIdentity identity_of(const struct statx& st) {
  return {mount_of(st), makedev(st.stx_dev_major, st.stx_dev_minor), st.stx_ino, false,
          (st.stx_mask & STATX_MNT_ID) == 0};
}

bool same_folder(const FolderIdentity& a, const FolderIdentity& b) {
  return a.device == b.device && a.inode == b.inode;
}

// Opens name in parent, refusing a link or a mount in its place. Not here at
// all (ENOSYS), or forbidden by a filter (EPERM): the caller falls back.
int open_beneath(int parent, const char* name, int flags) {
  struct open_how how = {};
  how.flags = static_cast<std::uint64_t>(flags);
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV;
  return static_cast<int>(syscall(SYS_openat2, parent, name, &how, sizeof how));
}

// True when openat2 could not run at all; anything else is the answer about
// the folder.
bool openat2_refused(int error) { return error == ENOSYS || error == EPERM || error == EAGAIN; }

// Opens the folder at place: its name relative to the kept parent, else the
// whole path. checked is set when the kernel itself made sure that what it
// opened is no link and on the parent's mount.
int open_at_place(const PathLink& path, const FolderPlace& place, int last_flags,
                  FolderListing& out, bool& checked) {
  checked = false;
  if (path.parent == nullptr) {
    out.name.assign(path.name);
    return open_folder(out.name, last_flags);
  }
  if (place.parent == nullptr) return open_folder(whole_path(path), last_flags);
  out.name.assign(path.name);
  const int parent = place.parent->descriptor;
  const int flags = kOpenFlags | last_flags;
  if (out.no_openat2) return openat(parent, out.name.c_str(), flags);
  const int fd = open_beneath(parent, out.name.c_str(), flags);
  if (fd >= 0 || !openat2_refused(errno)) {
    checked = true;
    return fd;
  }
  const int refused = errno;
  const int plain = openat(parent, out.name.c_str(), flags);
  // Unless the plain open is refused the same way (EPERM: O_NOATIME's, not a
  // filter's), openat2 itself is what failed: the flags stay, openat2 goes.
  if (refused != EAGAIN && (plain >= 0 || errno != refused)) out.no_openat2 = true;
  return plain;
}

// The same, leaving the folder's access time as it is where the system lets
// this user (the folder's owner, or root): a scan only reads. Where it does
// not after all (a user namespace), the folder is opened plainly.
int open_untouched(const PathLink& path, const FolderPlace& place, int last_flags, bool untouched,
                   FolderListing& out, bool& checked) {
  if (untouched) {
    const int fd = open_at_place(path, place, last_flags | O_NOATIME, out, checked);
    if (fd >= 0 || errno != EPERM) return fd;
  }
  return open_at_place(path, place, last_flags, out, checked);
}

// True when the answer is about the root of a mount other than folder's.
bool is_mount_root(const struct statx& st, MountKey folder) {
  if ((st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
      (st.stx_attributes & STATX_ATTR_MOUNT_ROOT))
    return true;
  return mount_of(st) != folder;
}

// True when the link name in folder points at a folder (looked at without
// mounting an automount point there, as the entries' own statx does), or
// was removed since it was examined. A dangling link is neither.
bool link_leads_to_folder_or_is_gone(int folder, const char* name) {
  struct statx target;
  if (stat_entry(folder, name, AT_NO_AUTOMOUNT, STATX_TYPE, target) == 0)
    return S_ISDIR(target.stx_mode);
  return errno == ENOENT && stat_entry(folder, name, kEntryFlags, STATX_TYPE, target) != 0 &&
         errno == ENOENT;
}

// Every mount point of this process's mounts, as the folder it lies in and
// its name there, sorted. A mount point hidden by a later mount over its
// folder is named by what now lies at that path, as a listing sees it.
std::vector<MountPoint> read_mount_points() {
  std::ifstream in("/proc/self/mountinfo");
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<MountPoint> points;
  for (const MountEntry& m : parse_mountinfo(text.str())) {
    const std::string& at = m.mount_path;
    const std::size_t cut = at.rfind('/');
    if (cut == std::string::npos || cut + 1 == at.size()) continue;  // "/" lies in no folder
    const std::string folder = cut == 0 ? std::string("/") : at.substr(0, cut);
    struct statx in, root;
    if (stat_entry(AT_FDCWD, folder.c_str(), AT_NO_AUTOMOUNT, STATX_INO, in) != 0 ||
        stat_entry(AT_FDCWD, at.c_str(), AT_NO_AUTOMOUNT, STATX_INO, root) != 0)
      continue;
    points.push_back({makedev(in.stx_dev_major, in.stx_dev_minor), in.stx_ino, at.substr(cut + 1),
                      makedev(root.stx_dev_major, root.stx_dev_minor), root.stx_ino});
  }
  std::sort(points.begin(), points.end());
  return points;
}

// True when the folder seen as name in the listed folder is one of its
// mount points.
bool is_listed_mount_point(const FolderListing& out, std::string_view name,
                           const FolderIdentity& seen) {
  const auto [from, to] =
      std::equal_range(out.mount_points.begin(), out.mount_points.end(),
                       MountPoint{out.opened.device, out.opened.inode, {}, 0, 0},
                       [](const MountPoint& a, const MountPoint& b) {
                         return std::tie(a.device, a.inode) < std::tie(b.device, b.inode);
                       });
  return std::any_of(from, to, [&](const MountPoint& m) {
    return m.name == name && m.root_device == seen.device && m.root_inode == seen.inode;
  });
}

// One more kept descriptor, when keeping has room for it.
bool take_room(FolderKeeping& keeping) {
  if (keeping.kept.fetch_add(1) < keeping.most) return true;
  keeping.kept.fetch_sub(1);
  return false;
}

bool is_dot_or_dotdot(const char* n) {
  return n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'));
}

}  // namespace

KeptFolder::~KeptFolder() {
  if (descriptor >= 0) close(descriptor);
  if (kept != nullptr) kept->fetch_sub(1);
}

int folders_to_keep(unsigned workers) {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kMostKept;
  const long long spare = static_cast<long long>(limit.rlim_cur) / 2 -
                          2 * static_cast<long long>(workers) - kDescriptorsLeftOver;
  return static_cast<int>(std::clamp<long long>(spare, 0, kMostKept));
}

ListOutcome open_listing(const PathLink& path, const FolderPlace& place, FolderListing& out) {
  clear_listing(out);
  out.folder = -1;
  out.kept.reset();
  // Only a root's name comes from outside a listing, and may hold a NUL.
  if (path.name.empty() || (path.parent == nullptr && path.name.find('\0') != NativeView::npos))
    return ListOutcome::Unreadable;
  // Below the root, a folder is never reached through a link at its end:
  // what its parent listed as a folder may have been swapped for one since.
  // A link higher up the path (when it is opened by path) leads to another
  // folder than the one listed, which the check below finds.
  const bool root = place.seen.mount == kUnknownMount;
  if (out.user < 0) out.user = geteuid();
  bool checked = false;
  const int fd = open_untouched(path, place, root ? 0 : O_NOFOLLOW, root || place.seen.untouched,
                                out, checked);
  if (fd < 0) {
    if (errno == EMFILE || errno == ENFILE) return ListOutcome::NoDescriptor;
    // Gone since the listing, or no longer a folder (a link, a file, a
    // mount in its place): nothing unreadable.
    if (!root && (errno == ELOOP || errno == ENOTDIR || errno == ENOENT || errno == EXDEV))
      return ListOutcome::NotFollowed;
    return ListOutcome::Unreadable;
  }
  out.folder = fd;
  if (checked) {
    out.opened = place.seen;
  } else {
    struct statx self;
    if (stat_entry(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_MNT_ID | STATX_INO, self) != 0)
      return ListOutcome::Unreadable;
    if (!root &&
        (is_mount_root(self, place.seen.mount) || !same_folder(identity_of(self), place.seen)))
      return ListOutcome::NotFollowed;  // mounted over, or another folder put in its place
    out.opened = identity_of(self);
  }
  if (out.opened.by_device && !out.mount_points_read) {
    out.mount_points = read_mount_points();
    out.mount_points_read = true;
  }
  return ListOutcome::Listed;
}

bool read_names(FolderListing& out, ListOutcome& outcome) {
  alignas(alignof(dirent64)) char buffer[kDirentBufferBytes];
  ssize_t got;
  do {
    got = getdents64(out.folder, buffer, sizeof buffer);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    // Broke off: keep what was read. A folder removed meanwhile (and so
    // empty) reports ENOENT: it is just gone.
    if (got < 0 && errno != ENOENT) outcome = ListOutcome::Unreadable;
    return false;
  }
  ListingBlock& block = add_block(out);
  for (ssize_t off = 0; off < got;) {
    const auto* d = reinterpret_cast<const dirent64*>(buffer + off);
    off += d->d_reclen;
    if (is_dot_or_dotdot(d->d_name)) continue;
    ListedName& e = add_entry(block);
    e.name = block.names + block.name_units;
    e.name_size = static_cast<std::uint32_t>(std::strlen(d->d_name));
    e.is_dir = d->d_type == DT_DIR;  // until examined
    e.verdict = EntryVerdict::Unexamined;
    // With its NUL, for examine_entries; a name and its NUL are shorter than
    // its record, so the block has room.
    std::memcpy(block.names + block.name_units, d->d_name, e.name_size + 1);
    block.name_units += e.name_size + 1;
  }
  return true;
}

void examine_entries(const FolderListing& out, ListingBlock& block, std::size_t first,
                     std::size_t last) {
  for (std::size_t i = first; i < last; ++i) {
    ListedName& e = block.entries[i];
    const char* name = e.name;
    e.seen = {out.opened.mount, 0, 0, false, false};
    struct statx st;
    if (stat_entry(out.folder, name, kEntryFlags, kEntryFields, st) != 0) {
      // Vanished since the listing: left out. Listed but not examinable (a
      // folder without search right): kept as the listing typed it, and the
      // folder is unreadable, since the sizes below it are unknown.
      e.verdict = errno == ENOENT ? EntryVerdict::Drop : EntryVerdict::Unexaminable;
      continue;
    }
    e.verdict = EntryVerdict::Keep;
    e.is_dir = S_ISDIR(st.stx_mode);
    if (e.is_dir) {
      e.seen = identity_of(st);
      e.seen.mount = out.opened.mount;
      e.seen.untouched = out.user == 0 || st.stx_uid == out.user;
      if (is_mount_root(st, out.opened.mount) ||
          (e.seen.by_device && is_listed_mount_point(out, entry_name(e), e.seen)))
        e.verdict = EntryVerdict::Drop;
    } else if (S_ISLNK(st.stx_mode)) {
      if (link_leads_to_folder_or_is_gone(out.folder, name)) e.verdict = EntryVerdict::Drop;
      e.size = st.stx_size;
    } else {
      e.size = st.stx_size;
    }
  }
}

ListOutcome finish_folder(FolderListing& out, ListOutcome read, FolderKeeping* keeping) {
  if (read == ListOutcome::NotFollowed) {
    if (out.folder >= 0) close(out.folder);
    out.folder = -1;
    clear_listing(out);
    return read;
  }
  bool complete = read == ListOutcome::Listed;
  bool subfolders = false;
  for (std::size_t b = 0; b < out.used; ++b) {
    ListingBlock& block = *out.blocks[b];
    ListedName* const end = block.entries + block.count;
    ListedName* const kept_end = std::remove_if(block.entries, end, [&](const ListedName& e) {
      if (e.verdict == EntryVerdict::Unexaminable) complete = false;
      const bool drop = e.verdict == EntryVerdict::Drop;
      subfolders = subfolders || (!drop && e.is_dir);
      return drop;
    });
    block.count = static_cast<std::size_t>(kept_end - block.entries);
  }
  if (out.folder >= 0 && subfolders && keeping != nullptr && take_room(*keeping)) {
    auto kept = std::make_shared<KeptFolder>();
    kept->descriptor = out.folder;
    kept->kept = &keeping->kept;
    out.kept = std::move(kept);
  } else if (out.folder >= 0) {
    close(out.folder);
  }
  out.folder = -1;
  return complete ? ListOutcome::Listed : ListOutcome::Unreadable;
}

}  // namespace platform
