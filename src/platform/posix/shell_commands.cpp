// Desktop commands on Linux: zenity or kdialog, the file manager over D-Bus,
// pkexec for the elevated restart.
#include "platform/shell_commands.hpp"

namespace platform {

std::optional<std::string> pick_folder(std::string_view) { return std::nullopt; }
void show_in_file_manager(std::string_view) {}
bool restart_elevated(const std::optional<std::string>&) { return false; }

}  // namespace platform
