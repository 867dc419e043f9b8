// A Windows console shows CJK text only when it is written as UTF-16.
#include "platform/console.hpp"

#include <windows.h>

#include "platform/text.hpp"

namespace platform {

bool write_to_console(std::string_view utf8_text) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (out == nullptr || out == INVALID_HANDLE_VALUE || !GetConsoleMode(out, &mode)) return false;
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

}  // namespace platform
