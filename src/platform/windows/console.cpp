// A Windows console shows CJK text only when it is written as UTF-16.
// veloran.exe is a windowed program: it gets no console of its own, so the
// self-test and a failed start write to the handles it was given or to its
// parent's console; a start from Explorer has neither and gets a message box.
#include "platform/console.hpp"

#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/text.hpp"
#include "veloran_version.h"

namespace platform {
namespace {

bool usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// The C runtime's stream on the console's output, and the system's handle behind it.
void bind_to_console(FILE* stream, DWORD which) {
  if (usable(GetStdHandle(which))) return;
  if (_wfreopen(L"CONOUT$", L"w", stream) == nullptr) return;
  SetStdHandle(which,
               CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
}

// The text as wide characters on the console behind handle; false when it is none.
bool write_wide(HANDLE out, std::string_view utf8_text) {
  DWORD mode = 0;
  if (!usable(out) || !GetConsoleMode(out, &mode)) return false;
  const std::u16string wide = utf8_to_utf16(utf8_text);
  const auto* units = reinterpret_cast<const wchar_t*>(wide.data());
  DWORD left = static_cast<DWORD>(wide.size());
  while (left > 0) {
    DWORD written = 0;
    if (!WriteConsoleW(out, units, left, &written, nullptr) || written == 0) break;
    units += written;
    left -= written;
  }
  return true;
}

}  // namespace

bool write_to_console(std::string_view utf8_text) {
  return write_wide(GetStdHandle(STD_OUTPUT_HANDLE), utf8_text);
}

void attach_report_output() {
  if (usable(GetStdHandle(STD_OUTPUT_HANDLE)) && usable(GetStdHandle(STD_ERROR_HANDLE))) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  bind_to_console(stdout, STD_OUTPUT_HANDLE);
  bind_to_console(stderr, STD_ERROR_HANDLE);
}

void report_failure(std::string_view line, bool may_wait) {
  attach_report_output();
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  const std::string text = std::string(line) + "\n";
  if (write_wide(err, text)) return;
  DWORD written = 0;
  if (usable(err) &&
      WriteFile(err, text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
    return;
  if (!may_wait) return;
  const std::u16string wide = utf8_to_utf16(line);
  const std::u16string caption = utf8_to_utf16(VELORAN_PROGRAM_NAME);
  MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(wide.c_str()),
              reinterpret_cast<const wchar_t*>(caption.c_str()), MB_OK | MB_ICONERROR);
}

}  // namespace platform
