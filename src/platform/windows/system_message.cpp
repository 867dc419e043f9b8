// FormatMessageW, not the C runtime's English strerror: the text Windows
// itself shows, in the language of the user's interface.
#include "platform/windows/system_message.hpp"

#include "platform/text.hpp"

namespace platform {

std::string system_message(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  std::u16string message =
      length ? std::u16string(reinterpret_cast<const char16_t*>(text), length) : std::u16string();
  if (text) LocalFree(text);
  while (!message.empty() &&
         (message.back() == u'\r' || message.back() == u'\n' || message.back() == u' '))
    message.pop_back();
  if (message.empty()) return "Windows error " + std::to_string(error);
  return utf16_to_utf8(message);
}

}  // namespace platform
