// Reading the command line: value options, the drive fix-up, later-wins, and
// the self-test hand-over wherever "--selftest" stands.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/headless/launch_options.hpp"

namespace {

using layout::ColorMode;
using layout::ViewMode;

// The view and colour mode default to Treemap and Branch, so a case that lists only paths also
// asserts both defaults.
struct OptionsCase {
  const char* what;
  std::vector<std::string> args;
  std::optional<std::string> scan_path;
  std::optional<std::string> shot_path;
  ViewMode view = ViewMode::Treemap;
  ColorMode color_mode = ColorMode::Branch;
};

// Each row is the parse of its args alone; std::nullopt means the option must be absent, while ""
// means it was given empty.
const OptionsCase kOptions[] = {
    {"no arguments", {}, std::nullopt, std::nullopt},
    {"other values unchanged, not trimmed", {"--scan", " /data/ "}, " /data/ ", std::nullopt},
    {"empty value stays empty", {"--scan", ""}, "", std::nullopt},
    {"--scan as last argument", {"--scan"}, std::nullopt, std::nullopt},
    {"--scan takes the next argument whatever it is", {"--scan", "--heat"}, "--heat", std::nullopt},
    {"later --scan wins", {"--scan", "a", "--scan", "b"}, "b", std::nullopt},
    {"last --scan without value keeps the earlier one",
     {"--scan", "a", "--scan"},
     "a",
     std::nullopt},
    {"--shot verbatim, no drive fix-up", {"--shot", "C:"}, std::nullopt, "C:"},
    {"later --shot wins", {"--shot", "a.png", "--shot", "b.png"}, std::nullopt, "b.png"},
    {"--shot as last argument", {"--shot"}, std::nullopt, std::nullopt},
    {"sunburst selects the ring chart",
     {"--view", "sunburst"},
     std::nullopt,
     std::nullopt,
     ViewMode::Ring},
    {"matching is case-sensitive",
     {"--view", "Sunburst"},
     std::nullopt,
     std::nullopt,
     ViewMode::Treemap},
    {"a later --view replaces sunburst",
     {"--view", "sunburst", "--view", "treemap"},
     std::nullopt,
     std::nullopt,
     ViewMode::Treemap},
    {"--view as last argument leaves the view",
     {"--view", "sunburst", "--view"},
     std::nullopt,
     std::nullopt,
     ViewMode::Ring},
    {"--view eats --heat",
     {"--view", "--heat"},
     std::nullopt,
     std::nullopt,
     ViewMode::Treemap,
     ColorMode::Branch},
    {"--heat", {"--heat"}, std::nullopt, std::nullopt, ViewMode::Treemap, ColorMode::Heat},
    {"--heat twice",
     {"--heat", "x", "--heat"},
     std::nullopt,
     std::nullopt,
     ViewMode::Treemap,
     ColorMode::Heat},
    {"nothing resets the colouring",
     {"--heat", "--view", "treemap"},
     std::nullopt,
     std::nullopt,
     ViewMode::Treemap,
     ColorMode::Heat},
    {"an equals sign joins nothing", {"--scan=C:\\"}, std::nullopt, std::nullopt},
    {"options are not abbreviated or case-folded",
     {"--SCAN", "x", "--sc", "y", "-heat"},
     std::nullopt,
     std::nullopt},
    {"all together",
     {"stray", "--shot", "out.png", "--view", "sunburst", "--heat", "--scan", "/e"},
     "/e",
     "out.png",
     ViewMode::Ring,
     ColorMode::Heat},
};

// All four fields are compared for every case, so no option can change as a side effect of
// another.
TEST(LaunchOptions, CollectsTheOptions) {
  for (const OptionsCase& c : kOptions) {
    // A failure is labelled with the case's description.
    SCOPED_TRACE(c.what);
    const app::headless::LaunchOptions o = app::headless::parse_launch_options(c.args);
    EXPECT_EQ(o.scan_path, c.scan_path);
    EXPECT_EQ(o.shot_path, c.shot_path);
    EXPECT_EQ(o.view, c.view);
    EXPECT_EQ(o.color_mode, c.color_mode);
  }
}

// fixed is the exact text expected back from fix_drive_path_windows.
struct DriveCase {
  const char* value;
  const char* fixed;
};

// The Windows rule: only a letter and a colon get the backslash.
const DriveCase kWindowsDrives[] = {
    {"C:", "C:\\"}, {"c:", "c:\\"}, {"A:", "A:\\"}, {"z:", "z:\\"},     {"C:\\", "C:\\"},
    {"C:x", "C:x"}, {"CD", "CD"},   {"1:", "1:"},   {"@:", "@:"},       {"[:", "[:"},
    {"`:", "`:"},   {"{:", "{:"},   {"::", "::"},   {"\xC3:", "\xC3:"}, {"", ""},
};

// Only an ASCII letter followed by a colon gains a backslash. The neighbours of A–Z and a–z in
// ASCII ('@', '[', '`', '{'), a digit, a non-ASCII byte and the empty string all come back
// unchanged.
TEST(LaunchOptions, OnWindowsABareDriveLetterGetsItsBackslash) {
  for (const DriveCase& c : kWindowsDrives) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(app::headless::fix_drive_path_windows(c.value), c.fixed);
  }
}

