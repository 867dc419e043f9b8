// The checks on a tree that is not the test tree: each failing check prints
// its own detail, checks without detail end in the full-width space, and the
// run goes on to the end.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/paths.hpp"
#include "scan/scan.hpp"
#include "selftest/selftest.hpp"
#include "temp_tree.hpp"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct CheckLines {
  std::vector<std::string> lines;
  std::uint32_t failures = 0;
};

// The check lines of a scan of the tree, with the link's outcome as given.
CheckLines check_lines(const testsupport::TempTree& tree, platform::DirLinkResult link) {
  scan::ScanShared shared;
  const scan::ScanResult result = scan::run_scan(tree.path(), shared);
  std::ostringstream out;
  selftest::Report report{&out};
  selftest::run_checks(result, tree.path(), link, report);
  return {lines_of(out.str()), report.failures};
}

TEST(SelftestChecks, WrongTreeFailsTheRightChecksWithTheirDetails) {
  // Two files, fewer than three entries, no "b" and no five.bin; the names
  // carry the characters the order detail must escape.
  testsupport::TempTree tree;
  tree.file("big\\s", 6);
  tree.file("a\"q", 4);
  const CheckLines got = check_lines(tree, platform::DirLinkResult::Failed);

  const std::string sep(1, platform::kSeparator);
  const std::vector<std::string> expected = {
      "[失敗] 總大小 11,000 位元組　實際 10",
      "[失敗] 檔案數 4　實際 2",
      "[失敗] 連結點有建立（測試前提）　mklink /J 失敗",
      "[失敗] 連結點不跟進去、不列出　最上層有 2 項",
      "[失敗] 由大到小排序　[\"big\\\\s\", \"a\\\"q\"]",
      "[失敗] 完整路徑組得回來　要 " + tree.path() + sep + "b" + sep + "sub" + sep + "five.bin",
      "[OK]   讀不到的資料夾數為 0",
      "[OK]   樹圖：最上層面積總和",
      "[失敗] 樹圖：b 佔 5/11　實際 0",
      "[OK]   樹圖：每一格都在範圍內",
      "[失敗] 樹圖：畫得到最裡層的檔案　",
      "[OK]   環狀圖：最內圈剛好一圈",
      "[失敗] 環狀圖：five.bin 在第 3 圈　",
      "[OK]   大小格式",
      "[OK]   千分位",
      "[OK]   圖示：中心不透明、角落透明",
  };
  const std::vector<std::string>& lines = got.lines;
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 16), expected);

  // The drive list depends on the machine; its line counts like any other.
  const bool drives_failed = lines[16].starts_with("[失敗] ");
  EXPECT_TRUE(drives_failed || lines[16] == "[OK]   列得到磁碟") << lines[16];
  EXPECT_EQ(got.failures, 9u + (drives_failed ? 1u : 0u));
}

// A link not even tried (a path cmd cannot be handed) says so in check 3.
TEST(SelftestChecks, ALinkNotTriedSaysWhyInCheckThree) {
  testsupport::TempTree tree;
  tree.file("x", 1);
  const CheckLines got = check_lines(tree, platform::DirLinkResult::PathNotPassable);
  ASSERT_GT(got.lines.size(), 2u);
  EXPECT_EQ(got.lines[2],
            "[失敗] 連結點有建立（測試前提）　mklink /J 未執行：暫存資料夾路徑含 %、! 或 \"，cmd "
            "無法照原樣收下");
}

// The line of the full-path check after a run over a scan of the real test tree.
std::string full_path_line(const scan::ScanResult& result, const std::string& root_text) {
  std::ostringstream out;
  selftest::Report report{&out};
  selftest::run_checks(result, root_text, platform::DirLinkResult::Made, report);
  const std::vector<std::string> lines = lines_of(out.str());
  return lines.size() > 5 ? lines[5] : "";
}

TEST(SelftestChecks, FullPathIsComparedWithTheTestFolderNotWithTheResult) {
  testsupport::TempTree temp;
  const std::filesystem::path root = temp.root() / "tree";
  selftest::build_test_tree(root);
  const std::string root_text = platform::text_from_native(root.native());
  scan::ScanShared shared;
  scan::ScanResult result = scan::run_scan(root_text, shared);
  EXPECT_EQ(full_path_line(result, root_text), "[OK]   完整路徑組得回來");

  // A result that names another root builds every full path on it: that must fail.
  const std::string sep(1, platform::kSeparator);
  result.root_path = temp.path() + sep + "elsewhere";
  EXPECT_EQ(full_path_line(result, root_text), "[失敗] 完整路徑組得回來　要 " + root_text + sep +
                                                   "b" + sep + "sub" + sep + "five.bin");
}

}  // namespace
