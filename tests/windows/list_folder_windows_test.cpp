// Folder listing on Windows: deeper than MAX_PATH, empty and missing
// folders, attributes that change what a file counts, and a scan over it all.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "whole_listing.hpp"
#include "platform/text.hpp"
#include "scan/scan.hpp"
#include "windows_temp_folder.hpp"

namespace {

using wintest::TempFolder;

// The MAX_PATH limit in UTF-16 units, used as the length that the deep folders must pass.
constexpr std::size_t kMaxPathUnits = 260;

// A listing together with whether list_whole_folder reported Listed; the tests expect an
// unreadable listing to have no entries.
struct Listed {
  bool readable = false;
  platform::FolderListing listing;
};

Listed list(const std::wstring& path) {
  Listed out;
  out.readable = testsupport::list_whole_folder(path, platform::FolderPlace{}, out.listing) ==
                 platform::ListOutcome::Listed;
  return out;
}

std::wstring name_of(const platform::ListedName& e) {
  return std::wstring(platform::entry_name(e));
}

// Looks at every entry and keeps the last match, so a duplicated name yields the later entry; no
// match yields nullptr.
const platform::ListedName* find(const platform::FolderListing& l, const std::wstring& name) {
  const platform::ListedName* found = nullptr;
  platform::for_each_entry(l, [&](const platform::ListedName& e) {
    if (name_of(e) == name) found = &e;
  });
  return found;
}

// The first entry of a listing that holds one.
const platform::ListedName& first_entry(const platform::FolderListing& l) {
  // Indexes without checks: callers assert first that the listing holds at least one entry.
  return l.blocks[0]->entries[0];
}

// Converts a native name to the text form that scan node names and full paths are compared in.
std::string text(const std::wstring& s) { return platform::text_from_native(s); }

// The first node named name (a file or a folder), or none.
const scan::Node* node_named(const scan::ScanResult& result, const std::string& name) {
  // Searches the flat node array from the root at index 0, so when several nodes share a name the
  // earliest one is returned.
  const auto& items = result.nodes.items;
  const auto found = std::find_if(items.begin(), items.end(),
                                  [&](const scan::Node& n) { return scan::node_name(n) == name; });
  return found == items.end() ? nullptr : &*found;
}

// A scan of folder that read everything: its root's bytes and files.
void expect_whole_scan(const scan::ScanResult& result, std::uint64_t bytes, std::uint32_t files) {
  // Node 0 is the scan root, whose size and file count are the totals of everything below it.
  EXPECT_EQ(result.unreadable, 0u);
  ASSERT_GT(result.nodes.size(), 0u);
  EXPECT_EQ(result.nodes[0].size, bytes);
  EXPECT_EQ(result.nodes[0].files, files);
}

// root\d0\d1\... until the path is longer than MAX_PATH, made through "\\?\".
std::wstring make_deep_folder(const TempFolder& tmp) {
  std::wstring path = tmp.path();
  // Each level adds about 35 units (for example "\level_0_" plus 26 letters). The loop runs while
  // the length is at most 280, so it stops at the first level past that.
  for (int level = 0; path.size() <= kMaxPathUnits + 20; ++level) {
    path += L"\\level_" + std::to_wstring(level) + L"_abcdefghijklmnopqrstuvwxyz";
    wintest::make_folder(path);
  }
  return path;
}

TEST(ListFolderWindows, ListsAFolderDeeperThanMaxPath) {
  TempFolder tmp;
  const std::wstring deep = make_deep_folder(tmp);
  ASSERT_GT(deep.size(), kMaxPathUnits);
  // One file and one folder at the deep level are the two entries checked below.
  wintest::make_file(deep + L"\\deep.bin", 1234);
  wintest::make_folder(deep + L"\\inner");

  const Listed got = list(deep);  // no prefix: the listing must add it
  EXPECT_TRUE(got.readable);
  ASSERT_EQ(platform::entry_count(got.listing), 2u);
  const platform::ListedName* file = find(got.listing, L"deep.bin");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->size, 1234u);
  EXPECT_FALSE(file->is_dir);
  const platform::ListedName* inner = find(got.listing, L"inner");
  ASSERT_NE(inner, nullptr);
  EXPECT_TRUE(inner->is_dir);
}