#ifndef _WIN32
// A name that looks like a drive is a folder like any other on Linux.
TEST(LaunchOptions, OnLinuxADriveLikeValueIsAPlainName) {
  // Here each value reaches scan_path exactly as it was given.
  for (const char* value : {"x:", "C:", "c:", "1:"}) {
    SCOPED_TRACE(value);
    const std::vector<std::string> args = {"--scan", value};
    EXPECT_EQ(app::headless::parse_launch_options(args).scan_path, value);
  }
}
#endif

// has_selftest is asked about the whole argument list at once.
struct SelftestCase {
  std::vector<std::string> args;
  bool selftest = false;
};

// Only an argument exactly equal to "--selftest" counts, even where it follows --shot as that
// option's value; a suffix, another case or a leading space or dash does not.
const SelftestCase kSelftest[] = {
    {{}, false},
    {{"--selftest"}, true},
    {{"--shot", "--selftest"}, true},
    {{"--scan", "C:", "--heat", "--selftest"}, true},
    {{"--selftest", "--scan", "C:"}, true},
    {{"--selftest=1"}, false},
    {{"--SELFTEST"}, false},
    {{"-selftest", " --selftest"}, false},
};

TEST(LaunchOptions, SelftestCountsWhereverItStands) {
  for (const SelftestCase& c : kSelftest) {
    // The argument vector is printed into the trace, since the cases carry no description.
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(app::headless::has_selftest(c.args), c.selftest);
  }
}

// A path that is not valid UTF-8 stays the system's bytes, so that it names
// the very folder (the elevated restart hands over the folder it scanned).
TEST(LaunchOptions, ArgumentsSkipTheProgramNameAndKeepTheirBytes) {
  // argv[0] is the program name; "\xFF" is not valid UTF-8 and must come through unchanged.
  const char* argv[] = {"veloran", "--scan", "caf\xC3\xA9/\xFF"};
  EXPECT_EQ(app::headless::arguments_from_argv(3, argv),
            (std::vector<std::string>{"--scan", "caf\xC3\xA9/\xFF"}));
  EXPECT_EQ(
      app::headless::parse_launch_options(app::headless::arguments_from_argv(3, argv)).scan_path,
      "caf\xC3\xA9/\xFF");
  // An argc of 1 (only the program name) and an argc of 0 both give no arguments.
  EXPECT_TRUE(app::headless::arguments_from_argv(1, argv).empty());
  EXPECT_TRUE(app::headless::arguments_from_argv(0, argv).empty());
}

}  // namespace
