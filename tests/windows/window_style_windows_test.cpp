// The interface font candidates as Windows gives them: the WINDIR variable
// read as UTF-16, used unchanged when set (even empty or ending in "\"), and
// "C:\Windows" when it is unset or not valid Unicode.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/window_style.hpp"

namespace {

struct WindirCase {
  const char* what;
  std::optional<std::wstring> value;  // none: unset
  std::string folder;                 // what the candidates start with
};

// The variable as it was, put back when the test ends.
class SavedWindir {
 public:
  SavedWindir() {
    const DWORD size = GetEnvironmentVariableW(L"WINDIR", nullptr, 0);
    if (size > 0) {
      std::wstring value(size, L'\0');
      value.resize(GetEnvironmentVariableW(L"WINDIR", value.data(), size));
      saved_ = value;
    }
  }
  ~SavedWindir() { SetEnvironmentVariableW(L"WINDIR", saved_ ? saved_->c_str() : nullptr); }

 private:
  std::optional<std::wstring> saved_;
};

TEST(WindowStyleWindows, FontCandidatesFollowTheWindirVariable) {
  SavedWindir saved;
  const std::wstring lone_surrogate = std::wstring(L"D:\\W") + wchar_t(0xD800) + L"in";
  const WindirCase cases[] = {
      {"unset", std::nullopt, "C:\\Windows"},
      {"another folder", L"D:\\Win", "D:\\Win"},
      {"a trailing backslash", L"D:\\Win\\", "D:\\Win\\"},
      {"empty", L"", ""},
      {"CJK characters", L"D:\\視窗", "D:\\視窗"},
      {"an unpaired surrogate", lone_surrogate, "C:\\Windows"},
  };
  for (const WindirCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(SetEnvironmentVariableW(L"WINDIR", c.value ? c.value->c_str() : nullptr) ||
                !c.value);
    const std::vector<std::string> expected = {
        c.folder + "\\Fonts\\msjh.ttc", c.folder + "\\Fonts\\msjhl.ttc",
        c.folder + "\\Fonts\\mingliu.ttc", c.folder + "\\Fonts\\msyh.ttc",
        c.folder + "\\Fonts\\simsun.ttc"};
    EXPECT_EQ(platform::interface_font_candidates(), expected);
    EXPECT_EQ(platform::symbol_font_file(), c.folder + "\\Fonts\\seguisym.ttf");
  }
}

}  // namespace
