// Stands in for explorer.exe beside a copy of veloran.exe (a program named
// without a folder is looked for in the starting program's folder first):
// writes the command line exactly as it arrived, as UTF-8, to
// explorer-command-line.txt beside itself, and ends.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/text.hpp"

int main() {
  std::wstring self(32768, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  const std::wstring log =
      self.substr(0, self.find_last_of(L'\\') + 1) + L"explorer-command-line.txt";
  const wchar_t* line = GetCommandLineW();
  std::ofstream out(std::filesystem::path(log), std::ios::binary);
  out << platform::utf16_to_utf8(reinterpret_cast<const char16_t*>(line));
  return out ? 0 : 1;
}
