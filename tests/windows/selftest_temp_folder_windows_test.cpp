// veloran.exe --selftest with a temporary folder that does not exist: it
// stops before any check with exit code 255 and the system's own error text
// on its report and its error output, and makes nothing on the way (neither
// the folder nor its ancestors).
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

#include "child_process_windows.hpp"
#include "platform/dir_link.hpp"
#include "platform/text.hpp"

namespace {

constexpr DWORD kSetupFailedExitCode = 255;

std::string system_message(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  std::u16string message(reinterpret_cast<const char16_t*>(text), length);
  LocalFree(text);
  while (!message.empty() &&
         (message.back() == u'\r' || message.back() == u'\n' || message.back() == u' '))
    message.pop_back();
  return platform::utf16_to_utf8(message);
}

bool exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The first drive letter from Q on that names no drive.
std::wstring unused_drive() {
  const DWORD drives = GetLogicalDrives();
  for (wchar_t letter = L'Q'; letter <= L'Z'; ++letter)
    if (!(drives & (1u << (letter - L'A')))) return std::wstring(1, letter) + L":";
  return L"";
}

struct MissingCase {
  const char* what;
  std::wstring top;   // the first missing folder (or the missing drive)
  std::wstring temp;  // TMP and TEMP
};

std::optional<wintest::ChildRun> selftest_with_temp(const std::wstring& temp) {
  return wintest::run_child(wintest::beside_this_program(L"veloran.exe"), L"veloran.exe --selftest",
                            {{L"TMP", temp}, {L"TEMP", temp}});
}

TEST(SelftestTempFolderWindows, AMissingFolderStopsTheRunWithTheSystemsErrorAndMakesNothing) {
  const std::wstring pid = std::to_wstring(GetCurrentProcessId());
  const std::wstring drive = unused_drive();
  ASSERT_FALSE(drive.empty()) << "every drive letter from Q on is taken";
  const MissingCase cases[] = {
      {"missing folders on C:", L"C:\\veloran-missing-" + pid,
       L"C:\\veloran-missing-" + pid + L"\\deeper"},
      {"a missing drive", drive + L"\\", drive + L"\\veloran-temp"},
  };
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(exists(c.top));
    const std::optional<wintest::ChildRun> run = selftest_with_temp(c.temp);
    ASSERT_TRUE(run) << "veloran.exe did not run, error " << GetLastError();
    EXPECT_EQ(run->exit_code, kSetupFailedExitCode) << run->out << run->err;
    // One line on the report saying why, and no check line.
    EXPECT_EQ(run->out.find('\n'), run->out.size() - 1) << run->out;
    EXPECT_NE(run->out.find(system_message(ERROR_PATH_NOT_FOUND)), std::string::npos) << run->out;
    EXPECT_NE(run->err.find(system_message(ERROR_PATH_NOT_FOUND)), std::string::npos) << run->err;
    EXPECT_EQ(run->err.find("File name too long"), std::string::npos) << run->err;
    EXPECT_FALSE(exists(c.top)) << "the missing folder was made";
  }
}

// Whether this system makes junctions (Wine's mklink /J makes none, and the
// self-test's junction check then fails alone).
bool makes_junctions(const std::wstring& folder) {
  const std::filesystem::path target = folder + L"\\target", link = folder + L"\\link";
  CreateDirectoryW(target.c_str(), nullptr);
  const bool made = platform::make_dir_link(link, target) == platform::DirLinkResult::Made;
  platform::remove_dir_link(link);
  RemoveDirectoryW(target.c_str());
  return made;
}

TEST(SelftestTempFolderWindows, AnExistingFolderIsUsedAndLeftEmpty) {
  const std::wstring temp = L"C:\\veloran-temp-" + std::to_wstring(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryW(temp.c_str(), nullptr));
  const DWORD expected_failures = makes_junctions(temp) ? 0 : 1;
  const std::optional<wintest::ChildRun> run = selftest_with_temp(temp);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->exit_code, expected_failures) << run->out << run->err;
  // Nothing left inside: the only folder the run made is gone again.
  EXPECT_TRUE(RemoveDirectoryW(temp.c_str())) << "the temporary folder is not empty";
}

// A temporary folder that cmd cannot be handed as it is: nothing is started
// and check 3 says why, the only failed check.
TEST(SelftestTempFolderWindows, APercentSignInTheFolderRunsNoCommandAndCheckThreeSaysWhy) {
  const std::wstring temp = L"C:\\veloran-temp-" + std::to_wstring(GetCurrentProcessId()) +
                            L"-100%OS%";
  ASSERT_TRUE(CreateDirectoryW(temp.c_str(), nullptr));
  const std::optional<wintest::ChildRun> run = selftest_with_temp(temp);
  RemoveDirectoryW(temp.c_str());
  ASSERT_TRUE(run);
  EXPECT_EQ(run->exit_code, 1u) << run->out << run->err;
  EXPECT_NE(run->out.find("[失敗] 連結點有建立（測試前提）　mklink /J 未執行：暫存資料夾路徑含 "),
            std::string::npos)
      << run->out;
}

}  // namespace
