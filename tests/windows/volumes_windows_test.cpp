// The drive list of the machine the suite runs on.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "platform/volumes.hpp"
#include "scan/scan.hpp"

namespace {

// The expected letter order depends on every root having the form "X:\", which the loop checks
// before the sort is tested.
TEST(ListVolumesWindows, DrivesInLetterOrderWithSpaceAndALabel) {
  const std::vector<scan::Drive> volumes = scan::list_drives();
  ASSERT_FALSE(volumes.empty());
  // Bit 0 of this mask stands for A, bit 1 for B, and so on.
  const DWORD letters = GetLogicalDrives();
  for (const scan::Drive& v : volumes) {
    SCOPED_TRACE(v.root);
    ASSERT_EQ(v.root.size(), 3u);
    EXPECT_TRUE(v.root[0] >= 'A' && v.root[0] <= 'Z');
    EXPECT_EQ(v.root.substr(1), ":\\");
    // For the root "C:\", 'C' - 'A' is 2, so bit 2 (value 4) must be set.
    EXPECT_TRUE(letters & (DWORD{1} << (v.root[0] - 'A'))) << "not a logical drive";
    EXPECT_GT(v.total_bytes, 0u);
    // Free space may equal the total but never exceed it.
    EXPECT_LE(v.free_bytes, v.total_bytes);
    EXPECT_FALSE(v.label.empty());
  }
  // Because every root ends in ":\", comparing the strings compares the letters alone.
  EXPECT_TRUE(std::is_sorted(volumes.begin(), volumes.end(),
                             [](const auto& a, const auto& b) { return a.root < b.root; }));
}

TEST(ListVolumesWindows, TheSystemDriveIsListedWithItsSpace) {
  wchar_t windows[MAX_PATH] = {};
  // A result of 0 means failure; more than 2 characters means the path holds at least a drive
  // letter, a colon and more.
  ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 2u);
  // The wide drive letter is narrowed to a char.
  const std::string root{static_cast<char>(windows[0]), ':', '\\'};
  const std::vector<platform::Volume> volumes = platform::list_volumes();
  const auto found = std::find_if(volumes.begin(), volumes.end(),
                                  [&](const platform::Volume& v) { return v.root == root; });
  ASSERT_NE(found, volumes.end()) << root;
  ULARGE_INTEGER available{}, total{}, free_total{};
  const wchar_t wide_root[] = {windows[0], L':', L'\\', L'\0'};
  ASSERT_TRUE(GetDiskFreeSpaceExW(wide_root, &available, &total, &free_total));
  // Only the total is compared, because free space can change between the two calls.
  EXPECT_EQ(found->total_bytes, total.QuadPart);
}

}  // namespace
