// The command line as a real Windows process receives it: each line of the
// splitting table is handed to CreateProcessW verbatim, and the child reads
// it back through GetCommandLineW the way veloran.exe does.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "child_process_windows.hpp"
#include "command_line_cases.hpp"
#include "platform/command_line.hpp"
#include "platform/text.hpp"

namespace {

std::wstring echo_program() { return wintest::beside_this_program(L"command_line_echo.exe"); }

// The child's standard output, or none when it could not be run.
std::optional<std::string> run_echo(const std::wstring& program, std::wstring line) {
  const std::optional<wintest::ChildRun> run = wintest::run_child(program, std::move(line));
  if (!run) return std::nullopt;
  return run->out;
}

// The echo's report: a count, then one hexadecimal line per argument.
std::vector<std::string> parse_echo(const std::string& report) {
  std::istringstream in(report);
  std::size_t count = 0;
  in >> count;
  std::string line;
  std::getline(in, line);
  std::vector<std::string> args;
  for (std::size_t i = 0; i < count && std::getline(in, line); ++i) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string arg;
    for (std::size_t k = 0; k + 1 < line.size(); k += 2)
      arg.push_back(static_cast<char>(std::stoi(line.substr(k, 2), nullptr, 16)));
    args.push_back(arg);
  }
  return args;
}

TEST(CommandLineWindows, EveryLineOfTheTableReachesTheProgramAsSplit) {
  const std::wstring program = echo_program();
  ASSERT_NE(GetFileAttributesW(program.c_str()), INVALID_FILE_ATTRIBUTES);
  for (const testcases::SplitCase& c : testcases::kSplitCases) {
    SCOPED_TRACE(c.what);
    const std::u16string units = platform::utf8_to_utf16(c.line);
    const std::optional<std::string> report =
        run_echo(program, std::wstring(units.begin(), units.end()));
    ASSERT_TRUE(report.has_value()) << "error " << GetLastError();
    EXPECT_EQ(parse_echo(*report), c.args) << "line: " << c.line;
  }
}

TEST(CommandLineWindows, AgreesWithTheCRuntimeOnThisProcess) {
  // The C runtime split this process's own line into __argv (ANSI; the line
  // CTest gives is ASCII).
  std::vector<std::string> runtime;
  for (int i = 1; i < __argc; ++i) runtime.push_back(__argv[i]);
  ASSERT_FALSE(runtime.empty());
  EXPECT_EQ(platform::command_line_arguments(), runtime);
}

}  // namespace
