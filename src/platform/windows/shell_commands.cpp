// Desktop commands on Windows: the shell's folder picker through COM,
// explorer.exe with a selection, and ShellExecuteW "runas" for the elevated
// restart.
#include "platform/shell_commands.hpp"

#include <windows.h>
#include <shellapi.h>
#include <shobjidl.h>

#include "platform/text.hpp"
#include "platform/windows/program_file.hpp"
#include "platform/windows/system_programs.hpp"

namespace platform {
namespace {

constexpr DWORD kApartmentFlags = COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE;  // 6
// ShellExecuteW returns a value above this when it succeeded.
constexpr INT_PTR kShellExecuteErrorLimit = 32;

std::u16string wide(std::string_view text) { return utf8_to_utf16(text); }

LPCWSTR win(const std::u16string& s) { return reinterpret_cast<LPCWSTR>(s.c_str()); }

// The chosen folder of a dialog that was shown; none when it has none.
std::optional<std::string> dialog_result(IFileOpenDialog* dialog) {
  IShellItem* item = nullptr;
  if (FAILED(dialog->GetResult(&item))) return std::nullopt;
  PWSTR path = nullptr;
  std::optional<std::string> chosen;
  if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
    chosen = utf16_to_utf8(reinterpret_cast<const char16_t*>(path));
    CoTaskMemFree(path);
  }
  item->Release();
  return chosen;
}

}  // namespace

std::optional<std::string> pick_folder(std::string_view title) {
  if (FAILED(CoInitializeEx(nullptr, kApartmentFlags))) return std::nullopt;
  IFileOpenDialog* dialog = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IFileOpenDialog, reinterpret_cast<void**>(&dialog)))) {
    CoUninitialize();
    return std::nullopt;
  }
  std::optional<std::string> chosen;
  const std::u16string title_units = wide(title);
  // Cancelling makes Show fail: nothing chosen, like any other failure.
  if (SUCCEEDED(dialog->SetTitle(win(title_units))) &&
      SUCCEEDED(dialog->SetOptions(FOS_PICKFOLDERS)) && SUCCEEDED(dialog->Show(nullptr))) {
    chosen = dialog_result(dialog);
  }
  dialog->Release();
  CoUninitialize();
  return chosen;
}

void show_in_file_manager(const NativeString& full_path) {
  // The Windows folder's explorer.exe, whatever lies beside this program or
  // in the current folder; its command line still names it without a folder.
  const std::optional<std::wstring> explorer = windows_folder_program(L"explorer.exe");
  if (!explorer) return;
  // One argument, verbatim: the path always between quotes, nothing escaped.
  std::wstring line = L"explorer.exe /select,\"" + full_path + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(explorer->c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

bool restart_elevated(const std::optional<NativeString>& scan_path) {
  // An elevated program starts in the system folder: the root goes over whole.
  const std::wstring parameters =
      scan_path
          ? L"--scan \"" + native_from_text(absolute_root(text_from_native(*scan_path))) + L"\""
          : std::wstring();
  const std::optional<std::wstring> program = program_file_path();
  if (!program) return false;
  // The program's path goes through text like every other string.
  const std::u16string file =
      wide(utf16_to_utf8({reinterpret_cast<const char16_t*>(program->data()), program->size()}));
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"runas", win(file), parameters.c_str(), nullptr, SW_SHOWNORMAL));
  return result > kShellExecuteErrorLimit;
}

// ShellExecuteW's success is the whole handshake on Windows.
void report_window_shown() {}

}  // namespace platform
