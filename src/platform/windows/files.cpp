// Windows: CreateFileW, WriteFile, FlushFileBuffers and MoveFileExW on the
// path as UTF-16, in the long-path form where it needs one; errors through
// GetLastError and FormatMessageW.
#include "platform/files.hpp"

#include <windows.h>

#include "platform/text.hpp"
#include "platform/windows/full_path.hpp"
#include "platform/windows/system_message.hpp"

namespace platform {
namespace {

// WriteFile takes a DWORD count: larger buffers go in pieces.
constexpr std::size_t kLargestWrite = 1u << 30;

// The path as the file calls take it (long-path prefix when it needs one).
std::wstring system_path(std::string_view utf8) {
  const std::u16string units = long_file_path(utf8_to_utf16(utf8), full_path_name);
  return std::wstring(units.begin(), units.end());
}

std::string last_error_text() { return system_message(GetLastError()); }

HANDLE handle_of(const OutputFile& file) { return reinterpret_cast<HANDLE>(file.handle); }

// A folder that refuses new files may still hold a file that can be
// written: it is written in place, emptied first.
std::optional<std::string> write_in_place(OutputFile& file) {
  const HANDLE handle = CreateFileW(system_path(file.target).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ, nullptr, TRUNCATE_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return last_error_text();
  file.handle = reinterpret_cast<std::intptr_t>(handle);
  file.in_place = true;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> open_output_file(std::string_view path, OutputFile& file) {
  file = OutputFile{};
  file.target = std::string(path);
  file.replaced = file.target;
  // What is there already: a disk file is replaced whole; a device, a pipe
  // or a console is written to directly. A folder, a file that may not be
  // written or a missing folder fail here with the system's words.
  const HANDLE existing =
      CreateFileW(system_path(file.target).c_str(), GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  const bool exists = existing != INVALID_HANDLE_VALUE;
  if (!exists) {
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return last_error_text();
  } else if (GetFileType(existing) != FILE_TYPE_DISK) {
    file.handle = reinterpret_cast<std::intptr_t>(existing);
    return std::nullopt;
  } else {
    CloseHandle(existing);
  }
  DWORD error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    std::string name = temporary_file_name(file.target);
    const HANDLE created = CreateFileW(system_path(name).c_str(), GENERIC_WRITE, 0, nullptr,
                                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    error = GetLastError();
    if (created == INVALID_HANDLE_VALUE && error == ERROR_FILE_EXISTS) continue;
    if (created == INVALID_HANDLE_VALUE) break;
    file.handle = reinterpret_cast<std::intptr_t>(created);
    file.temporary = std::move(name);
    return std::nullopt;
  }
  if (exists && error == ERROR_ACCESS_DENIED) return write_in_place(file);
  return system_message(error);
}

std::optional<std::string> write_output_file(OutputFile& file, const std::uint8_t* data,
                                             std::size_t size) {
  while (size > 0) {
    DWORD written = 0;
    const DWORD piece = static_cast<DWORD>(size < kLargestWrite ? size : kLargestWrite);
    if (!WriteFile(handle_of(file), data, piece, &written, nullptr)) return last_error_text();
    if (written == 0) return system_message(ERROR_WRITE_FAULT);
    data += written;
    size -= written;
  }
  return std::nullopt;
}

std::optional<std::string> commit_output_file(OutputFile& file) {
  std::optional<std::string> error;
  const bool on_disk = !file.temporary.empty() || file.in_place;
  if (on_disk && !FlushFileBuffers(handle_of(file))) error = last_error_text();
  const HANDLE handle = handle_of(file);
  file.handle = -1;
  if (!CloseHandle(handle) && !error) error = last_error_text();
  if (!error && !file.temporary.empty()) {
    if (!MoveFileExW(system_path(file.temporary).c_str(), system_path(file.replaced).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      error = last_error_text();
    else
      file.temporary.clear();
  }
  if (error) discard_output_file(file);
  return error;
}

void discard_output_file(OutputFile& file) {
  if (file.handle != -1) CloseHandle(handle_of(file));
  file.handle = -1;
  if (!file.temporary.empty()) DeleteFileW(system_path(file.temporary).c_str());
  file.temporary.clear();
}

}  // namespace platform
