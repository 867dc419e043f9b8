// The system's own words for a Win32 error, in the user's language.
#pragma once

#include <windows.h>

#include <string>

namespace platform {

// FormatMessageW of the error without its trailing line break, as UTF-8;
// "Windows error N" when the system has no text for it.
std::string system_message(DWORD error);

}  // namespace platform
