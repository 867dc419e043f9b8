// Real Windows processes for the suites: a program started with CreateProcessW
// on a command line given verbatim, optionally with a changed environment,
// its standard output and error collected.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wintest {

struct ChildRun {
  DWORD exit_code = 0;
  std::string out;  // standard output, as bytes
  std::string err;  // standard error, as bytes
};

// program (a path) with the command line as it stands; env replaces or adds
// variables (names compared without case). None when it could not be started
// or did not end within a minute.
std::optional<ChildRun> run_child(
    const std::wstring& program, std::wstring line,
    const std::vector<std::pair<std::wstring, std::wstring>>& env = {});

// A program beside the suite's own executable.
std::wstring beside_this_program(const std::wstring& file);

}  // namespace wintest
