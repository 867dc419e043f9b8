// Names that are not valid UTF-8: shown and copied with U+FFFD, but handed to
// the system as the bytes the listing gave, so that the path rebuilt from a
// node names the real file or folder.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/text.hpp"
#include "scan_fixture.hpp"
#include "temp_tree.hpp"

using scantest::child_named;
using scantest::expect_consistent;
using scantest::scan_path;

namespace {

constexpr const char* kFffd = "\xEF\xBF\xBD";

// The node at the drawn names below folder, one child_named step each.
scan::NodeIndex node_at(const scan::ScanResult& r, const std::vector<std::string>& names) {
  scan::NodeIndex at = 0;
  for (const std::string& name : names) at = child_named(r, at, name);
  return at;
}

// True when something exists at path (not followed if it is a link), of the kind given.
bool exists_as(const std::string& path, bool is_dir) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) == is_dir;
}

}  // namespace

TEST(NativePaths, NamesThatAreNotUtf8AreHandedToTheSystemAsTheyAre) {
  testsupport::TempTree t;
  const std::string cut = "half\xe4\xb8";  // a sequence cut short
  const std::string ff = "\xff\xfe";       // bytes that never start UTF-8
  t.file(cut + "/inner.bin", 10);
  t.file(cut + "/" + ff + "/deep\x80.bin", 3);
  t.file(ff, 7);
  t.file("中文資料夾/a.bin", 5);
  t.file(std::string("real") + kFffd + "name", 2);  // a U+FFFD that is really there
  const std::string cut_shown = std::string("half") + kFffd;
  const std::string ff_shown = std::string(kFffd) + kFffd;
  const scan::ScanResult r = scan_path(t.path());
  expect_consistent(r);

  struct Case {
    std::vector<std::string> shown;  // the drawn names from the root down
    std::string real;                // the path below the root on disk
    bool is_dir;
    bool native_name;  // its own name is kept as the system spelled it
  };
  const Case cases[] = {
      {{cut_shown}, cut, true, true},
      {{cut_shown, "inner.bin"}, cut + "/inner.bin", false, false},
      {{cut_shown, ff_shown}, cut + "/" + ff, true, true},
      {{cut_shown, ff_shown, std::string("deep") + kFffd + ".bin"},
       cut + "/" + ff + "/deep\x80.bin",
       false,
       true},
      {{ff_shown}, ff, false, true},
      {{"中文資料夾"}, "中文資料夾", true, false},
      {{"中文資料夾", "a.bin"}, "中文資料夾/a.bin", false, false},
      {{std::string("real") + kFffd + "name"}, std::string("real") + kFffd + "name", false, false},
  };
  std::size_t native_names = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.real);
    const scan::NodeIndex n = node_at(r, c.shown);
    ASSERT_NE(n, 0u);
    std::string shown = t.path();
    for (const std::string& name : c.shown) shown += "/" + name;
    EXPECT_EQ(scan::node_name(r.nodes[n]), c.shown.back()) << "the drawn name changed";
    EXPECT_EQ(scan::node_full_path(r, n), shown) << "the text path changed";
    const platform::NativeString native = scan::node_native_path(r, n);
    EXPECT_EQ(native, t.path() + "/" + c.real);
    EXPECT_TRUE(exists_as(native, c.is_dir)) << "no such " << (c.is_dir ? "folder" : "file");
    if (c.native_name) ++native_names;
  }
  EXPECT_EQ(r.nodes.native_names.size(), native_names) << "only names that are not text are kept";
  EXPECT_EQ(scan::node_native_path(r, 0), t.path());
}

TEST(NativePaths, NamesDrawnAlikeStayApartOnTheSystemSide) {
  testsupport::TempTree t;
  // Both are drawn "a" U+FFFD.
  t.file("a\xff", 1);
  t.file("a\xfe", 2);
  const scan::ScanResult r = scan_path(t.path());
  std::set<std::string> native;
  for (const scan::NodeIndex c : scan::children_of(r.nodes, 0)) {
    EXPECT_EQ(scan::node_name(r.nodes[c]), std::string("a") + kFffd);
    native.insert(scan::node_native_path(r, c));
  }
  EXPECT_EQ(native, (std::set<std::string>{t.path() + "/a\xff", t.path() + "/a\xfe"}));
}

TEST(NativePaths, EveryNodeOfAWideTreeNamesItsOwnFile) {
  // Many folders listed by many workers at once, valid and invalid names
  // mixed in each: every node's system path must be its own.
  testsupport::TempTree t;
  for (int d = 0; d < 40; ++d) {
    const std::string folder = "d" + std::to_string(d) + (d % 2 ? "\xff" : "");
    for (int f = 0; f < 30; ++f)
      t.file(folder + "/f" + std::to_string(f) + (f % 3 ? "" : "\xe4"), 1 + f);
    t.folder(folder + "/sub\xc3");
  }
  const scan::ScanResult r = scan_path(t.path(), 8);
  expect_consistent(r);
  std::set<std::string> seen;
  for (scan::NodeIndex i = 0; i < r.nodes.size(); ++i) {
    const platform::NativeString native = scan::node_native_path(r, i);
    ASSERT_TRUE(exists_as(native, r.nodes[i].is_dir)) << native;
    EXPECT_EQ(platform::utf8_lossy(native), scan::node_full_path(r, i));
    EXPECT_TRUE(seen.insert(native).second) << "two nodes name " << native;
  }
  // 20 odd folders, 40 subfolders, 10 files of every folder.
  EXPECT_EQ(r.nodes.native_names.size(), 20u + 40u + 40u * 10u);
}

TEST(NativePaths, ATreeOfValidNamesKeepsNoSecondSpelling) {
  testsupport::TempTree t;
  t.file("中文/a b.bin", 4);
  t.file("plain", 1);
  const scan::ScanResult r = scan_path(t.path());
  EXPECT_TRUE(r.nodes.native_names.empty());
  EXPECT_EQ(scan::node_native_path(r, node_at(r, {"中文", "a b.bin"})), t.path() + "/中文/a b.bin");
}

TEST(NativePaths, ARootThatIsNotUtf8IsScannedAndHandedOverAsItIs) {
  // The folder picker, the drive list and a "--scan" argument give the
  // system's bytes.
  testsupport::TempTree t;
  t.file("half\xe4\xb8/inner.bin", 10);
  const std::string root = t.path() + "/half\xe4\xb8";
  const scan::ScanResult r = scan_path(root + "/");
  EXPECT_EQ(r.nodes[0].size, 10u);
  EXPECT_EQ(scan::native_root_path(r), root);
  const platform::NativeString inner = scan::node_native_path(r, node_at(r, {"inner.bin"}));
  EXPECT_EQ(inner, root + "/inner.bin");
  EXPECT_TRUE(exists_as(inner, false));
  // Shown and copied as text, like every other name.
  const std::string shown = t.path() + "/half\xEF\xBF\xBD";
  EXPECT_EQ(scan::node_name(r.nodes[0]), shown);
  EXPECT_EQ(scan::node_full_path(r, node_at(r, {"inner.bin"})), shown + "/inner.bin");
}
