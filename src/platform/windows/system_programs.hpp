// Programs of Windows itself, named by their full path. Started by a bare
// name, CreateProcessW would look in this program's folder and the current
// folder before the Windows folder, and run whatever was planted there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// "{Windows folder}\{file}" (GetSystemWindowsDirectoryW): explorer.exe lives there.
std::optional<std::wstring> windows_folder_program(std::wstring_view file);

// "{system folder}\{file}" (GetSystemDirectoryW): cmd.exe lives there.
std::optional<std::wstring> system_folder_program(std::wstring_view file);

}  // namespace platform
