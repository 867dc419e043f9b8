// Stands in for veloran in the tests of the elevated restart from unusual
// program paths, both as the instance that restarts and as the one started.
//
//   restart_probe FOLDER         restarts itself elevated to scan FOLDER;
//                                exit 0 when the new instance reported in
//   restart_probe --scan FOLDER  (as started, VELORAN_READY_FD set) writes
//                                its program file and arguments to
//                                FOLDER/started, then reports its "window"
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/shell_commands.hpp"

int main(int argc, char* argv[]) {
  if (std::getenv("VELORAN_READY_FD")) {
    if (argc != 3) return 2;
    std::ofstream record(std::filesystem::path(argv[2]) / "started", std::ios::binary);
    record << std::filesystem::read_symlink("/proc/self/exe").string() << '\0';
    for (int i = 1; i < argc; ++i) record << argv[i] << '\0';
    record.close();
    platform::report_window_shown();
    return 0;
  }
  if (argc != 2) return 2;
  return platform::restart_elevated(std::string(argv[1])) ? 0 : 1;
}
