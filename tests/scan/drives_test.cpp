// The drive list: the machine's volumes, each without a label named by the
// word for its kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/volumes.hpp"
#include "scan/scan.hpp"

namespace {

using platform::VolumeKind;

// RamDisk and Unknown expect the same word as Fixed, so the six kinds in this table map to only
// four distinct words.
TEST(DriveKindWord, WordsForKinds) {
  const struct {
    VolumeKind kind;
    const char* word;
  } cases[] = {
      {VolumeKind::Removable, "卸除式"}, {VolumeKind::Remote, "網路"},
      {VolumeKind::Optical, "光碟"},     {VolumeKind::Fixed, "本機"},
      {VolumeKind::RamDisk, "本機"},     {VolumeKind::Unknown, "本機"},
  };
  for (const auto& c : cases) EXPECT_EQ(scan::drive_kind_word(c.kind), c.word);
}

TEST(ListDrives, TheMachinesVolumesEachWithItsLabelOrTheWordForItsKind) {
  const std::vector<platform::Volume> volumes = platform::list_volumes();
  const std::vector<scan::Drive> drives = scan::list_drives();
  // The test needs the machine to report at least one volume. Drives are compared with volumes by
  // position, so list_drives must keep list_volumes' order and count.
  ASSERT_FALSE(drives.empty());
  ASSERT_EQ(drives.size(), volumes.size());
  for (std::size_t i = 0; i < drives.size(); ++i) {
    const platform::Volume& v = volumes[i];
    SCOPED_TRACE(v.root);
    EXPECT_EQ(drives[i].root, v.root);
    EXPECT_EQ(drives[i].total_bytes, v.total_bytes);
    EXPECT_EQ(drives[i].kind, v.kind);
    // For every drive, free space may not exceed total capacity.
    EXPECT_LE(drives[i].free_bytes, drives[i].total_bytes);
    EXPECT_FALSE(drives[i].label.empty());
    // A volume with an empty label takes its kind's word, so no drive label is ever empty.
    EXPECT_EQ(drives[i].label,
              v.label.empty() ? std::string(scan::drive_kind_word(v.kind)) : v.label);
  }
}

}  // namespace
