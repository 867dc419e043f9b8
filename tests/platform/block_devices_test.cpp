// Labels from a by-label folder and the removable flag from a sysfs tree,
// both laid out on disk the way udev and the kernel lay them out.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/linux/mounts.hpp"
#include "temp_tree.hpp"

namespace {

void write_text(const std::filesystem::path& p, const char* text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

TEST(DiskLabel, LinkNameEscapes) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"My\\x20Disk", "My Disk"},
      {"\\x2fboot", "/boot"},
      {"caf\\xc3\\xa9", "caf\xc3\xa9"},
      {"bad\\xff", "bad\xef\xbf\xbd"},
      {"\\x2", "\\x2"},
      {"\\xZZ", "\\xZZ"},
      {"plain", "plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::unescape_label(c.in), c.out) << c.in;
}

TEST(DiskLabel, FoundByTheLinkThatResolvesToTheSource) {
  testsupport::TempTree t;
  t.file("sda1", 0);
  t.file("sdb1", 0);
  t.file("sdc1", 0);
  t.symlink("by-label/My\\x20Disk", "../sda1");
  t.symlink("by-label/Other", "../sdb1");
  t.symlink("by-label/gone", "../nothing");
  t.symlink("mapper/vg-root", "../sda1");  // how /dev/mapper names point at dm-N
  const auto dir = t.at("by-label");

  EXPECT_EQ(platform::label_for_device(dir, t.at("sda1")), "My Disk");
  EXPECT_EQ(platform::label_for_device(dir, t.at("sdb1")), "Other");
  EXPECT_EQ(platform::label_for_device(dir, t.at("mapper/vg-root")), "My Disk");
  EXPECT_EQ(platform::label_for_device(dir, t.at("sdc1")), "");
  EXPECT_EQ(platform::label_for_device(dir, t.at("missing")), "");
  EXPECT_EQ(platform::label_for_device(t.at("no-such-dir"), t.at("sda1")), "");
  EXPECT_EQ(platform::label_for_device(dir, "server:/export"), "");
}

TEST(RemovableDisk, PartitionAsksItsDisk) {
  testsupport::TempTree sys;
  write_text(sys.at("devices/pci/block/sda/sda1/partition"), "1\n");
  write_text(sys.at("devices/pci/block/sdb/size"), "100\n");
  sys.folder("devices/virtual/block/loop0");
  sys.symlink("dev/block/8:0", "../../devices/pci/block/sda");
  sys.symlink("dev/block/8:1", "../../devices/pci/block/sda/sda1");
  sys.symlink("dev/block/8:16", "../../devices/pci/block/sdb");
  sys.symlink("dev/block/7:0", "../../devices/virtual/block/loop0");
  write_text(sys.at("block/sda/removable"), "1\n");
  write_text(sys.at("block/sdb/removable"), "0\n");

  const struct {
    std::uint32_t major, minor;
    bool removable;
  } cases[] = {
      {8, 0, true},    // the disk itself
      {8, 1, true},    // a partition of it
      {8, 16, false},  // a fixed disk
      {7, 0, false},   // no removable file
      {9, 9, false},   // no such device
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::is_removable_disk(sys.root(), c.major, c.minor), c.removable)
        << c.major << ":" << c.minor;
  }
}

}  // namespace
