// Commands handed to the desktop: the folder picker, showing an item in the
// file manager, and starting this program again with administrator rights.
// They fail silently: nothing is reported, the caller carries on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/paths.hpp"

namespace platform {

// Asks the user for a folder with the system's picker (modal: returns when it
// closes). None when cancelled, failed or no picker is available.
std::optional<std::string> pick_folder(std::string_view title);

// Shows the item at full_path (as the system names it) selected in the file
// manager; not waited for.
void show_in_file_manager(const NativeString& full_path);

// Starts this program again elevated, scanning scan_path when given (the
// root without trailing separators, as the system names it). True once the
// elevated instance runs (on Linux: once it has shown its window), so that
// this window may close; false when refused, impossible, or when the
// instance ended first.
bool restart_elevated(const std::optional<NativeString>& scan_path);

// In an instance that restart_elevated started: tells the instance that
// started it that this one's window is on screen (call once, after the first
// frame). Does nothing in any other instance.
void report_window_shown();

}  // namespace platform
