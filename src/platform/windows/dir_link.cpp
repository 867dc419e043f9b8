// Folder links on Windows: a junction made by the command interpreter's
// "mklink /J" (which needs no privilege, unlike a directory symbolic link),
// removed with RemoveDirectoryW, which takes the link and leaves its target.
#include "platform/dir_link.hpp"

#include <windows.h>

#include "platform/command_line.hpp"

namespace platform {
namespace {

std::u16string units(const std::filesystem::path& p) {
  const std::wstring& s = p.native();
  return {reinterpret_cast<const char16_t*>(s.data()), s.size()};
}

// The null device, inheritable, for a child's standard streams.
HANDLE open_null_device() {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inherit, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

bool make_dir_link(const std::filesystem::path& link, const std::filesystem::path& target) {
  std::u16string line =
      join_windows_command_line(u"cmd", {u"/c", u"mklink", u"/J", units(link), units(target)});
  // What mklink prints is not shown: its streams go to the null device.
  const HANDLE null_device = open_null_device();
  if (null_device == INVALID_HANDLE_VALUE) return false;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null_device;
  startup.hStdOutput = null_device;
  startup.hStdError = null_device;
  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessW(nullptr, reinterpret_cast<LPWSTR>(line.data()), nullptr, nullptr, TRUE,
                     CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
  CloseHandle(null_device);
  if (!started) return false;
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 1;
  const BOOL known = GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hProcess);
  return known && exit_code == 0;
}

void remove_dir_link(const std::filesystem::path& link) { RemoveDirectoryW(link.c_str()); }

}  // namespace platform
