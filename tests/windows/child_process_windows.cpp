/*
 * Runs a program with CreateProcessW, collecting its standard output and error through two
 * anonymous pipes, optionally under a merged environment. run_child makes the pipes, keeps their
 * read ends out of the child, starts the program, closes its own write ends, drains both pipes at
 * once and only then waits for the process. environment_block builds the block it hands over.
 * beside_this_program resolves a file next to the running executable.
 */
#include "child_process_windows.hpp"

#include <thread>

namespace wintest {
namespace {

// The wait begins only after both pipes have reached end of file; a child still running a minute
// later makes run_child return none.
constexpr DWORD kChildTimeoutMs = 60000;

// Used to compare variable names without case, so an override named "path" replaces "PATH".
std::wstring upper(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(towupper(c));
  return s;
}

// This process's environment with env applied, as a block for CreateProcessW.
std::wstring environment_block(const std::vector<std::pair<std::wstring, std::wstring>>& env) {
  std::wstring block;
  if (wchar_t* strings = GetEnvironmentStringsW()) {
    for (const wchar_t* p = strings; *p; p += wcslen(p) + 1) {
      const std::wstring entry(p);
      const std::size_t eq = entry.find(L'=', 1);  // "=C:=C:\..." entries start with "="
      bool replaced = false;
      for (const auto& [name, value] : env)
        replaced = replaced || upper(entry.substr(0, eq)) == upper(name);
      // An entry whose name matches any override is dropped here, so each overridden name appears
      // once, with its new value added after the loop.
      if (!replaced) block += entry + L'\0';
    }
    FreeEnvironmentStringsW(strings);
  }
  for (const auto& [name, value] : env) block += name + L"=" + value + L'\0';
  // The second NUL after the last entry ends the block.
  block += L'\0';
  return block;
}

std::string read_all(HANDLE pipe) {
  std::string out;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) out.append(buffer, got);
  return out;
}

}  // namespace

std::optional<ChildRun> run_child(const std::wstring& program, std::wstring line,
                                  const std::vector<std::pair<std::wstring, std::wstring>>& env) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE out_read = nullptr, out_write = nullptr, err_read = nullptr, err_write = nullptr;
  if (!CreatePipe(&out_read, &out_write, &inherit, 0)) return std::nullopt;
  if (!CreatePipe(&err_read, &err_write, &inherit, 0)) {
    CloseHandle(out_read);
    CloseHandle(out_write);
    return std::nullopt;
  }
  // Only the write ends are handed to the child; the read ends lose the inherit flag they were
  // created with.
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out_write;
  startup.hStdError = err_write;
  PROCESS_INFORMATION process{};
  // An empty env passes a null block, and the child then gets this process's environment as it is;
  // block must outlive the CreateProcessW call.
  std::wstring block = env.empty() ? std::wstring() : environment_block(env);
  // The program is named apart, so the line may begin with any program name.
  const BOOL started =
      CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                     env.empty() ? 0 : CREATE_UNICODE_ENVIRONMENT,
                     env.empty() ? nullptr : block.data(), nullptr, &startup, &process);
  // After these closes the child holds the only write ends, so read_all ends when the child exits.
  // Without them the reads would never see end of file.
  CloseHandle(out_write);
  CloseHandle(err_write);
  if (!started) {
    CloseHandle(out_read);
    CloseHandle(err_read);
    return std::nullopt;
  }
  ChildRun run;
  // Standard error is drained on its own thread while standard output is read here. Reading one
  // pipe after the other could stall if the child fills the other pipe's buffer.
  std::thread err_reader([&] { run.err = read_all(err_read); });
  run.out = read_all(out_read);
  err_reader.join();
  CloseHandle(out_read);
  CloseHandle(err_read);
  const bool ended = WaitForSingleObject(process.hProcess, kChildTimeoutMs) == WAIT_OBJECT_0;
  GetExitCodeProcess(process.hProcess, &run.exit_code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // The handles are closed first so a timeout still frees them.
  if (!ended) return std::nullopt;
  return run;
}

std::wstring beside_this_program(const std::wstring& file) {
  wchar_t self[MAX_PATH] = {};
  const DWORD got = GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring path(self, got);
  return path.substr(0, path.find_last_of(L'\\') + 1) + file;
}

}  // namespace wintest
