// The Windows font candidates: the folder from WINDIR, the default when it is
// unset, and the template applied without touching separators.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/window_style.hpp"

namespace {

struct FontCase {
  const char* what;
  std::optional<std::string> windir;
  const char* first;
  const char* last;
};

// The expected paths show WINDIR joined as given with "\Fonts\" and the file, with no separator
// cleanup: "C:\Windows\" keeps a doubled backslash, and an empty value leaves a path starting at
// "\Fonts".
const FontCase kFontCases[] = {
    {"WINDIR unset", std::nullopt, R"(C:\Windows\Fonts\msjh.ttc)",
     R"(C:\Windows\Fonts\simsun.ttc)"},
    {"WINDIR elsewhere", R"(D:\Win)", R"(D:\Win\Fonts\msjh.ttc)", R"(D:\Win\Fonts\simsun.ttc)"},
    {"a trailing backslash stays", R"(C:\Windows\)", R"(C:\Windows\\Fonts\msjh.ttc)",
     R"(C:\Windows\\Fonts\simsun.ttc)"},
    {"an empty value is used as it is", "", R"(\Fonts\msjh.ttc)", R"(\Fonts\simsun.ttc)"},
};

TEST(WindowsFontPaths, FolderThenFontsThenFile) {
  for (const FontCase& c : kFontCases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> paths = platform::windows_font_paths(c.windir);
    // ASSERT rather than EXPECT, so that front and back are never read from a list of the wrong
    // length.
    ASSERT_EQ(paths.size(), 5u);
    EXPECT_EQ(paths.front(), c.first);
    EXPECT_EQ(paths.back(), c.last);
  }
}

// With WINDIR unset the folder is C:\Windows; this fixes the full order of all five candidates, of
// which the test above checks only the ends.
TEST(WindowsFontPaths, CandidatesInTheirOrder) {
  const std::vector<std::string> expected = {
      R"(C:\Windows\Fonts\msjh.ttc)", R"(C:\Windows\Fonts\msjhl.ttc)",
      R"(C:\Windows\Fonts\mingliu.ttc)", R"(C:\Windows\Fonts\msyh.ttc)",
      R"(C:\Windows\Fonts\simsun.ttc)"};
  EXPECT_EQ(platform::windows_font_paths(std::nullopt), expected);
}

}  // namespace
