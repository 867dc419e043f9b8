// The running program's own file, which the title's date and the elevated
// restart both start from.
#pragma once

#include <optional>
#include <string>

namespace platform {

// GetModuleFileNameW of this process, at any length; none when it fails.
std::optional<std::wstring> program_file_path();

}  // namespace platform
