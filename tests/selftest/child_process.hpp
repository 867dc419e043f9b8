// Running a program as a child process, with an argument vector (no shell),
// capturing its output and exit status.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace selftest_tests {

struct ChildRun {
  int exit_code = -1;  // -1 when it did not exit normally (or could not start)
  std::string out;     // standard output
  std::string err;     // standard error
  int pid = 0;
};

// Runs program with args (argv[0] is program itself) in this process's
// environment, with each name=value of env_overrides set or replaced.
ChildRun run_child(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::pair<std::string, std::string>>& env_overrides);

}  // namespace selftest_tests
