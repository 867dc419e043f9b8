// A program run with the null device's streams (the self-test's cmd) gets no
// other handle of this process, inheritable or not; the probe that tells is
// checked against a start that hands every inheritable handle over.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "child_process_windows.hpp"
#include "platform/windows/quiet_child.hpp"

namespace {

constexpr DWORD kNotInherited = 0, kInherited = 1;

TEST(QuietChildWindows, InheritsOnlyTheNullDevice) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE event = CreateEventW(&inheritable, TRUE, TRUE, nullptr);
  ASSERT_NE(event, nullptr);
  const std::wstring probe = wintest::beside_this_program(L"inherited_handle_probe.exe");
  const std::wstring line =
      L"inherited_handle_probe " + std::to_wstring(reinterpret_cast<std::uintptr_t>(event));

  const std::optional<wintest::ChildRun> everything = wintest::run_child(probe, line);
  ASSERT_TRUE(everything) << "the probe did not run";
  EXPECT_EQ(everything->exit_code, kInherited) << "the probe cannot tell an inherited handle";

  const std::optional<DWORD> quiet = platform::run_with_null_streams(probe, line);
  ASSERT_TRUE(quiet) << "not started, error " << GetLastError();
  EXPECT_EQ(*quiet, kNotInherited) << "the inheritable event reached the child";
  CloseHandle(event);
}

}  // namespace
