// The drive list of this very machine.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>

#include "platform/volumes.hpp"

namespace {

// Every listed volume must report a nonzero total, free space no greater than its total, and a
// root that exists as a folder.
TEST(ListVolumes, ThisMachineHasScannableVolumesInPathOrder) {
  const std::vector<platform::Volume> volumes = platform::list_volumes();
  ASSERT_FALSE(volumes.empty());
  for (const platform::Volume& v : volumes) {
    SCOPED_TRACE(v.root);
    EXPECT_GT(v.total_bytes, 0u);
    EXPECT_LE(v.free_bytes, v.total_bytes);
    EXPECT_TRUE(std::filesystem::is_directory(v.root));
  }
  // adjacent_find with >= stops at the first neighbouring pair that is not strictly ascending, so
  // reaching end means the roots are sorted and none repeats.
  EXPECT_TRUE(std::adjacent_find(volumes.begin(), volumes.end(),
                                 [](const auto& a, const auto& b) { return a.root >= b.root; }) ==
              volumes.end())
      << "roots not strictly increasing";
}

TEST(ListVolumes, RootIsListedWithItsSpace) {
  struct statvfs space;
  // Skips when statvfs fails or counts zero blocks, because the expected total would then be
  // meaningless.
  if (statvfs("/", &space) != 0 || space.f_blocks == 0) GTEST_SKIP() << "/ reports no space";
  const std::vector<platform::Volume> volumes = platform::list_volumes();
  const auto root = std::find_if(volumes.begin(), volumes.end(),
                                 [](const platform::Volume& v) { return v.root == "/"; });
  ASSERT_NE(root, volumes.end());
  // The expected total is blocks times fragment size, taken in std::uint64_t; 1000 blocks of 4096
  // bytes give 4096000.
  EXPECT_EQ(root->total_bytes, std::uint64_t{space.f_blocks} * space.f_frsize);
}

}  // namespace
