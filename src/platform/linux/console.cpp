// A Linux terminal takes UTF-8 bytes as they are: nothing to convert.
#include "platform/console.hpp"

#include <cstdio>

namespace platform {

bool write_to_console(std::string_view) { return false; }

void attach_report_output() {}

void report_failure(std::string_view line, bool) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace platform
