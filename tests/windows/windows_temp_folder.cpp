// Temporary folders for the Windows suites, written with the Win32 calls
// themselves so that depth and folder links are handled as Windows sees them.
#include "windows_temp_folder.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <vector>

namespace wintest {
namespace {

// The trailing backslashes are trimmed so that callers can join names with "\\"; for example
// "C:\Temp\" becomes "C:\Temp".
std::wstring temp_path() {
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD got = GetTempPathW(MAX_PATH + 1, buffer);
  std::wstring path(buffer, got);
  while (!path.empty() && path.back() == L'\\') path.pop_back();
  return path;
}

}  // namespace

std::wstring long_form(const std::wstring& absolute) { return L"\\\\?\\" + absolute; }

void make_folder(const std::wstring& absolute) {
  ASSERT_TRUE(CreateDirectoryW(long_form(absolute).c_str(), nullptr)) << "error " << GetLastError();
}

void make_file(const std::wstring& absolute, std::uint64_t size) {
  const HANDLE file = CreateFileW(long_form(absolute).c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << "error " << GetLastError();
  // The whole file is held in memory as bytes of value 7.
  const std::vector<char> bytes(static_cast<std::size_t>(size), 7);
  DWORD written = 0;
  const BOOL ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  // The handle is closed before the check, so a failed write does not leak it.
  CloseHandle(file);
  ASSERT_TRUE(ok && written == size) << "error " << GetLastError();
}

// Child paths are built without the prefix and wrapped with long_form for each call, so deep trees
// below MAX_PATH's reach still work.
void remove_tree(const std::wstring& absolute) {
  const std::wstring folder = long_form(absolute);
  WIN32_FIND_DATAW data{};
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = absolute + L"\\" + name;
      const DWORD a = data.dwFileAttributes;
      // A directory that is also a reparse point is a link; it is removed as the link itself and
      // not entered, so its target's contents are left alone.
      if ((a & FILE_ATTRIBUTE_DIRECTORY) && !(a & FILE_ATTRIBUTE_REPARSE_POINT)) {
        remove_tree(child);
      } else if (a & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveDirectoryW(long_form(child).c_str());
      } else {
        // This clears a read-only flag, which would otherwise make DeleteFileW fail.
        SetFileAttributesW(long_form(child).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(long_form(child).c_str());
      }
    } while (FindNextFileW(search, &data));
    FindClose(search);
  }
  // Errors are ignored; on a folder that does not exist, the search and this call both fail and
  // nothing else happens.
  RemoveDirectoryW(folder.c_str());
}

TempFolder::TempFolder() {
  // Unique among the folders alive in this process and among processes.
  path_ = temp_path() + L"\\veloran_wintest_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
          std::to_wstring(reinterpret_cast<std::uintptr_t>(this));
  // This clears anything left behind under the same name by an earlier run.
  remove_tree(path_);
  make_folder(path_);
}

TempFolder::~TempFolder() { remove_tree(path_); }

}  // namespace wintest