TEST(ListFolderWindows, ScanWalksBelowMaxPathAndBuildsTheFullPath) {
  TempFolder tmp;
  const std::wstring deep = make_deep_folder(tmp);
  wintest::make_file(deep + L"\\deep.bin", 1234);
  wintest::make_file(tmp.at(L"top.bin"), 100);

  scan::ScanShared shared;
  const scan::ScanResult result = scan::run_scan(text(tmp.path()), shared);
  // 1234 bytes in the deep file plus 100 in top.bin give 1334 bytes over two files.
  expect_whole_scan(result, 1334, 2);
  const scan::Node* deep_file = node_named(result, "deep.bin");
  ASSERT_NE(deep_file, nullptr);
  // The node's index is its offset in the node array, found by pointer subtraction.
  const auto index = static_cast<scan::NodeIndex>(deep_file - result.nodes.items.data());
  EXPECT_EQ(scan::node_full_path(result, index), text(deep + L"\\deep.bin"));
}

// Names that Windows trims off a path not given as "\\?\": "both." beside
// "both" is counted once each, and "dotdir." and "trail " are readable.
TEST(ListFolderWindows, ScanKeepsNamesEndingInDotOrSpaceApart) {
  TempFolder tmp;
  const struct {
    const wchar_t* folder;
    const wchar_t* file;
    std::uint64_t bytes;
  } files[] = {
      {L"both", L"a.bin", 4000},
      {L"both.", L"b.bin", 8000},
      {L"dotdir.", L"c.bin", 16000},
      {L"trail ", L"d.bin", 32000},
  };
  for (const auto& f : files) {
    wintest::make_folder(tmp.at(f.folder));
    wintest::make_file(tmp.at(std::wstring(f.folder) + L"\\" + f.file), f.bytes);
  }
  scan::ScanShared shared;
  const scan::ScanResult result = scan::run_scan(text(tmp.path()), shared);
  // 4000 + 8000 + 16000 + 32000 = 60000 bytes over four files. If "both." were read as "both", the
  // sizes checked below would not match.
  expect_whole_scan(result, 60000, 4);
  for (const auto& f : files) {
    const std::string folder = text(f.folder);
    const scan::Node* node = node_named(result, folder);
    ASSERT_NE(node, nullptr) << "no folder \"" << folder << "\"";
    // Each folder holds only its one file, so its size must equal that file's bytes.
    EXPECT_EQ(node->size, f.bytes) << "\"" << folder << "\"";
  }
}

TEST(ListFolderWindows, EmptyFolderIsReadableAndHasNoEntries) {
  TempFolder tmp;
  wintest::make_folder(tmp.at(L"empty"));
  const Listed got = list(tmp.at(L"empty"));
  EXPECT_TRUE(got.readable);
  EXPECT_EQ(platform::entry_count(got.listing), 0u);

  scan::ScanShared shared;
  const scan::ScanResult result = scan::run_scan(text(tmp.at(L"empty")), shared);
  // An empty folder scans to its root node alone, counted as one folder.
  EXPECT_EQ(result.nodes.size(), 1u);
  EXPECT_EQ(result.folders, 1u);
  EXPECT_EQ(result.unreadable, 0u);
}

TEST(ListFolderWindows, MissingFolderFileAndEmptyPathAreUnreadable) {
  TempFolder tmp;
  wintest::make_file(tmp.at(L"plain.bin"), 10);
  // A missing folder, a plain file and an empty path must each come back unreadable, with nothing
  // listed.
  for (const std::wstring& path : {tmp.at(L"missing"), tmp.at(L"plain.bin"), std::wstring()}) {
    SCOPED_TRACE(text(path));
    const Listed got = list(path);
    EXPECT_FALSE(got.readable);
    EXPECT_EQ(platform::entry_count(got.listing), 0u);
  }
}

TEST(ListFolderWindows, RelativePathIsMadeAbsolute) {
  TempFolder tmp;
  wintest::make_folder(tmp.at(L"sub"));
  wintest::make_file(tmp.at(L"sub\\f.bin"), 5);
  wchar_t previous[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryW(tmp.path().c_str()));
  const Listed got = list(L"sub");
  // The previous working folder is restored before any assertion can return, so later tests do not
  // run from inside the temporary folder.
  SetCurrentDirectoryW(previous);
  EXPECT_TRUE(got.readable);
  ASSERT_EQ(platform::entry_count(got.listing), 1u);
  EXPECT_EQ(name_of(first_entry(got.listing)), L"f.bin");
}

