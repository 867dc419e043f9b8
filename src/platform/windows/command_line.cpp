// This process's arguments: the command line Windows keeps for it, split as
// the C runtime would.
#include "platform/command_line.hpp"

#include <windows.h>

#include "platform/text.hpp"

namespace platform {

std::vector<std::string> command_line_arguments() {
  const wchar_t* line = GetCommandLineW();
  std::vector<std::string> args;
  if (line == nullptr) return args;
  for (const std::u16string& arg :
       split_windows_command_line(reinterpret_cast<const char16_t*>(line)))
    args.push_back(utf16_to_utf8(arg));
  return args;
}

}  // namespace platform
