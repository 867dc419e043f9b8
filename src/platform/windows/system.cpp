// Machine and process facts on Windows.
#include "platform/system.hpp"

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "platform/text.hpp"
#include "platform/windows/program_file.hpp"

namespace platform {
namespace {

// Module paths can exceed MAX_PATH; the buffer grows up to the system limit.
constexpr DWORD kFirstPathBufferUnits = MAX_PATH;
constexpr DWORD kLongestPathUnits = 32768;

}  // namespace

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
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, err, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  std::u16string message =
      length ? std::u16string(reinterpret_cast<const char16_t*>(text), length) : std::u16string();
  if (text) LocalFree(text);
  while (!message.empty() &&
         (message.back() == u'\r' || message.back() == u'\n' || message.back() == u' '))
    message.pop_back();
  if (message.empty()) return "Windows error " + std::to_string(err);
  return utf16_to_utf8(message);
}

std::uint32_t process_id() { return GetCurrentProcessId(); }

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
