// A Windows console shows CJK text only when it is written as UTF-16.
// veloran.exe is a windowed program: it gets no console of its own, so the
// self-test writes to the handles it was given or to its parent's console.
#include "platform/console.hpp"

#include <windows.h>

#include <cstdio>

#include "platform/text.hpp"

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

}  // namespace

bool write_to_console(std::string_view utf8_text) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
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

void attach_report_output() {
  if (usable(GetStdHandle(STD_OUTPUT_HANDLE)) && usable(GetStdHandle(STD_ERROR_HANDLE))) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  bind_to_console(stdout, STD_OUTPUT_HANDLE);
  bind_to_console(stderr, STD_ERROR_HANDLE);
}

}  // namespace platform
