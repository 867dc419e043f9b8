// Listing one folder: the only file-system call of a scan.
//
// A listing gives every entry's name as the system returned it, whether it is a
// folder to descend into, and a file's size, all without a call per file
// beyond what the system needs. Folders that must not be followed (links to
// folders, mounted volumes) are left out of the listing altogether.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/paths.hpp"

namespace platform {

// One entry of a listing; its name lies in FolderListing::names.
struct ListedName {
  std::uint32_t name_offset = 0;  // in native units
  std::uint32_t name_size = 0;    // in native units
  std::uint64_t size = 0;         // bytes; 0 for folders
  std::uint64_t device = 0;       // a folder's volume as seen here (POSIX); 0 = unknown
  bool is_dir = false;
};

// The entries of one folder in listing order. Reused from folder to folder by
// a worker, so that a scan in its steady state allocates nothing per folder.
struct FolderListing {
  NativeString names;  // all names, back to back
  std::vector<ListedName> entries;
};

inline NativeView entry_name(const FolderListing& l, const ListedName& e) {
  return NativeView(l.names).substr(e.name_offset, e.name_size);
}

// Replaces out's contents by the entries of the folder at path ("." and ".."
// skipped). Returns false when the folder counts as unreadable: it could not
// be opened (out is then empty), or its listing broke off (out keeps the
// entries read so far). An empty folder is readable.
//
// POSIX: a symbolic link to a folder and a folder on another device are left
// out; other non-folders are files at their lstat size; an entry that
// vanished before it could be examined is left out. Paths longer than
// PATH_MAX are listed too. device is the folder's volume as its parent's
// listing reported it (ListedName::device), which spares asking again; 0 when
// unknown (the scan root).
//
// Windows: FindFirstFileExW over the folder joined with "*" (with the "\\?\"
// form where the path needs it, so any depth works); a folder with the
// reparse-point attribute is left out, an offline or recall-on-access file
// counts with size 0; "not found" is an empty, readable folder. device is
// not used.
bool list_folder(const NativeString& path, std::uint64_t device, FolderListing& out);

}  // namespace platform
