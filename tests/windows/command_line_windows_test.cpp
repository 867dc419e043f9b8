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

#include "command_line_cases.hpp"
#include "platform/command_line.hpp"
#include "platform/text.hpp"

namespace {

constexpr DWORD kChildTimeoutMs = 60000;

std::wstring echo_program() {
  wchar_t self[MAX_PATH] = {};
  const DWORD got = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, got);
  return path.substr(0, path.find_last_of(L'\\') + 1) + L"command_line_echo.exe";
}

// The child's standard output, or none when it could not be run.
std::optional<std::string> run_echo(const std::wstring& program, std::wstring line) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return std::nullopt;
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = write_end;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  // The program is named apart, so the line may begin with any program name.
  const BOOL started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                      &startup, &process);
  CloseHandle(write_end);
  if (!started) {
    CloseHandle(read_end);
    return std::nullopt;
  }
  std::string out;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0) out.append(buffer, got);
  CloseHandle(read_end);
  WaitForSingleObject(process.hProcess, kChildTimeoutMs);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return out;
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
    const std::optional<std::string> report = run_echo(program, std::wstring(units.begin(), units.end()));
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
