// Windows command lines: the C runtime's splitting rules, and quoting that
// survives them (the folder link of the self-test is made through "cmd").
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line_cases.hpp"
#include "platform/command_line.hpp"
#include "platform/text.hpp"

namespace {

using platform::utf16_to_utf8;
using platform::utf8_to_utf16;
using testcases::kSplitCases;
using testcases::SplitCase;

std::vector<std::string> split(std::string_view line) {
  std::vector<std::string> out;
  for (const std::u16string& arg : platform::split_windows_command_line(utf8_to_utf16(line)))
    out.push_back(utf16_to_utf8(arg));
  return out;
}

TEST(SplitWindowsCommandLine, FollowsTheCRuntimeRules) {
  for (const SplitCase& c : kSplitCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(split(c.line), c.args) << "line: " << c.line;
  }
}

TEST(SplitWindowsCommandLine, UnpairedSurrogateStaysInItsArgument) {
  const std::u16string line = u"v a\xD800z b";
  const auto args = platform::split_windows_command_line(line);
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0], std::u16string(u"a\xD800z"));
}

struct QuoteCase {
  const char* argument;
  const char* quoted;
};

const QuoteCase kQuoteCases[] = {
    {"plain", "plain"},
    {R"(C:\dir\file)", R"(C:\dir\file)"},
    {"", R"("")"},
    {R"(C:\Program Files\x)", R"("C:\Program Files\x")"},
    {"tab\there", "\"tab\there\""},
    {R"(C:\my dir\)", R"("C:\my dir\\")"},
    {R"(say "hi")", R"("say \"hi\"")"},
    {R"(a\"b)", R"("a\\\"b")"},
    {R"(a\\b c)", R"("a\\b c")"},
};

TEST(QuoteWindowsArgument, QuotesOnlyWhatNeedsIt) {
  for (const QuoteCase& c : kQuoteCases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(utf16_to_utf8(platform::quote_windows_argument(utf8_to_utf16(c.argument))), c.quoted);
  }
}

TEST(QuoteWindowsArgument, EveryArgumentSplitsBackWhole) {
  std::vector<std::u16string> args;
  for (const QuoteCase& c : kQuoteCases) args.push_back(utf8_to_utf16(c.argument));
  args.push_back(u"\\\\server\\share\\");
  args.push_back(u"\"");
  args.push_back(u"\\\"\\\\\"");
  args.push_back(u"三 空白,逗號.bin");
  const std::u16string line =
      platform::join_windows_command_line(u"C:\\Program Files\\x.exe", args);
  EXPECT_EQ(platform::split_windows_command_line(line), args) << utf16_to_utf8(line);
}

TEST(JoinWindowsCommandLine, MakesTheFolderLinkCommand) {
  const std::u16string line = platform::join_windows_command_line(
      u"cmd", {u"/c", u"mklink", u"/J", u"C:\\Users\\A B\\Temp\\t\\link_to_a",
               u"C:\\Users\\A B\\Temp\\t\\a"});
  EXPECT_EQ(utf16_to_utf8(line),
            R"(cmd /c mklink /J "C:\Users\A B\Temp\t\link_to_a" "C:\Users\A B\Temp\t\a")");
}

}  // namespace
