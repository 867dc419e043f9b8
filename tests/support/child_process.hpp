// Real processes for the tests: a program started with an argument vector
// (never through a shell), its output collected, killed when it runs past
// its time.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct ProgramRun {
  int exit_code = -1;      // -1 when it did not exit normally, could not start or was killed
  bool timed_out = false;  // killed after running past the limit
  std::string out;         // standard output
  std::string err;         // standard error
  double seconds = 0;      // from start to exit
  int pid = 0;             // the process's id, once started
};

// Runs argv (argv[0] is the program's path, or a name looked up on PATH) in
// this process's environment with each name=value of env set or replaced,
// for at most limit.
ProgramRun run_program(const std::vector<std::string>& argv,
                       const std::vector<std::pair<std::string, std::string>>& env,
                       std::chrono::seconds limit);

// The texts as the null-ended pointer array posix_spawn takes; valid while
// texts lives unchanged.
std::vector<char*> argument_pointers(std::vector<std::string>& texts);

// The environment with each name=value of overrides set or replaced, and
// every name in removed left out.
std::vector<std::string> environment_with(
    const std::vector<std::pair<std::string, std::string>>& overrides,
    const std::vector<std::string>& removed = {});

}  // namespace testsupport
