// Windows command lines: the C runtime's splitting rules, and quoting that
// survives them (the folder link of the self-test is made through "cmd").
#include <gtest/gtest.h>

#include <optional>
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

// Round-trips through UTF-16 so the shared UTF-8 cases can be compared as std::string.
std::vector<std::string> split(std::string_view line) {
  std::vector<std::string> out;
  for (const std::u16string& arg : platform::split_windows_command_line(utf8_to_utf16(line)))
    out.push_back(utf16_to_utf8(arg));
  return out;
}

TEST(SplitWindowsCommandLine, FollowsTheCRuntimeRules) {
  for (const SplitCase& c : kSplitCases) {
    SCOPED_TRACE(c.what);
    // The line is printed as well, since the case name alone does not show its blanks and quotes.
    EXPECT_EQ(split(c.line), c.args) << "line: " << c.line;
  }
}

TEST(SplitWindowsCommandLine, UnpairedSurrogateStaysInItsArgument) {
  // Built in UTF-16 directly, because an unpaired 0xD800 has no UTF-8 form to convert from. v is
  // the program name and drops out, which leaves two arguments.
  const std::u16string line = u"v a\xD800z b";
  const auto args = platform::split_windows_command_line(line);
  ASSERT_EQ(args.size(), 2u);
  // The lone code unit is kept as it is, neither dropped nor replaced, and it does not end the
  // argument.
  EXPECT_EQ(args[0], std::u16string(u"a\xD800z"));
}

struct QuoteCase {
  const char* argument;
  const char* quoted;
};

// Only a blank, a tab, a quote or emptiness forces quoting. Backslashes are doubled only where a
// quote follows them, including the closing quote added after a trailing backslash.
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
  // Extra cases for the round trip: a UNC path ending in a backslash, a lone quote, backslashes
  // around quotes, and non-ASCII text with blanks.
  args.push_back(u"\\\\server\\share\\");
  args.push_back(u"\"");
  args.push_back(u"\\\"\\\\\"");
  args.push_back(u"三 空白,逗號.bin");
  const std::u16string line =
      platform::join_windows_command_line(u"C:\\Program Files\\x.exe", args);
  // Splitting skips the program name, which is quoted here because of its blank, and must give
  // back exactly the listed arguments.
  EXPECT_EQ(platform::split_windows_command_line(line), args) << utf16_to_utf8(line);
}

TEST(JoinWindowsCommandLine, MakesTheFolderLinkCommand) {
  const std::u16string line = platform::join_windows_command_line(
      u"cmd", {u"/c", u"mklink", u"/J", u"C:\\Users\\A B\\Temp\\t\\link_to_a",
               u"C:\\Users\\A B\\Temp\\t\\a"});
  // Only the two paths with a blank are quoted; cmd and the switches pass through unchanged.
  EXPECT_EQ(utf16_to_utf8(line),
            R"(cmd /c mklink /J "C:\Users\A B\Temp\t\link_to_a" "C:\Users\A B\Temp\t\a")");
}

// Whatever cmd would split on stays between quotes: one mklink command, and
// the C runtime's reading of the same line gives back the five arguments.
TEST(JunctionCommandLine, EveryPathIsQuotedSoCmdRunsOneCommand) {
  // The folders hold characters cmd treats as special outside quotes (blanks, &, |, <, >, ^ and
  // parentheses), plus a UNC path and non-ASCII text.
  const char* const folders[] = {
      R"(C:\Users\A B\Temp\t)", R"(C:\R&D\Temp)", R"(C:\a|b<c>d)", R"(C:\x^y (z))",
      R"(C:\&& calc & rem)", R"(\\srv\share\)", "C:\\空白 三",
  };
  for (const char* folder : folders) {
    SCOPED_TRACE(folder);
    const std::u16string link = utf8_to_utf16(std::string(folder) + "\\link_to_a");
    const std::u16string target = utf8_to_utf16(std::string(folder) + "\\a");
    const std::optional<std::u16string> line = platform::junction_command_line(link, target);
    ASSERT_TRUE(line);
    // Both paths are quoted even without a blank, as the UNC case shows.
    EXPECT_EQ(utf16_to_utf8(*line), std::string("cmd /c mklink /J \"") + folder +
                                        "\\link_to_a\" \"" + folder + "\\a\"");
    EXPECT_EQ(platform::split_windows_command_line(*line),
              (std::vector<std::u16string>{u"/c", u"mklink", u"/J", link, target}));
  }
}

// What cmd acts on even between quotes: no command line at all.
TEST(JunctionCommandLine, APathCmdCannotTakeAsItIsGivesNone) {
  const char* const folders[] = {R"(C:\100%)", R"(C:\%TEMP%)", R"(C:\a"&calc&")", R"(C:\wow!)"};
  for (const char* folder : folders) {
    SCOPED_TRACE(folder);
    const std::u16string bad = utf8_to_utf16(std::string(folder) + "\\x");
    // Either path alone is enough to refuse, with the other one plain.
    EXPECT_FALSE(platform::junction_command_line(bad, u"C:\\ok\\a"));
    EXPECT_FALSE(platform::junction_command_line(u"C:\\ok\\link", bad));
  }
}

}  // namespace
