// Files written whole or not at all: what the name shows after a commit, a
// discard and a write to a target that is not a regular file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "platform/files.hpp"
#include "temp_tree.hpp"

namespace {

std::optional<std::string> write_all(platform::OutputFile& file, const std::string& bytes) {
  return platform::write_output_file(file, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                     bytes.size());
}

TEST(OutputFile, TheNameShowsTheOldFileUntilTheCommitAndTheNewOneAfter) {
  testsupport::TempTree tree;
  const std::filesystem::path target = tree.at("out.png");
  std::ofstream(target) << "old";
  ::chmod(target.c_str(), 0640);
  platform::OutputFile file;
  ASSERT_EQ(platform::open_output_file(target.string(), file), std::nullopt);
  ASSERT_EQ(write_all(file, "new picture"), std::nullopt);
  EXPECT_EQ(testsupport::file_bytes(target), "old") << "written under the name before the commit";
  EXPECT_EQ(testsupport::names_in(tree.root()).size(), 2u);
  ASSERT_EQ(platform::commit_output_file(file), std::nullopt);
  EXPECT_EQ(testsupport::file_bytes(target), "new picture");
  EXPECT_EQ(testsupport::names_in(tree.root()), std::set<std::string>{"out.png"});
  EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write |
                                                               std::filesystem::perms::group_read)
      << "the replaced file's permissions are kept";
}

TEST(OutputFile, ADiscardLeavesTheOldFileAndNothingElse) {
  testsupport::TempTree tree;
  const std::filesystem::path target = tree.at("out.png");
  std::ofstream(target) << "old";
  platform::OutputFile file;
  ASSERT_EQ(platform::open_output_file(target.string(), file), std::nullopt);
  ASSERT_EQ(write_all(file, "half a pic"), std::nullopt);
  platform::discard_output_file(file);
  platform::discard_output_file(file);  // twice is harmless
  EXPECT_EQ(testsupport::file_bytes(target), "old");
  EXPECT_EQ(testsupport::names_in(tree.root()), std::set<std::string>{"out.png"});
}

TEST(OutputFile, ThroughASymbolicLinkTheLinkedFileIsReplacedAndTheLinkStays) {
  testsupport::TempTree tree;
  tree.folder("real");
  std::ofstream(tree.at("real/picture.png")) << "old";
  tree.symlink("link.png", tree.at("real/picture.png"));
  platform::OutputFile file;
  ASSERT_EQ(platform::open_output_file(tree.at("link.png").string(), file), std::nullopt);
  ASSERT_EQ(write_all(file, "new"), std::nullopt);
  ASSERT_EQ(platform::commit_output_file(file), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_symlink(tree.at("link.png")));
  EXPECT_EQ(testsupport::file_bytes(tree.at("real/picture.png")), "new");
  EXPECT_EQ(testsupport::names_in(tree.at("real")), std::set<std::string>{"picture.png"});
}

TEST(OutputFile, AFifoWithAReaderGetsEveryByteDirectly) {
  testsupport::TempTree tree;
  const std::filesystem::path fifo = tree.at("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = testsupport::file_bytes(fifo); });
  // Larger than a pipe's buffer: the writes must wait for the reader.
  const std::string bytes(256 * 1024, 'x');
  platform::OutputFile file;
  std::optional<std::string> opened;
  // The reader may not have opened its end yet: no reader fails at once.
  while ((opened = platform::open_output_file(fifo.string(), file))) {
    ASSERT_EQ(*opened, std::strerror(ENXIO));
    std::this_thread::yield();
  }
  EXPECT_TRUE(file.temporary.empty());
  ASSERT_EQ(write_all(file, bytes), std::nullopt);
  ASSERT_EQ(platform::commit_output_file(file), std::nullopt);
  reader.join();
  EXPECT_EQ(received.size(), bytes.size());
  EXPECT_EQ(testsupport::names_in(tree.root()), std::set<std::string>{"pipe"});
}

}  // namespace
