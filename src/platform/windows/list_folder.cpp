// Folder listing on Windows: FindFirstFileExW / FindNextFileW with the basic
// information level, so that attributes and sizes come from the find data
// alone and no per-file call is made.
#include "platform/list_folder.hpp"

#include <windows.h>

#include <cwchar>

#include "platform/windows/full_path.hpp"

namespace platform {
namespace {

constexpr DWORD kFolderLinkMask = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;  // 0x410
// Offline files and cloud placeholders: their data is not on this disk.
constexpr DWORD kNotLocalMask =
    FILE_ATTRIBUTE_OFFLINE | 0x400000;  // 0x401000, recall on data access

std::u16string_view as_units(const std::wstring& s) {
  return {reinterpret_cast<const char16_t*>(s.data()), s.size()};
}

bool is_dot_or_dotdot(const wchar_t* n) {
  return n[0] == L'.' && (n[1] == L'\0' || (n[1] == L'.' && n[2] == L'\0'));
}

void add_entry(FolderListing& out, const WIN32_FIND_DATAW& data) {
  const wchar_t* name = data.cFileName;
  if (is_dot_or_dotdot(name)) return;
  const DWORD attributes = data.dwFileAttributes;
  if ((attributes & kFolderLinkMask) == kFolderLinkMask) return;  // junctions, links, mounts
  const std::size_t units = wcsnlen(name, MAX_PATH);
  ListingBlock* block = out.used > 0 ? out.blocks[out.used - 1].get() : nullptr;
  if (block == nullptr || block->count == kMostNamesPerRead ||
      block->name_units + units > kMostNameUnitsPerRead)
    block = &add_block(out);
  ListedName& e = add_entry(*block);
  e.name = block->names + block->name_units;
  e.name_size = static_cast<std::uint32_t>(units);
  e.is_dir = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (!e.is_dir && (attributes & kNotLocalMask) == 0)
    e.size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  std::wmemcpy(block->names + block->name_units, name, units);
  block->name_units += units;
}

}  // namespace

// Folders are found by their whole path; nothing is kept open.
KeptFolder::~KeptFolder() = default;

int folders_to_keep(unsigned) { return 0; }

void join_native(NativeString& folder, NativeView name) {
  std::u16string path(folder.begin(), folder.end());
  join_subfolder_windows(path, {reinterpret_cast<const char16_t*>(name.data()), name.size()},
                         full_path_name);
  folder.assign(path.begin(), path.end());
}

// The find data carries every entry's attributes and size: opening reads all.
ListOutcome open_listing(const PathLink& link, const FolderPlace&, FolderListing& out) {
  clear_listing(out);
  const NativeString path = whole_path(link);
  const std::u16string pattern = long_search_pattern(as_units(path), full_path_name);
  if (pattern.empty()) return ListOutcome::Unreadable;

  WIN32_FIND_DATAW data{};
  const HANDLE search = FindFirstFileExW(reinterpret_cast<LPCWSTR>(pattern.c_str()),
                                         FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  // The root of an empty volume has no "." and ".." and reports "not found".
  if (search == INVALID_HANDLE_VALUE)
    return GetLastError() == ERROR_FILE_NOT_FOUND ? ListOutcome::Listed : ListOutcome::Unreadable;

  do {
    add_entry(out, data);
  } while (FindNextFileW(search, &data));
  const DWORD error = GetLastError();
  FindClose(search);
  return error == ERROR_NO_MORE_FILES ? ListOutcome::Listed : ListOutcome::Unreadable;
}

bool read_names(FolderListing&, ListOutcome&) { return false; }

void examine_entries(const FolderListing&, ListingBlock&, std::size_t, std::size_t) {}

ListOutcome finish_folder(FolderListing&, ListOutcome read, FolderKeeping*) { return read; }

}  // namespace platform
