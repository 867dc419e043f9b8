// Machine and process facts on Windows.
#include "platform/system.hpp"

#include <windows.h>
#include <malloc.h>
#include <shlobj.h>

#include <string>

#include "platform/text.hpp"
#include "platform/windows/program_file.hpp"
#include "platform/windows/system_message.hpp"
#include "platform/windows/system_programs.hpp"

namespace platform {
namespace {

// Module paths can exceed MAX_PATH; the buffer grows up to the system limit.
constexpr DWORD kFirstPathBufferUnits = MAX_PATH;
constexpr DWORD kLongestPathUnits = 32768;

// file in the folder that get (GetWindowsDirectoryW, GetSystemDirectoryW)
// names; none when it names none.
std::optional<std::wstring> program_in(UINT(WINAPI* get)(LPWSTR, UINT), std::wstring_view file) {
  std::wstring folder(kFirstPathBufferUnits, L'\0');
  UINT got = get(folder.data(), static_cast<UINT>(folder.size()));
  if (got >= folder.size()) {  // too small: got is the size needed
    folder.assign(got, L'\0');
    got = get(folder.data(), static_cast<UINT>(folder.size()));
  }
  if (got == 0 || got >= folder.size()) return std::nullopt;
  folder.resize(got);
  if (folder.back() != L'\\') folder += L'\\';
  return folder.append(file);
}

}  // namespace

std::optional<std::wstring> windows_folder_program(std::wstring_view file) {
  // Not GetWindowsDirectoryW: on a Remote Desktop server that names the
  // user's own Windows folder, which the user can write to.
  return program_in(GetSystemWindowsDirectoryW, file);
}

std::optional<std::wstring> system_folder_program(std::wstring_view file) {
  return program_in(GetSystemDirectoryW, file);
}

std::optional<std::wstring> program_file_path() {
  std::wstring path;
  for (DWORD size = kFirstPathBufferUnits; size <= kLongestPathUnits; size *= 2) {
    path.assign(size, L'\0');
    const DWORD got = GetModuleFileNameW(nullptr, path.data(), size);
    if (got == 0) return std::nullopt;
    if (got < size) {  // otherwise truncated
      path.resize(got);
      return path;
    }
  }
  return std::nullopt;
}

// The C runtime's heap gives whole free pages back; large blocks went back
// when they were freed.
void return_freed_memory() { _heapmin(); }

unsigned processor_count() {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors;
}

// Windows has no call that faults in committed memory without touching it.
void populate_memory(void*, std::size_t) {}

void* reserve_address_space(std::size_t bytes) {
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS);
}

bool commit_memory(void* memory, std::size_t bytes) {
  return VirtualAlloc(memory, bytes, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

void release_address_space(void* memory, std::size_t) { VirtualFree(memory, 0, MEM_RELEASE); }

std::uint64_t physical_memory_bytes() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

std::filesystem::path temp_folder() {
  std::wstring buffer(MAX_PATH + 1, L'\0');
  DWORD got = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  if (got > buffer.size()) {
    buffer.assign(got, L'\0');
    got = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  }
  if (got == 0 || got > buffer.size()) {
    std::error_code ec;
    auto fallback = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path(L"C:\\Windows\\Temp") : fallback;
  }
  buffer.resize(got);
  return std::filesystem::path(buffer);
}

std::optional<std::string> create_folder(const std::filesystem::path& folder) {
  if (CreateDirectoryW(folder.c_str(), nullptr)) return std::nullopt;
  const DWORD err = GetLastError();
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (err == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::nullopt;
  // The system's message, not the C++ runtime's mapping of the code (which
  // calls a missing drive "File name too long" under Wine).
  return system_message(err);
}

std::uint32_t process_id() { return GetCurrentProcessId(); }

void load_libraries_from_system_folder_only() {
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

std::optional<LocalDate> program_file_date() {
  const std::optional<std::wstring> path = program_file_path();
  if (!path) return std::nullopt;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path->c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  FILETIME local{};
  if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local)) return std::nullopt;
  SYSTEMTIME date{};
  if (!FileTimeToSystemTime(&local, &date)) return std::nullopt;
  return LocalDate{date.wYear, date.wMonth, date.wDay};
}

bool is_elevated() { return IsUserAnAdmin() != FALSE; }

}  // namespace platform
