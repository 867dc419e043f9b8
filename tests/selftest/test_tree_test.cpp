// Building and removing the self-test's folder tree, and the process ending
// with the OS error when a folder or a file cannot be made.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "platform/paths.hpp"
#include "selftest/selftest.hpp"
#include "temp_tree.hpp"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Joins three parts with the platform separator, the form of relative name write_test_file takes.
std::string rel(std::string_view a, std::string_view b, std::string_view c) {
  return std::string(a) + platform::kSeparator + std::string(b) + platform::kSeparator +
         std::string(c);
}

TEST(SelftestTree, WriteTestFileMakesTheFoldersAndReplacesOldContent) {
  testsupport::TempTree temp;
  const std::string name = rel("x", "y", "z.bin");
  // The same name is written twice, 10 bytes and then 3000. Ending with exactly 3000 bytes, each
  // of value 7, shows that the second write replaces the old content rather than appending to it.
  selftest::write_test_file(temp.root(), name, 10);
  selftest::write_test_file(temp.root(), name, 3000);
  EXPECT_EQ(contents(temp.at("x/y/z.bin")), std::string(3000, '\7'));

  // A size of zero still creates an empty regular file.
  selftest::write_test_file(temp.root(), "zero.bin", 0);
  EXPECT_TRUE(fs::is_regular_file(temp.at("zero.bin")));
  EXPECT_EQ(fs::file_size(temp.at("zero.bin")), 0u);
}

TEST(SelftestTree, BuildsTheTableAfterRemovingLeftovers) {
  testsupport::TempTree temp;
  const fs::path root = temp.at("veloran_selftest_1");
  // A leftover file placed in the root checks that build_test_tree clears the folder before
  // building.
  temp.file("veloran_selftest_1/stale.bin", 99);

  // The four files hold 1000, 3000, 5000 and 2000 bytes, which sum to the 11,000 the checks
  // expect.
  ASSERT_EQ(selftest::build_test_tree(root), platform::DirLinkResult::Made);
  EXPECT_FALSE(fs::exists(root / "stale.bin"));
  EXPECT_EQ(contents(root / "a/one.bin"), std::string(1000, '\7'));
  EXPECT_EQ(fs::file_size(root / "a/three 空白,逗號.bin"), 3000u);
  EXPECT_EQ(fs::file_size(root / "b/sub/five.bin"), 5000u);
  EXPECT_EQ(fs::file_size(root / "c.bin"), 2000u);
  EXPECT_TRUE(fs::is_directory(root / "empty"));
  EXPECT_TRUE(fs::is_empty(root / "empty"));
  EXPECT_TRUE(fs::is_symlink(root / "link_to_a"));
  EXPECT_TRUE(fs::equivalent(root / "link_to_a", root / "a"));

  selftest::remove_test_tree(root);
  // symlink_status does not follow links, so even a dangling link left at root would count as
  // existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(root)));
}

TEST(SelftestTree, LinkIsRemovedButNotWhatItPointsAt) {
  // A link made by an earlier, broken run that points outside the tree.
  testsupport::TempTree temp;
  const fs::path root = temp.at("run");
  temp.file("outside/keep.bin", 5);
  // The link inside run points at a folder outside it, so removing the tree must delete the link
  // itself and leave keep.bin at its 5 bytes.
  temp.symlink("run/link_to_a", temp.at("outside"));

  selftest::remove_test_tree(root);
  EXPECT_FALSE(fs::exists(fs::symlink_status(root)));
  EXPECT_EQ(fs::file_size(temp.at("outside/keep.bin")), 5u);
}

using SelftestTreeDeathTest = ::testing::Test;

// "plain" is a file, so making the folder plain/sub fails with ENOTDIR. The death test expects
// kSetupFailedExitCode and matches the system's message for that error against standard error.
TEST_F(SelftestTreeDeathTest, FolderThatCannotBeMadeEndsTheProcessNamingTheError) {
  testsupport::TempTree temp;
  temp.file("plain", 1);
  const std::string why = std::generic_category().message(ENOTDIR);
  EXPECT_EXIT(selftest::write_test_file(temp.root(), rel("plain", "sub", "f.bin"), 1),
              ::testing::ExitedWithCode(selftest::kSetupFailedExitCode), why);
}

TEST_F(SelftestTreeDeathTest, FileThatCannotBeWrittenEndsTheProcessNamingTheError) {
  testsupport::TempTree temp;
  temp.folder("taken");
  // The target name is an existing folder, so opening it as a file to write fails with EISDIR.
  const std::string why = std::generic_category().message(EISDIR);
  EXPECT_EXIT(selftest::write_test_file(temp.root(), "taken", 1),
              ::testing::ExitedWithCode(selftest::kSetupFailedExitCode), why);
}

}  // namespace
