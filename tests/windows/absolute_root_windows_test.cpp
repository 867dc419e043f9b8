// A scan root made absolute as Windows names it from the working folder
// (GetFullPathNameW), in the long form once it passes MAX_PATH; a drive root
// as the elevated restart hands it over ("C:") stays what it means there.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/paths.hpp"
#include "platform/text.hpp"

namespace {

std::string working_folder() {
  wchar_t buffer[MAX_PATH];
  const DWORD n = GetCurrentDirectoryW(MAX_PATH, buffer);
  return platform::utf16_to_utf8(std::u16string(reinterpret_cast<const char16_t*>(buffer), n));
}

TEST(AbsoluteRootWindows, ARelativeRootGoesBelowTheWorkingFolder) {
  ASSERT_TRUE(SetCurrentDirectoryW(L"C:\\windows"));
  const std::string here = working_folder();
  const std::string deep(300, 'a');
  const struct {
    std::string given;
    std::string absolute;
  } cases[] = {
      {"sub\\dir", here + "\\sub\\dir"},
      {".", here},
      {"-dir", here + "\\-dir"},
      {"D:\\data", "D:\\data"},
      {"C:", "C:"},
      {deep, "\\\\?\\" + here + "\\" + deep},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::absolute_root(c.given), c.absolute) << c.given;
}

}  // namespace
