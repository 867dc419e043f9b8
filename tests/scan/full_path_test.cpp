// Full paths of nodes, and the path rules of both systems.
#include <gtest/gtest.h>

#include "listed_entries.hpp"
#include "platform/paths.hpp"
#include "platform/text.hpp"
#include "scan_fixture.hpp"
#include "temp_tree.hpp"

using scantest::child_named;

// The root node's full path is the scanned path itself, and each descendant joins its parent's
// path with "/". The name with a space, a comma and non-ASCII text must come back byte for byte,
// with no quoting or escaping.
TEST(FullPath, NestedNodesOnThisSystem) {
  testsupport::TempTree t;
  t.file("a/b.txt", 3);
  t.file("three 空白,逗號.bin", 1);
  const scan::ScanResult r = scantest::scan_path(t.path());
  const scan::NodeIndex a = child_named(r, 0, "a");
  EXPECT_EQ(scan::node_full_path(r, 0), t.path());
  EXPECT_EQ(scan::node_full_path(r, a), t.path() + "/a");
  EXPECT_EQ(scan::node_full_path(r, child_named(r, a, "b.txt")), t.path() + "/a/b.txt");
  EXPECT_EQ(scan::node_full_path(r, child_named(r, 0, "three 空白,逗號.bin")),
            t.path() + "/three 空白,逗號.bin");
}

// The tree is built by hand: keep_name stores the name, append_entries adds one entry under node
// 0, and the tree is sorted. The root keeps "/" as its name, and its child must come out as
// "/usr", not "//usr".
TEST(FullPath, RootSlashJoinsWithoutDoubling) {
  scan::ScanResult r;
  r.root_path = "/";
  scan::add_root(r.nodes, platform::root_name_posix(r.root_path));
  const std::string_view name = scan::keep_name(r.nodes.names, "usr");
  const scan::ListedEntry e{name, 0, true};
  testsupport::append_entries(r.nodes, 0, std::span(&e, 1));
  scan::sort_tree(r.nodes);
  EXPECT_EQ(scan::node_name(r.nodes[0]), "/");
  EXPECT_EQ(scan::node_full_path(r, 0), "/");
  EXPECT_EQ(scan::node_full_path(r, 1), "/usr");
}

// Trailing backslashes are stripped, so "D:\data\" and "D:\data" name the same root, "C:\" becomes
// "C:", and a path of only backslashes becomes empty.
TEST(PathRules, WindowsRootNames) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"C:\\", "C:"},           {"D:\\data\\", "D:\\data"},
      {"D:\\data", "D:\\data"}, {"\\\\server\\share\\", "\\\\server\\share"},
      {"\\\\\\", ""},           {"C:", "C:"},
      {"C:/", "C:/"},  // only backslashes are removed
  };
  for (const auto& c : cases) EXPECT_EQ(platform::root_name_windows(c.path), c.name) << c.path;
}

// A string of exactly two units gets a trailing backslash whatever it holds ("ab" too), so "C:"
// becomes "C:\"; empty and longer strings are left unchanged.
TEST(PathRules, WindowsFullPathKeepsADriveBackslash) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:", "C:\\"}, {"ab", "ab\\"}, {"C:\\x", "C:\\x"}, {"D:\\data", "D:\\data"}, {"", ""}};
  for (const auto& c : cases) {
    std::string s = c.in;
    platform::finish_full_path_windows(s);
    EXPECT_EQ(s, c.out) << c.in;
  }
}

// Each joiner leaves out its separator only where the folder already ends in one. join_windows
// also adds none after a bare "C:", giving "C:x". join_posix adds "/" after "\", giving "C:\/x".
// join_windows puts "\" after "a/b".
TEST(PathRules, JoinLeavesOutARedundantSeparator) {
  const struct {
    const char* folder;
    const char* win;
    const char* posix;
  } cases[] = {
      {"C:\\", "C:\\x", "C:\\/x"},
      {"C:", "C:x", "C:/x"},
      {"D:\\data", "D:\\data\\x", "D:\\data/x"},
      {"/home/", "/home/x", "/home/x"},
      {"/", "/x", "/x"},
      {"a/b", "a/b\\x", "a/b/x"},
  };
  for (const auto& c : cases) {
    std::string w = c.folder, p = c.folder;
    platform::join_windows(w, "x");
    platform::join_posix(p, "x");
    EXPECT_EQ(w, c.win) << c.folder;
    EXPECT_EQ(p, c.posix) << c.folder;
  }
}