TEST(ListFolderWindows, OfflineFileCountsWithSizeZero) {
  TempFolder tmp;
  wintest::make_file(tmp.at(L"offline.bin"), 4096);
  wintest::make_file(tmp.at(L"online.bin"), 4096);
  // Setting FILE_ATTRIBUTE_OFFLINE alone replaces the file's other attributes. The check below
  // skips the test on file systems that drop it.
  ASSERT_TRUE(SetFileAttributesW(tmp.at(L"offline.bin").c_str(), FILE_ATTRIBUTE_OFFLINE));
  if (!(GetFileAttributesW(tmp.at(L"offline.bin").c_str()) & FILE_ATTRIBUTE_OFFLINE))
    GTEST_SKIP() << "this file system does not keep the offline attribute";
  const Listed got = list(tmp.path());
  ASSERT_TRUE(got.readable);
  const platform::ListedName* offline = find(got.listing, L"offline.bin");
  const platform::ListedName* online = find(got.listing, L"online.bin");
  ASSERT_NE(offline, nullptr);
  ASSERT_NE(online, nullptr);
  // The listing counts an offline file as a file of size 0, even though it holds 4096 bytes, while
  // the online file keeps its 4096.
  EXPECT_EQ(offline->size, 0u);
  EXPECT_FALSE(offline->is_dir);
  EXPECT_EQ(online->size, 4096u);
}

TEST(ListFolderWindows, NonAsciiNamesComeBackAsTheyWereWritten) {
  TempFolder tmp;
  // Spaces, a comma and CJK characters must come back from the listing exactly as they were
  // written.
  const std::wstring name = L"three 空白,逗號.bin";
  wintest::make_file(tmp.at(name), 3000);
  const Listed got = list(tmp.path());
  ASSERT_TRUE(got.readable);
  const platform::ListedName* file = find(got.listing, name);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->size, 3000u);
}

// NTFS takes any 16-bit units in a name, unpaired surrogates included: the
// node shows U+FFFD, and the path handed to the system is the real one.
TEST(ListFolderWindows, UnpairedSurrogatesAreShownReplacedAndHandedOverAsTheyAre) {
  TempFolder tmp;
  // 0xD800 is a lone high surrogate ending the folder name and 0xDC00 a lone low surrogate
  // starting the file name. With a backslash between them, the two never pair.
  const std::wstring folder = std::wstring(L"half") + wchar_t(0xD800);
  const std::wstring file = wchar_t(0xDC00) + std::wstring(L"x.bin");
  // Wine cannot make such a name (its file names are UTF-8 on the host).
  if (!CreateDirectoryW(wintest::long_form(tmp.at(folder)).c_str(), nullptr) ||
      !find(list(tmp.path()).listing, folder))
    GTEST_SKIP() << "this file system does not keep unpaired surrogates in names";
  wintest::make_file(tmp.at(folder + L"\\" + file), 70);
  wintest::make_file(tmp.at(L"中文.bin"), 10);

  scan::ScanShared shared;
  const scan::ScanResult result = scan::run_scan(text(tmp.path()), shared);
  // The root has two children: the odd folder and 中文.bin.
  ASSERT_EQ(result.nodes[0].child_count, 2u);
  scan::NodeIndex odd = 0, inner = 0, plain = 0;
  // Starts at 1 to skip the root. This lets index 0 also mean "not found" in the assertion below.
  for (scan::NodeIndex i = 1; i < result.nodes.size(); ++i) {
    const std::string_view name = scan::node_name(result.nodes[i]);
    // "\xEF\xBF\xBD" is U+FFFD in UTF-8, standing for the unpaired surrogate.
    if (name == "half\xEF\xBF\xBD") odd = i;
    if (name == "\xEF\xBF\xBDx.bin") inner = i;
    if (name == "中文.bin") plain = i;
  }
  ASSERT_TRUE(odd && inner && plain) << "names not shown with U+FFFD";
  EXPECT_EQ(scan::node_full_path(result, inner),
            text(tmp.path()) + "\\half\xEF\xBF\xBD\\\xEF\xBF\xBDx.bin");
  EXPECT_EQ(result.nodes[inner].size, 70u) << "the folder was not listed through its real name";
  // The native path keeps the real 16-bit units, so it matches the name on disk even though the
  // shown name does not.
  EXPECT_TRUE(scan::node_native_path(result, odd) == tmp.at(folder));
  EXPECT_TRUE(scan::node_native_path(result, inner) == tmp.at(folder + L"\\" + file));
  EXPECT_TRUE(scan::node_native_path(result, plain) == tmp.at(L"中文.bin"));
  EXPECT_NE(GetFileAttributesW(scan::node_native_path(result, inner).c_str()),
            INVALID_FILE_ATTRIBUTES);
  // Only the folder and the inner file have names that are not valid text. 中文.bin converts
  // exactly, so it needs no native name kept.
  EXPECT_EQ(result.nodes.native_names.size(), 2u) << "only the names that are not text are kept";
}

}  // namespace
