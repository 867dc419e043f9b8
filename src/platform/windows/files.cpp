// Windows: CreateFileW, WriteFile, FlushFileBuffers and MoveFileExW on the
// path as UTF-16; errors through GetLastError and FormatMessageW.
#include "platform/files.hpp"

#include <windows.h>

#include "platform/text.hpp"
#include "platform/windows/system_message.hpp"

namespace platform {
namespace {

// Names tried for the temporary file before giving up (each is random).
constexpr int kTemporaryAttempts = 16;
// WriteFile takes a DWORD count: larger buffers go in pieces.
constexpr std::size_t kLargestWrite = 1u << 30;

std::wstring wide(std::string_view utf8) {
  const std::u16string units = utf8_to_utf16(utf8);
  return std::wstring(units.begin(), units.end());
}

std::string last_error_text() { return system_message(GetLastError()); }

HANDLE handle_of(const OutputFile& file) { return reinterpret_cast<HANDLE>(file.handle); }

void close_handle(OutputFile& file) {
  if (file.handle != -1) CloseHandle(handle_of(file));
  file.handle = -1;
}

}  // namespace

std::optional<std::string> open_output_file(std::string_view path, OutputFile& file) {
  file = OutputFile{};
  file.target = std::string(path);
  // What is there already: a disk file is replaced whole; a device, a pipe
  // or a console is written to directly. A folder, a file that may not be
  // written or a missing folder fail here with the system's words.
  const HANDLE existing =
      CreateFileW(wide(file.target).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (existing == INVALID_HANDLE_VALUE) {
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return last_error_text();
  } else if (GetFileType(existing) != FILE_TYPE_DISK) {
    file.handle = reinterpret_cast<std::intptr_t>(existing);
    return std::nullopt;
  } else {
    CloseHandle(existing);
  }
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    std::string name = temporary_file_name(file.target);
    const HANDLE created = CreateFileW(wide(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) continue;
    if (created == INVALID_HANDLE_VALUE) return last_error_text();
    file.handle = reinterpret_cast<std::intptr_t>(created);
    file.temporary = std::move(name);
    return std::nullopt;
  }
  return system_message(ERROR_FILE_EXISTS);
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
  if (!file.temporary.empty() && !FlushFileBuffers(handle_of(file))) error = last_error_text();
  const HANDLE handle = handle_of(file);
  file.handle = -1;
  if (!CloseHandle(handle) && !error) error = last_error_text();
  if (!error && !file.temporary.empty()) {
    if (!MoveFileExW(wide(file.temporary).c_str(), wide(file.target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      error = last_error_text();
    else
      file.temporary.clear();
  }
  if (error) discard_output_file(file);
  return error;
}

void discard_output_file(OutputFile& file) {
  close_handle(file);
  if (!file.temporary.empty()) DeleteFileW(wide(file.temporary).c_str());
  file.temporary.clear();
}

}  // namespace platform
