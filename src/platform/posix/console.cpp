// A POSIX terminal takes UTF-8 bytes as they are: nothing to convert.
#include "platform/console.hpp"

namespace platform {

bool write_to_console(std::string_view) { return false; }

void attach_report_output() {}

}  // namespace platform