// Trailing slashes go, but a path made only of slashes keeps one "/". A backslash is an ordinary
// character here.
TEST(PathRules, PosixRootNames) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {{"/", "/"}, {"///", "/"},    {"/home/", "/home"}, {"/home", "/home"},
               {"", ""},   {"rel/", "rel"}, {"a\\", "a\\"}};
  for (const auto& c : cases) EXPECT_EQ(platform::root_name_posix(c.path), c.name) << c.path;
}

namespace {

// GetFullPathNameW's stand-in: a fixed current folder of C:\cwd.
bool fake_full_path(const std::u16string& pattern, std::u16string& out) {
  // A drive-relative pattern such as "C:" or "C:x" gets "\cwd\" inserted after its drive letter.
  if (pattern.size() >= 2 && pattern[1] == u':' && (pattern.size() < 3 || pattern[2] != u'\\')) {
    out = pattern.substr(0, 2) + u"\\cwd\\" + pattern.substr(2);
  } else if (pattern.size() >= 2 && pattern[0] == u'\\' && pattern[1] == u'\\') {
    // UNC and device paths beginning with two backslashes come back unchanged.
    out = pattern;
  } else if (pattern.size() >= 3 && pattern[1] == u':') {
    out = pattern;
  } else {
    // Anything else counts as relative to C:\cwd. This lookup never fails; failure is tested with
    // separate lambdas.
    out = u"C:\\cwd\\" + pattern;
  }
  return true;
}

}  // namespace

