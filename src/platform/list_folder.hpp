// Listing one folder: the only file-system call of a scan.
//
// A listing gives every entry's name as the system returned it, whether it is a
// folder to descend into, and a file's size, all without a call per file
// beyond what the system needs. Folders that must not be followed (links to
// folders, mounted volumes) are left out of the listing altogether.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "platform/paths.hpp"

namespace platform {

// A folder's mount as a listing sees it: the mount id where the system
// reports one, else its device number. Only compared for equality.
using MountKey = std::uint64_t;

// The mount of a folder nobody has seen yet: the scan root.
constexpr MountKey kUnknownMount = ~MountKey{0};

// A folder as a listing saw it (Linux): its mount, device and inode. A
// folder opened later must still be this one.
struct FolderIdentity {
  MountKey mount = kUnknownMount;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool untouched = false;  // may be opened leaving its access time as it is (owner or root)
  bool by_device = false;  // the system gave no mount id: mount is the device number
};

// A listed folder's descriptor, kept open so that its subfolders are opened
// relative to it (Linux): no path is walked again from the top, and no link
// swapped in above a subfolder leads the scan elsewhere. Closed with its last
// reference.
struct KeptFolder {
  int descriptor = -1;
  std::atomic<int>* kept = nullptr;  // FolderKeeping::kept, counted down on close
  KeptFolder() = default;
  KeptFolder(const KeptFolder&) = delete;
  KeptFolder& operator=(const KeptFolder&) = delete;
  ~KeptFolder();
};

// How many folder descriptors a scan may keep open at once, out of what the
// process may open: the rest stays free for the listings themselves and for
// the program's other threads. Where the limit is low nothing is kept and
// every folder is opened by its path (and checked against its identity).
struct FolderKeeping {
  std::atomic<int> kept{0};
  int most = 0;
};

// The number of descriptors a scan with so many workers may keep (0 on Windows).
int folders_to_keep(unsigned workers);

// A folder's path as its own name and its parent's path, so that queuing a
// subfolder copies no path: the whole path is built only where it is used
// (a folder opened by its path, the progress text). Links live as long as
// the scan that made them.
struct PathLink {
  const PathLink* parent = nullptr;  // none: name is the whole path (a scan root)
  NativeView name;
};

// The whole path of link: its parents' names joined down to its own.
NativeString whole_path(const PathLink& link);

// Where a folder is opened: its name relative to its open parent, else by
// its whole path.
struct FolderPlace {
  std::shared_ptr<const KeptFolder> parent;  // none: by the whole path
  FolderIdentity seen;                       // mount kUnknownMount: the scan root
};

// A mount point as a listing recognises it where the system gives no mount
// id (Linux before 5.8): the folder it lies in (device and inode, as a
// listing of that folder sees it), its name there, and the mounted root (a
// bind mount's root is also an ordinary folder elsewhere, maybe in a folder
// with the same device and inode).
struct MountPoint {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  NativeString name;
  std::uint64_t root_device = 0;
  std::uint64_t root_inode = 0;
  friend auto operator<=>(const MountPoint&, const MountPoint&) = default;
};

// What examining an entry found (Linux; see examine_entries).
enum class EntryVerdict : std::uint8_t {
  Unexamined,
  Keep,
  Drop,          // vanished, a link to a folder, or a mount's root
  Unexaminable,  // kept as the listing typed it, at size 0; the folder is not fully readable
};

// Most entries, and most units of names, that one block of a listing holds
// (on Linux: what one read of the folder can give).
constexpr std::size_t kMostNamesPerRead = 1536;
constexpr std::size_t kMostNameUnitsPerRead = 32 * 1024;

// One entry of a listing; its name lies in its block, which never moves.
struct ListedName {
  const NativeChar* name = nullptr;  // not terminated on Windows; see entry_name
  std::uint64_t size = 0;            // bytes; 0 for folders
  FolderIdentity seen;               // a folder as seen here (Linux)
  std::uint32_t name_size = 0;       // in native units
  bool is_dir = false;
  EntryVerdict verdict = EntryVerdict::Keep;
};
// Small, since a large folder's entries are many (the fields are ordered so).
static_assert(sizeof(ListedName) <= 56);

// A stretch of a listing's entries with their names. Once filled, a block is
// not written again until the listing is reused, except for the verdicts and
// sizes examining gives its entries, and its entries never move: other
// threads may examine them while later blocks are read.
struct ListingBlock {
  // Neither the entries nor the names are written before they are filled, so
  // a block's memory is touched only as far as it holds something.
  ListingBlock() {}
  union {
    ListedName entries[kMostNamesPerRead];  // the first `count`, each made by add_entry
  };
  NativeChar names[kMostNameUnitsPerRead];
  std::size_t count = 0;         // entries in use
  std::size_t name_units = 0;    // units of names in use
  ListingBlock* next = nullptr;  // the block filled after this one, once there is one
};
#ifndef _WIN32
// Below 128 KiB, where the C library would map every block on its own: a
// folder of 200,000 files was listed half again as slowly with such blocks.
static_assert(sizeof(ListingBlock) < (std::size_t{128} << 10));
#endif

// The entries of one folder in listing order, block after block. Reused from
// folder to folder by a worker (blocks included), so that a scan in its
// steady state allocates nothing per folder.
struct FolderListing {
  std::vector<std::unique_ptr<ListingBlock>> blocks;  // the first `used` hold this folder
  std::size_t used = 0;
  int folder = -1;          // Linux, between the steps: the open folder
  FolderIdentity opened;    // Linux, between the steps: the folder's mount, device and inode
  std::int64_t user = -1;   // Linux: the effective user, once asked
  bool no_openat2 = false;  // Linux: the system has no openat2, or forbids it
  // Linux, read once where the system gives no mount id: every mount point,
  // sorted, to leave out of the listings.
  bool mount_points_read = false;
  std::vector<MountPoint> mount_points;
  NativeString name;  // Linux: the folder's name with its NUL, for the system
  // Linux, after finish_folder: the folder kept open for its subfolders, or none.
  std::shared_ptr<const KeptFolder> kept;
};

inline NativeView entry_name(const ListedName& e) { return NativeView(e.name, e.name_size); }

// The number of entries in the listing.
std::size_t entry_count(const FolderListing& l);

// Calls fn with every entry of the listing, in order.
template <class Fn>
void for_each_entry(const FolderListing& l, Fn&& fn) {
  for (std::size_t b = 0; b < l.used; ++b)
    for (std::size_t i = 0; i < l.blocks[b]->count; ++i) fn(l.blocks[b]->entries[i]);
}

// The block's next entry, made afresh; the block must have room for it.
inline ListedName& add_entry(ListingBlock& block) {
  return *::new (static_cast<void*>(&block.entries[block.count++])) ListedName{};
}

// Empties the listing (its blocks are kept for the next folder).
void clear_listing(FolderListing& l);

// A fresh block at the end of the listing, linked from the one before.
ListingBlock& add_block(FolderListing& l);

// How listing a folder went.
enum class ListOutcome {
  Listed,        // every entry is in the listing; an empty folder is listed too
  Unreadable,    // could not be opened (no entries), or broke off (entries so far)
  NotFollowed,   // no longer the folder its parent listed: gone, or now a link,
                 // a file, a mount or another folder
  NoDescriptor,  // open_listing only: the process has no descriptor free (EMFILE,
                 // ENFILE); nothing is wrong with the folder, try again once one is
};

// ---------------------------------------------------------------------------
// Listing a folder, in steps, so that several threads can share the
// examining of one large folder (on Linux a metadata call per entry, most of
// the work), even while its names are still being read
// ---------------------------------------------------------------------------

// The four steps replace out's contents by the entries of the folder at path
// ("." and ".." skipped).
//
// Linux: a symbolic link to a folder and a folder that is the root of a mount
// (its mount differs from this folder's: a bind mount, another filesystem;
// an unmounted btrfs subvolume is an ordinary folder) are left out; other
// non-folders are files at their lstat size; an entry that vanished before it
// could be examined is left out. Paths longer than PATH_MAX are listed too
// (their leading pieces need search permission only). Where the system
// refuses statx (ENOSYS, EPERM) fstatat answers; where it gives no mount id,
// a folder that is a mount point in /proc/self/mountinfo is left out too.
// place.seen is the folder as its parent's listing reported it
// (ListedName::seen). The folder is opened relative to place.parent when
// given (by path.name), else by its whole path, following no
// link at its end. Relative to its parent it must be no link and on its
// parent's mount (on Linux 5.6 and later the system itself refuses
// anything else in its place); opened by path, or where the system cannot
// refuse, it must still be the very folder listed, on that mount and no
// mount's root. Else nothing is listed and the outcome is NotFollowed (also
// when it no longer exists). A default place is the scan root, which may be
// reached through a link, lie on any mount, and is unreadable when missing.
//
// Windows: FindFirstFileExW over the folder joined with "*" (with the "\\?\"
// form where the path needs it, so any depth works); a folder with the
// reparse-point attribute is left out, an offline or recall-on-access file
// counts with size 0; "not found" is an empty, readable folder. place is not
// used and the outcome is never NotFollowed.

// True where entries need examining after they are read (Linux); on Windows
// the listing itself carries everything.
#ifdef _WIN32
constexpr bool kListingNeedsExamining = false;
#else
constexpr bool kListingNeedsExamining = true;
#endif

// Step 1: opens the folder (see above for what is not followed). Listed
// when its names can now be read, NoDescriptor when the process has no
// descriptor to spare, else the final outcome with out empty.
// Windows: reads every name already.
ListOutcome open_listing(const PathLink& path, const FolderPlace& place, FolderListing& out);

// Step 2: appends the next names, as many as one system call gives, as a
// new block of entries still to be examined. True while more may follow;
// false once all are read, or when the listing broke off (outcome is then
// Unreadable; the entries read so far stay). While it runs, other threads
// may examine the blocks filled before.
bool read_names(FolderListing& out, ListOutcome& outcome);

// Step 3: examines entries [first, last) of one block of out. Calls over
// disjoint ranges may run on different threads at the same time, also
// while read_names adds blocks. Windows: nothing to do.
void examine_entries(const FolderListing& out, ListingBlock& block, std::size_t first,
                     std::size_t last);

// Step 4: leaves out what examining dropped, keeping the listing order, and
// closes the folder, or keeps it open in out.kept when it has subfolders and
// keeping (when given) has room. Returns the outcome of the whole listing,
// given the outcome of the reading.
ListOutcome finish_folder(FolderListing& out, ListOutcome read, FolderKeeping* keeping = nullptr);

}  // namespace platform
