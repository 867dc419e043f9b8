// Stands in for a program that veloran.exe starts (explorer.exe, cmd.exe),
// planted where Windows would find it first if the program were named
// without a folder: beside veloran.exe or in the current folder. Writes the
// command line exactly as it arrived, as UTF-8, to "{name}-command-line.txt"
// beside itself ({name} being its own file name without ".exe"), and ends.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/text.hpp"

int main() {
  std::wstring self(32768, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  const std::filesystem::path program(self);
  const std::filesystem::path log =
      program.parent_path() / (program.stem().wstring() + L"-command-line.txt");
  const wchar_t* line = GetCommandLineW();
  std::ofstream out(log, std::ios::binary);
  out << platform::utf16_to_utf8(reinterpret_cast<const char16_t*>(line));
  return out ? 0 : 1;
}