// Every pattern ends in "\*". Short absolute folders keep their form. Relative and drive-relative
// folders, and folders too long for the short form, are made absolute and take "\\?\". A long UNC
// path becomes "\\?\UNC\...", and "\\.\" is replaced by "\\?\". An empty folder or one holding a
// NUL gives an empty pattern.
TEST(PathRules, WindowsSearchPatterns) {
  const std::u16string deep = u"C:\\" + std::u16string(250, u'x');
  const std::u16string unc = u"\\\\srv\\share\\" + std::u16string(250, u'y');
  const std::u16string dev = u"\\\\.\\C:\\" + std::u16string(250, u'z');
  const struct {
    std::u16string folder;
    std::u16string pattern;
  } cases[] = {
      {u"C:\\", u"C:\\*"},
      {u"D:\\data", u"D:\\data\\*"},
      {u"\\\\srv\\share", u"\\\\srv\\share\\*"},
      {u"\\\\?\\C:\\x", u"\\\\?\\C:\\x\\*"},
      {u"\\??\\C:\\x", u"\\??\\C:\\x\\*"},
      {u"sub", u"\\\\?\\C:\\cwd\\sub\\*"},
      {u"C:", u"\\\\?\\C:\\cwd\\*"},
      {deep, u"\\\\?\\" + deep + u"\\*"},
      {unc, u"\\\\?\\UNC\\srv\\share\\" + std::u16string(250, u'y') + u"\\*"},
      {dev, u"\\\\?\\C:\\" + std::u16string(250, u'z') + u"\\*"},
      {u"", u""},
      {std::u16string(u"C:\\a\0b", 6), u""},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(platform::long_search_pattern(c.folder, fake_full_path) == c.pattern)
        << platform::utf16_to_utf8(c.folder);
}

// Below the root every folder is listed by a "\\?\" path, so that names
// ending in "." or " " stay themselves; the root is made absolute once.
TEST(PathRules, WindowsSubfolderPathsTakeTheLongFormBelowTheRoot) {
  const struct {
    std::u16string folder;
    std::u16string name;
    std::u16string path;
  } cases[] = {
      {u"C:\\data", u"both.", u"\\\\?\\C:\\data\\both."},
      {u"C:\\", u"Windows", u"\\\\?\\C:\\Windows"},
      {u"C:", u"x", u"\\\\?\\C:\\cwd\\x"},
      {u"sub", u"trail ", u"\\\\?\\C:\\cwd\\sub\\trail "},
      {u"\\\\srv\\share", u"d.", u"\\\\?\\UNC\\srv\\share\\d."},
      {u"\\\\.\\C:\\x", u"y", u"\\\\?\\C:\\x\\y"},
      {u"\\\\?\\C:\\x", u"dotdir.", u"\\\\?\\C:\\x\\dotdir."},
      {u"\\\\?\\C:\\", u"y", u"\\\\?\\C:\\y"},
      {u"\\??\\C:\\x", u"y ", u"\\??\\C:\\x\\y "},
      {u"", u"a", u""},
      {std::u16string(u"C:\\a\0b", 6), u"c", u""},
  };
  for (const auto& c : cases) {
    std::u16string path = c.folder;
    platform::join_subfolder_windows(path, c.name, fake_full_path);
    EXPECT_TRUE(path == c.path) << platform::utf16_to_utf8(c.folder) << " + "
                                << platform::utf16_to_utf8(c.name) << " gave "
                                << platform::utf16_to_utf8(path);
  }
  // When the full path cannot be found, a folder not yet in long form becomes empty. A folder
  // already starting with "\\?\" is simply joined and needs no lookup.
  auto failing = [](const std::u16string&, std::u16string&) { return false; };
  std::u16string root = u"C:\\ok";
  platform::join_subfolder_windows(root, u"a", failing);
  EXPECT_TRUE(root.empty());
  std::u16string below = u"\\\\?\\C:\\ok";
  platform::join_subfolder_windows(below, u"a", failing);
  EXPECT_TRUE(below == u"\\\\?\\C:\\ok\\a");
}

TEST(PathRules, LongPatternThresholdCountsTheTerminatingNul) {
  // 247 units plus the NUL reach 248: that pattern needs the long form.
  const std::u16string at = u"C:\\" + std::u16string(247 - 3, u'a');
  // "C:\" is 3 units, so these strings are 247 and 246 units long.
  const std::u16string below = u"C:\\" + std::u16string(246 - 3, u'a');
  EXPECT_TRUE(platform::pattern_needs_full_path(at));
  EXPECT_FALSE(platform::pattern_needs_full_path(below));
}

// The lookup's result matters only where a full path is needed: "relative" becomes unlistable,
// while "C:\ok" still gets its pattern.
TEST(PathRules, FailedFullPathMakesTheFolderUnlistable) {
  auto failing = [](const std::u16string&, std::u16string&) { return false; };
  EXPECT_TRUE(platform::long_search_pattern(u"relative", failing).empty());
  EXPECT_EQ(platform::long_search_pattern(u"C:\\ok", failing), u"C:\\ok\\*");
}

// A relative scan root goes below the working folder with its bytes kept:
// only "." parts and repeated "/" go, ".." stays (its folder may be a link).
TEST(PathRules, PosixAbsoluteRootsKeepTheirBytes) {
  // Relative paths go below "/home/u" with invalid UTF-8 bytes, spaces and leading "-" kept. An
  // already absolute path is returned untouched, "." parts included, and an empty path stays
  // empty.
  const struct {
    const char* path;
    const char* absolute;
  } cases[] = {
      {"sub/dir", "/home/u/sub/dir"},
      {"-dir", "/home/u/-dir"},
      {".", "/home/u"},
      {"./sub/./dir/", "/home/u/sub/dir"},
      {"a//b", "/home/u/a/b"},
      {"../x", "/home/u/../x"},
      {"x:", "/home/u/x:"},
      {"caf\xC3\xA9/\xFF", "/home/u/caf\xC3\xA9/\xFF"},
      {" sp ", "/home/u/ sp "},
      {"/abs/./x", "/abs/./x"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::absolute_posix("/home/u", c.path), c.absolute) << c.path;
  // A working folder of "/" joins without doubling the slash.
  EXPECT_EQ(platform::absolute_posix("/", "usr"), "/usr");
}

TEST(PathRules, WindowsAbsoluteRoots) {
  // 255 units and the NUL fit MAX_PATH; one more needs the long form.
  const std::u16string fits(250, u'a');  // after "C:\cwd\x\", 9 units: 259
  const std::u16string over = fits + u"b";
  // "." is kept as a part ("C:\cwd\."). "C:" is not expanded to its drive's current folder. With
  // "x\" the fitting case is 259 units and the longer one 260, so only the longer one takes
  // "\\?\".
  const struct {
    std::u16string path;
    std::u16string absolute;
  } cases[] = {
      {u"sub", u"C:\\cwd\\sub"},
      {u".", u"C:\\cwd\\."},
      {u"D:\\data", u"D:\\data"},
      {u"C:", u"C:"},  // the restart's drive root
      {u"\\\\?\\C:\\x", u"\\\\?\\C:\\x"},
      {u"\\\\srv\\share", u"\\\\srv\\share"},
      {u"x\\" + fits, u"C:\\cwd\\x\\" + fits},
      {u"x\\" + over, u"\\\\?\\C:\\cwd\\x\\" + over},
      {u"", u""},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(platform::absolute_root_windows(c.path, fake_full_path) == c.absolute)
        << platform::utf16_to_utf8(c.path) << " gave "
        << platform::utf16_to_utf8(platform::absolute_root_windows(c.path, fake_full_path));
  // When the lookup fails, the path is returned as given.
  auto failing = [](const std::u16string&, std::u16string&) { return false; };
  EXPECT_EQ(platform::absolute_root_windows(u"sub", failing), u"sub");
}
