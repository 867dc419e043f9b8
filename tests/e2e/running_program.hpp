// A program that keeps running while the test works with it (a window the
// test clicks in): started with an argument vector, never through a shell,
// its output going to a file, and stopped and reaped at the latest when the
// object goes.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

class RunningProgram {
 public:
  // Starts argv (argv[0] is the program's path) in this process's
  // environment with each name=value of env set or replaced; standard output
  // and error both go to log.
  RunningProgram(const std::vector<std::string>& argv,
                 const std::vector<std::pair<std::string, std::string>>& env,
                 const std::filesystem::path& log);
  ~RunningProgram();  // stops the program if it still runs
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool started() const { return pid_ > 0; }
  const std::string& error() const { return error_; }  // why it did not start
  int pid() const { return pid_; }

  // True while the program has not ended; reaps it once it has.
  bool running();

  // Asks the program to end (SIGTERM), waits up to grace, then kills it.
  // True when it ended within grace. Afterwards it is reaped either way.
  bool stop(std::chrono::milliseconds grace);

  // The wait status once the program has ended (see waitpid).
  int wait_status() const { return status_; }

 private:
  int pid_ = 0;
  bool ended_ = false;
  int status_ = 0;
  std::string error_;
};

}  // namespace e2e
