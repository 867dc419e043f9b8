// Running a program to its end with nothing of this process but the null
// device: its standard streams go there, and of this process's inheritable
// handles it gets only that one (the handle list of STARTUPINFOEXW), however
// many other threads or libraries have made inheritable.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace platform {

// Starts program (a full path) with command_line, waits for it to end and
// gives its exit code; none when it could not be started.
std::optional<DWORD> run_with_null_streams(const std::wstring& program, std::wstring command_line);

}  // namespace platform
