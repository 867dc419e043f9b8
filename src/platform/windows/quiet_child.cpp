// CreateProcessW with an attribute list that names the one handle to inherit.
#include "platform/windows/quiet_child.hpp"

#include <vector>

namespace platform {
namespace {

// The null device, inheritable, for a child's standard streams.
HANDLE open_null_device() {
  // bInheritHandle TRUE makes the handle inheritable, which the handle list attribute requires of
  // every handle it names.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inherit, OPEN_EXISTING, 0, nullptr);
}

// An attribute list holding only the handle list [*handle]; empty on failure.
std::vector<unsigned char> handle_list_attribute(HANDLE* handle) {
  SIZE_T size = 0;
  // This call only reports the size needed for one attribute; it fails by design, so its result is
  // not checked.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> memory(size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(memory.data());
  // A size of 0 leaves the vector empty, so the empty result also stands for this failure.
  if (size == 0 || !InitializeProcThreadAttributeList(list, 1, 0, &size)) return {};
  // The list keeps the pointer, not the handle, so *handle must outlive CreateProcessW; the
  // caller's null_device does.
  if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handle,
                                 sizeof *handle, nullptr, nullptr)) {
    DeleteProcThreadAttributeList(list);
    return {};
  }
  return memory;
}

}  // namespace

std::optional<DWORD> run_with_null_streams(const std::wstring& program, std::wstring command_line) {
  HANDLE null_device = open_null_device();
  if (null_device == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<unsigned char> attributes = handle_list_attribute(&null_device);
  if (attributes.empty()) {
    CloseHandle(null_device);
    return std::nullopt;
  }
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = null_device;
  startup.StartupInfo.hStdOutput = null_device;
  startup.StartupInfo.hStdError = null_device;
  startup.lpAttributeList = list;
  PROCESS_INFORMATION process{};
  // Inheritance must be on (TRUE) for the list to pass anything; the list then limits it to
  // null_device alone.
  const BOOL started = CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                      CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr,
                                      nullptr, &startup.StartupInfo, &process);
  // Once CreateProcessW returns, the child holds its own copy, so the list and this handle are
  // released whether it started or not.
  DeleteProcThreadAttributeList(list);
  CloseHandle(null_device);
  if (!started) return std::nullopt;
  CloseHandle(process.hThread);
  // Waits without a limit: a child that never ends blocks the caller.
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 0;
  const BOOL known = GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hProcess);
  // The child did run, but an unknown exit code still gives none.
  if (!known) return std::nullopt;
  return exit_code;
}

}  // namespace platform
