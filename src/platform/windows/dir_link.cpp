// Folder links on Windows: a junction made by the command interpreter's
// "mklink /J" (which needs no privilege, unlike a directory symbolic link),
// removed with RemoveDirectoryW, which takes the link and leaves its target.
// A junction counts as made only once it is there: Wine's mklink exits 0
// without making one.
#include "platform/dir_link.hpp"

#include <windows.h>

#include "platform/command_line.hpp"
#include "platform/windows/system_programs.hpp"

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

bool is_reparse_point(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

bool make_dir_link(const std::filesystem::path& link, const std::filesystem::path& target) {
  // The system folder's cmd.exe, not one beside this program or in the
  // current folder; the command line names it as "cmd".
  const std::optional<std::wstring> cmd = system_folder_program(L"cmd.exe");
  if (!cmd) return false;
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
      CreateProcessW(cmd->c_str(), reinterpret_cast<LPWSTR>(line.data()), nullptr, nullptr, TRUE,
                     CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
  CloseHandle(null_device);
  if (!started) return false;
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 1;
  const BOOL known = GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hProcess);
  return known && exit_code == 0 && is_reparse_point(link);
}

void remove_dir_link(const std::filesystem::path& link) { RemoveDirectoryW(link.c_str()); }

}  // namespace platform
